#include "update/manifest.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/update_fixtures.hpp"

namespace kavra::update {
namespace {

const std::string k_sha(64, 'a');
const std::string k_gz_sha(64, 'B');

// A manifest with every installer field valid; `extra` lines come after them.
std::string manifest_with(const std::string& extra, const std::string& head =
                                                        "version=0.9.6\nfile=setup.exe\n"
                                                        "size=12\nsha256=" +
                                                        k_sha + "\n") {
  return head + extra;
}

std::string patch_line(const std::string& path, const std::string& url) {
  return "patch=" + path + "|5|" + k_sha + "|" + url + "|7|" + k_gz_sha + "\n";
}

std::string error_of(const std::string& text) {
  std::expected<UpdateManifest, std::string> parsed = parse_manifest(text);
  return parsed ? std::string("(parsed)") : parsed.error();
}

TEST(ParseManifest, ReadsTrimmedKeysAndValuesWithTheLastOccurrenceWinningExceptPatch) {
  const std::string text =
      "comment line without equals\n"
      "  version  =  0.9.1  \n"
      "file=first.exe\n"
      "size=+1\n"
      "version = 0.9.6\r\n"
      "unknown=ignored\n"
      "file = client-1.2_setup.exe\n"
      "size = 12\n"
      "sha256 = " +
      k_sha + "\n" + patch_line("pelmora", "pelmora.gz") + "patch = data/Kavra.spr | 5 | " + k_sha +
      " | data/Kavra.spr.gz | 7 | " + k_gz_sha + "\n";
  std::expected<UpdateManifest, std::string> m = parse_manifest(text);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version, "0.9.6");
  EXPECT_EQ(m->file, "client-1.2_setup.exe");
  EXPECT_EQ(m->size, 12u);
  EXPECT_EQ(m->sha256, decode_digest(k_sha));
  ASSERT_EQ(m->patches.size(), 2u);
  EXPECT_EQ(m->patches[0].path, "pelmora");
  EXPECT_EQ(m->patches[1].path, "data/Kavra.spr");
  EXPECT_EQ(m->patches[1].url, "data/Kavra.spr.gz");
  EXPECT_EQ(m->patches[1].size, 5u);
  EXPECT_EQ(m->patches[1].gz_size, 7u);
  EXPECT_EQ(m->patches[1].gz_sha256, decode_digest(k_gz_sha));

