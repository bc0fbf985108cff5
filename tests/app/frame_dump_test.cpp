// The text rules that live with the frame dumps.
#include "app/frame_dump.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_stem.hpp"

namespace kavra::app {
namespace {

TEST(BytesToHex, AppendsTwoLowerCaseDigitsPerByte) {
  std::string out = "pw:";
  const std::vector<std::uint8_t> bytes = {0x00, 0x0F, 0xA0};
  bytes_to_hex(out, bytes);
  EXPECT_EQ(out, "pw:000fa0");
  bytes_to_hex(out, {});
  EXPECT_EQ(out, "pw:000fa0");
}

TEST(AppendSingleLine, ReplacesEachLineBreakCharacterByOneSpace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"a\nb", "a b"},
      {"a\r\nb", "a  b"},
      {"\r\r", "  "},
      {"tab\tstays \xE2\x80\xA8 too", "tab\tstays \xE2\x80\xA8 too"},
  };
  for (const Case& c : cases) {
    std::string out = ">";
    append_single_line(out, c.text);
    EXPECT_EQ(out, ">" + c.expected) << c.text;
  }
}

// Names of per-character files and of frame dumps go through the shared rule.
TEST(FileStem, CharacterNamesBecomeSafeStems) {
  EXPECT_EQ(core::sanitize_file_stem("Sir Knight-2"), "Sir Knight-2");
  EXPECT_EQ(core::sanitize_file_stem("Zo\xC3\xAB.Ann"), "Zo__Ann");
  EXPECT_EQ(core::sanitize_file_stem("a/b\\c"), "a_b_c");
}

TEST(FrameDumpMillis, IsTodayInMilliseconds) {
  // 2020-01-01 in milliseconds; the clock of any machine running this is later.
  EXPECT_GT(frame_dump_millis(), 1'577'836'800'000u);
}

}  // namespace
}  // namespace kavra::app
