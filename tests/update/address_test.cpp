#include "update/address.hpp"

#include <gtest/gtest.h>

namespace kavra::update {
namespace {

TEST(ResolveAddress, ReferencesResolveAgainstTheManifestsFolder) {
  struct Case {
    const char* base;
    const char* reference;
    const char* resolved;
  };
  for (const Case& c :
       {Case{"https://host/dir/manifest.txt", "x.gz", "https://host/dir/x.gz"},
        Case{"https://host/dir/manifest.txt", "files/0.9.6/setup.exe", "https://host/dir/files/0.9.6/setup.exe"},
        Case{"https://host/manifest.txt", "data/Kavra.spr.gz", "https://host/data/Kavra.spr.gz"},
        Case{"https://host:8443/a/b/manifest.txt?v=1/2", "setup.exe", "https://host:8443/a/b/setup.exe"},
        Case{"https://host/dir/", "x.gz", "https://host/dir/x.gz"}}) {
    EXPECT_EQ(resolve_address(c.base, c.reference), c.resolved) << c.base << " + " << c.reference;
  }
}

TEST(AddressForDisplay, UserInformationIsRemoved) {
  EXPECT_EQ(address_for_display("https://user:secret@host/m.txt"), "https://host/m.txt");
  EXPECT_EQ(address_for_display("https://host/m.txt"), "https://host/m.txt");
  EXPECT_EQ(without_userinfo("could not reach https://user:secret@host/x.gz", "https://user:secret@host/m.txt"),
            "could not reach https://host/x.gz");
}

}  // namespace
}  // namespace kavra::update
