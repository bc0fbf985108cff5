/*
 * Pins down the exact text of debug_optional and debug_string, where strings inside an optional
 * get the same quoting.
 */
#include "core/debug_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kavra::core {
namespace {

using namespace std::string_view_literals;

TEST(DebugText, OptionalShowsSomeOrNone) {
  EXPECT_EQ(debug_optional(std::optional<int>(5)), "Some(5)");
  EXPECT_EQ(debug_optional(std::optional<int>()), "None");
  // Eight-bit integers are character types in C++, so plain streaming would print a control
  // character instead of 7.
  EXPECT_EQ(debug_optional(std::optional<std::uint8_t>(7)), "Some(7)");
  EXPECT_EQ(debug_optional(std::optional<std::int8_t>(-1)), "Some(-1)");
  EXPECT_EQ(debug_optional(std::optional<std::string>("x")), "Some(\"x\")");
  EXPECT_EQ(debug_optional(std::optional<bool>(true)), "Some(true)");
}

TEST(DebugText, StringIsQuotedWithEscapes) {
  EXPECT_EQ(debug_string("a\nb"), "\"a\\nb\"");
  EXPECT_EQ(debug_string("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
  EXPECT_EQ(debug_string("\t\r"), "\"\\t\\r\"");
  EXPECT_EQ(debug_string("\x1b"), "\"\\u{1b}\"");
  // U+0085 is two bytes in UTF-8 but gives one escape, so escaping works per character.
  EXPECT_EQ(debug_string("\u0085"), "\"\\u{85}\"");
  EXPECT_EQ(debug_string("caf\u00E9 it's"), "\"caf\u00E9 it's\"");
  EXPECT_EQ(debug_string("a\xFF"sv), "\"a\uFFFD\"");
  // The length of 1 keeps the NUL in the string.
  EXPECT_EQ(debug_string(std::string("\0", 1)), "\"\\0\"");
}

}  // namespace
}  // namespace kavra::core
