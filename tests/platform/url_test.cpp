/*
 * Checks which links may be handed to the system and that open_url turns down the rest. The first
 * test covers the yes or no decision, the second the error of the opening call itself, using only
 * refused addresses so that no browser starts.
 */
#include "platform/url.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace kavra::platform {
namespace {

using namespace std::string_view_literals;

TEST(OpenUrl, OnlyHttpAndHttpsAddressesAreOpenable) {
  struct Case {
    std::string_view url;
    bool openable;
  };
  // The row with a zero byte needs the sv suffix, as a plain literal would end at that byte and
  // test a shorter address.
  const std::vector<Case> cases = {
      {"https://example.org/news", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"hTtP://example.org/a?b=c&d=e", true},
      {"https://", false},
      {"http:/example.org", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:a@example.org", false},
      {"/usr/bin/xterm", false},
      {"example.org", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"https://example.org/\0x"sv, false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_openable_url(c.url), c.openable) << c.url;
  }
}

TEST(OpenUrl, RefusesWithoutPassingTheAddressOn) {
  for (const std::string_view url : {"file:///etc/passwd"sv, "ftp://example.org"sv, "-h"sv, "x-scheme:evil"sv}) {
    const auto result = open_url(url);
    ASSERT_FALSE(result) << url;
    EXPECT_EQ(result.error(), "refused to open a link that is not http(s)");
  }
}

}  // namespace
}  // namespace kavra::platform
