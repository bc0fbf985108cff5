// Labels built on the stack: what fits is kept whole, a longer text is cut before the character
// that does not fit.
#include "ui/short_text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kavra::ui {
namespace {

TEST(ShortText, KeepsWhatFitsAndCutsLongerTextAtAWholeCharacter) {
  struct Case {
    std::string text;
    std::string kept;
  };
  // A buffer of 8 holds 7 bytes and the terminating zero.
  const Case cases[] = {
      {"", ""},
      {"F12", "F12"},
      {"1234567", "1234567"},
      {"12345678", "1234567"},
      {"123456\xC3\xA9", "123456"},               // "é" would end past the 7th byte
      {"12345\xC3\xA9x", "12345\xC3\xA9"},        // "é" ends on the 7th byte
      {"1234\xE2\x80\xA6z", "1234\xE2\x80\xA6"},  // "…" ends on the 7th byte
      {"12345\xE2\x80\xA6", "12345"},             // "…" would end past it
  };
  for (const Case& c : cases) {
    const ShortText<8> text("{}", c.text);
    EXPECT_EQ(text.view(), c.kept) << c.text;
    EXPECT_EQ(text.size(), c.kept.size()) << c.text;
    EXPECT_EQ(std::strlen(text.c_str()), c.kept.size()) << c.text;
    EXPECT_EQ(text.end(), text.c_str() + text.size()) << c.text;
  }
}

TEST(ShortText, FormatsItsArguments) {
  EXPECT_EQ(ShortText<>("{}###{}", "Chat", "chat_window").view(), "Chat###chat_window");
  EXPECT_EQ(ShortText<>("inventory_slot {}", std::uint8_t{9}).view(), "inventory_slot 9");
  EXPECT_TRUE(ShortText<>().empty());
  EXPECT_STREQ(ShortText<>().c_str(), "");
}

}  // namespace
}  // namespace kavra::ui