  std::string crlf;
  for (char c : text) {
    if (c == '\n' && !crlf.ends_with('\r')) crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(parse_manifest(crlf), m);
}

TEST(ParseManifest, InvalidSizesAndDigestsCountAsMissing) {
  for (const char* size : {"-5", "", "1a", "18446744073709551616", "1 2"}) {
    EXPECT_EQ(error_of("version=0.9.6\nfile=setup.exe\nsize=" + std::string(size) + "\nsha256=" + k_sha + "\n"),
              "manifest has no size")
        << size;
  }
  for (const std::string& sha : {std::string(63, 'a'), std::string(66, 'a'), std::string(62, 'a') + "zz"}) {
    EXPECT_EQ(error_of("version=0.9.6\nfile=setup.exe\nsize=1\nsha256=" + sha + "\n"), "manifest has no valid sha256")
        << sha;
  }
  // A later valid line repairs an earlier invalid one.
  EXPECT_EQ(error_of("version=0.9.6\nfile=setup.exe\nsize=x\nsize=4\nsha256=" + k_sha + "\n"), "(parsed)");
}

TEST(ParseManifest, ChecksTheInstallerFieldsInOrder) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string sha = "sha256=" + k_sha + "\n";
  for (const Case& c : {
           Case{"file=setup.exe\nsize=1\n" + sha, "manifest has no version"},
           Case{"version=1\nsize=1\n" + sha, "manifest has no file"},
           Case{"version=1\nfile=setup.exe\n" + sha, "manifest has no size"},
           Case{"version=1\nfile=setup.exe\nsize=1\n", "manifest has no valid sha256"},
           Case{"version=v1.0\nfile=setup.EXE\nsize=1\n" + sha, "manifest file name not allowed: setup.EXE"},
           Case{"version=v1.0\nfile=setup.exe\nsize=1\n" + sha, "manifest version not understood: v1.0"},
           Case{"version=1.0-rc1\nfile=setup.exe\nsize=1\n" + sha, "manifest version not understood: 1.0-rc1"},
       }) {
    EXPECT_EQ(error_of(c.text), c.error) << c.text;
  }
}

TEST(ParseManifest, InstallerNamesAreSimpleLowerCaseExeNames) {
  for (const char* name : {"setup.exe", "client-1.2_setup.exe"}) EXPECT_TRUE(is_allowed_installer_name(name)) << name;
  for (const char* name : {"setup.EXE", "setup.Exe", "setup.msi", "setup.exe.sh", ".setup.exe", "dir/setup.exe",
                           "/setup.exe", "set up.exe", ""}) {
    EXPECT_EQ(error_of("version=1\nfile=" + std::string(name) + "\nsize=1\nsha256=" + k_sha + "\n"),
              "manifest file name not allowed: " + std::string(name))
        << name;
  }
}

TEST(ParseManifest, PatchLinesNeedSixValidFieldsInTheirOrder) {
  const std::string ok = "p|5|" + k_sha + "|p.gz|7|" + k_gz_sha;
  struct Case {
    std::string value;
    std::string error;
  };
  for (const Case& c : {
           Case{"p|5|" + k_sha + "|p.gz|7", "patch line needs 6 fields: p|5|" + k_sha + "|p.gz|7"},
           Case{ok + "|x", "patch line needs 6 fields: " + ok + "|x"},
           Case{"p|-5|" + k_sha + "|p.gz|7|" + k_gz_sha, "bad patch size: -5"},
           Case{"p|5|abc|p.gz|7|" + k_gz_sha, "bad patch sha256: abc"},
           Case{"p|5|" + k_sha + "|p.gz|7x|" + k_gz_sha, "bad patch gz size: 7x"},
           Case{"p|5|" + k_sha + "|p.gz|7|" + k_gz_sha + "00", "bad patch gz sha256: " + k_gz_sha + "00"},
           // The field checks come before the path checks.
           Case{"../p|x|" + k_sha + "|p.gz|7|" + k_gz_sha, "bad patch size: x"},
       }) {
    EXPECT_EQ(error_of(manifest_with("patch=" + c.value + "\n")), c.error) << c.value;
  }
  // The first bad line ends the parse, before the installer fields are checked.
  EXPECT_EQ(error_of("patch=a|b\n"), "patch line needs 6 fields: a|b");
}

TEST(ParseManifest, PatchPathsStayInsideTheInstallation) {
  const std::string long_path(257, 'a');
  for (const std::string& path : {std::string("../x"), std::string("a//b"), std::string("/a"), std::string("a/"),
                                  std::string("./a"), std::string("a/./b"), std::string("a/.."), std::string("a:b"),
                                  std::string("a b"), std::string("a\\b"), std::string("d/\xc3\xa9"), long_path}) {
    EXPECT_EQ(error_of(manifest_with(patch_line(path, "x.gz"))), "patch path not allowed: " + path) << path;
  }
  for (const std::string& path : {std::string("data/Kavra.spr"), std::string(256, 'a'), std::string("a/.b/c-d_e")}) {
    EXPECT_TRUE(is_allowed_update_path(path)) << path;
  }
}

TEST(ParseManifest, PatchUrlsAreRelativeGzPaths) {
  for (const std::string& url : {std::string("https://h/x.gz"), std::string("x.bin"), std::string("../x.gz"),
                                 std::string("/x.gz"), std::string("x.GZ")}) {
    EXPECT_EQ(error_of(manifest_with(patch_line("x", url))), "patch url not allowed: " + url) << url;
  }
  EXPECT_EQ(error_of(manifest_with(patch_line("x", "files/0.9.6/x.gz"))), "(parsed)");
}

TEST(ParseManifest, FixtureWriterManifestsParse) {
  const std::string text = test::manifest_text("0.9.6", "setup.exe", "installer bytes",
                                               {{"pelmora", "new client", ""}, {"data/Kavra.spr", "sprites", ""}});
  std::expected<UpdateManifest, std::string> m = parse_manifest(text);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->size, 15u);
  EXPECT_EQ(m->patches.size(), 2u);
}

}  // namespace
}  // namespace kavra::update
