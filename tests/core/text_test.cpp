/*
 * Pins the text helpers with tables of inputs and exact results: trimming, number parsing and
 * printing, UTF-8 repair, case mapping, counting, cutting and numeric clamping. The parsers take
 * the whole input or return nullopt, so stray spaces and trailing characters are rejected, not
 * skipped. Malformed UTF-8 is part of the contract, and the helpers treat it differently: some
 * replace it, some keep its bytes. Many inputs are therefore spelled as raw bytes, and an edit to
 * them can change which rule a case covers.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::core {
namespace {

using namespace std::string_view_literals;

// Trimming works on whole code points at both ends. U+200B is not in Unicode's White_Space
// property despite its name, so it stays.
TEST(Trim, RemovesUnicodeWhiteSpaceButNotZeroWidthSpace) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"  abc \t\r\n", "abc"},
      {"\u3000abc\u3000", "abc"},        // ideographic space
      {"\u0085abc\u0085", "abc"},        // next line
      {"\u205Fabc\u205F", "abc"},        // medium mathematical space
      {"\u00A0\u2009a b\u202F", "a b"},  // inner space stays
      {"\u200Babc\u200B", "\u200Babc\u200B"},
      {"", ""},
      {" \u3000 ", ""},
      {"abc\xFF", "abc\xFF"sv},    // invalid bytes are not white space
      {"\xE3\x80", "\xE3\x80"sv},  // a truncated U+3000 is not white space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(ParseUnsigned, AcceptsOnlyOptionalPlusAndDigits) {
  struct Case {
    std::string_view input;
    std::optional<std::uint16_t> u16;
    std::optional<std::uint32_t> u32;
  };
  // Each input goes through both widths, so a value can be valid for one and not the other: 70000
  // is above 65535 but fits 32 bits. 4294967296 is 2^32, one past the 32-bit maximum, and must
  // give nullopt instead of wrapping to 0.
  const std::vector<Case> cases = {
      {"+7172", 7172, 7172},
      {"7172", 7172, 7172},
      {"0", 0, 0},
      {"007", 7, 7},
      {"65535", 65535, 65535},
      {"+", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+-1", std::nullopt, std::nullopt},
      {"++1", std::nullopt, std::nullopt},
      {"-5", std::nullopt, std::nullopt},
      {"-0", std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"5a", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"\u0665", std::nullopt, std::nullopt},  // Arabic-Indic digit five
      {"70000", std::nullopt, 70000},
      {"4294967295", std::nullopt, 4294967295u},
      {"4294967296", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_u16(c.input), c.u16) << "input: '" << c.input << "'";
    EXPECT_EQ(parse_u32(c.input), c.u32) << "input: '" << c.input << "'";
  }
}

TEST(ParseIntegers, OtherWidthsAndSignedValues) {
  EXPECT_EQ(parse_u8("255"), 255);
  EXPECT_EQ(parse_u8("256"), std::nullopt);
  EXPECT_EQ(parse_u64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_u64("18446744073709551616"), std::nullopt);
  // The minimum's magnitude is one more than the maximum, so parsing the digits as a positive
  // int32 and negating afterwards would reject this valid value.
  EXPECT_EQ(parse_i32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(parse_i32("+2147483647"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(parse_i32("2147483648"), std::nullopt);
  EXPECT_EQ(parse_i32("-"), std::nullopt);
  EXPECT_EQ(parse_i32("--1"), std::nullopt);
  EXPECT_EQ(parse_i32("+-1"), std::nullopt);
  EXPECT_EQ(parse_i32(" -1"), std::nullopt);
}

TEST(ParseFloat, AcceptsDecimalNumbersOnly) {
  struct Case {
    std::string_view input;
    std::optional<double> expected;
  };
  // The two ends of the range are treated differently: 1e-400 is too small for a double and
  // becomes 0, while 1e400 is too large and is rejected instead of becoming infinity. Spelled-out
  // NaN and infinity are rejected too, so a parsed value is finite in these cases.
  const std::vector<Case> cases = {
      {"1", 1.0},
      {"-2.5", -2.5},
      {"+0.25", 0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"NaN", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"1e400", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e", std::nullopt},
      {"+-1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_f64(c.input), c.expected) << "input: '" << c.input << "'";
  }
  EXPECT_EQ(parse_f32("0.1"), 0.1f);
  EXPECT_EQ(parse_f32("1e39"), std::nullopt);  // beyond float's range
  // The largest finite float is about 3.4028235e38, so this value is just out of range although it
  // has the same exponent.
  EXPECT_EQ(parse_f32("3.5e38").has_value(), false);
  // Below the smallest subnormal float, about 1.4e-45, the result is zero and still counts as
  // parsed.
  EXPECT_EQ(parse_f32("1e-50"), 0.0f);
}

TEST(FloatText, IsTheShortestRoundTripWithoutExponent) {
  EXPECT_EQ(float_text(1.0), "1");
  EXPECT_EQ(float_text(100.0), "100");
  // The argument's type decides what shortest means. As a float, 0.1f needs one digit; widened to
  // double first, it would need many more digits to round-trip.
  EXPECT_EQ(float_text(0.1f), "0.1");
  EXPECT_EQ(float_text(0.1), "0.1");
  EXPECT_EQ(float_text(1.5f), "1.5");
  EXPECT_EQ(float_text(-0.0), "-0");
  EXPECT_EQ(float_text(1e20), "100000000000000000000");
  EXPECT_EQ(float_text(1e-7f), "0.0000001");
  EXPECT_EQ(float_text(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(float_text(-std::numeric_limits<float>::infinity()), "-inf");
  // The set covers the largest finite float and the smallest normal one. 16777217 is 2^24 + 1,
  // which a float cannot hold, so the value tested is really 16777216.
  for (const float value : {0.3f, 16777217.0f, 3.4028235e38f, 1.17549435e-38f, 123.456f}) {
    EXPECT_EQ(parse_f32(float_text(value)), value) << float_text(value);
  }
}

// A cut-off sequence that could still have become valid is replaced as one unit: E2 82 gives one
// mark. When the second byte can never follow the first, the first stands alone: ED allows only 80
// to 9F next, so ED A0 80 gives three marks. The "x" after a broken sequence must survive.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const std::vector<Case> cases = {
      {"\x66\xFF\x6F"sv, "f\uFFFDo"},
      {"caf\xC3\xA9", "caf\u00E9"},
      {"a\xE2\x82", "a\uFFFD"},      // truncated three-byte sequence: one replacement
      {"a\xF0\x9F\x98", "a\uFFFD"},  // truncated four-byte sequence: one replacement
      {"\xF0\x9F\x98x", "\uFFFDx"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong: each byte on its own
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate: each byte on its own
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80\x80", "\uFFFD\uFFFD"},
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_lossy(c.input), c.expected);
  }
}

// In the Latin-1 reading a byte's value is its code point, so FF becomes U+00FF and takes two
// bytes in the UTF-8 result.
TEST(Utf8OrLatin1, KeepsValidUtf8AndReadsTheRestAsLatin1) {
  EXPECT_EQ(utf8_or_latin1("caf\xE9"sv), "caf\u00E9");
  EXPECT_EQ(utf8_or_latin1("caf\u00E9"), "caf\u00E9");
  EXPECT_EQ(utf8_or_latin1("\xFF\xC3"sv), "\u00FF\u00C3");
  EXPECT_EQ(utf8_or_latin1("plain"), "plain");
}

// Full mappings can change the length, so callers cannot map in place: lowering U+0130 turns two
// bytes into three, and raising the ligature turns one character into two.
TEST(CaseMapping, UsesFullUnicodeMappings) {
  struct Case {
    std::string_view input;
    std::string_view upper;
    std::string_view lower;
  };
  const std::vector<Case> cases = {
      {"\u00DF", "SS", "\u00DF"},
      {"Stra\u00DFe", "STRASSE", "stra\u00DFe"},
      {"Hello, World 42", "HELLO, WORLD 42", "hello, world 42"},
      {"\u00E9l\u00E8ve", "\u00C9L\u00C8VE", "\u00E9l\u00E8ve"},
      {"\u0130", "\u0130", "i\u0307"},                   // capital I with dot above
      {"\u03A3\u03C3", "\u03A3\u03A3", "\u03C3\u03C3"},  // sigma, no context rule
      {"\uFB01", "FI", "\uFB01"},                        // ligature fi
      {"\U00010428", "\U00010400", "\U00010428"},        // Deseret
      {"\u4E2D", "\u4E2D", "\u4E2D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_upper(c.input), c.upper) << c.input;
    EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
  }
  // Case mapping also repairs its input: the invalid byte comes out as U+FFFD, not unchanged.
  EXPECT_EQ(to_upper("a\xFF"sv), "A\uFFFD");
}

TEST(AsciiCase, ChangesOnlyAsciiLetters) { EXPECT_EQ(ascii_lower("AbC \u00C9"), "abc \u00C9"); }

TEST(CharCount, CountsCodePoints) {
  EXPECT_EQ(char_count(""), 0u);
  EXPECT_EQ(char_count("abc"), 3u);
  EXPECT_EQ(char_count("caf\u00E9"), 4u);
  EXPECT_EQ(char_count("\U0001F600x"), 2u);
  // The cut-off pair E2 82 counts once here, as in utf8_lossy, whereas cut_to_chars counts each of
  // its bytes. The two agree on valid text only.
  EXPECT_EQ(char_count("a\xE2\x82"sv), 2u);
}

TEST(CutToChars, KeepsWholeCharactersUpToTheCount) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view kept;
  };
  // The limit counts characters, not bytes: two of the three-byte characters keep six bytes. In
  // the broken input, E2, 82 and the second E2 use up a limit of 3.
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"abc", 0, ""},
      // A three-byte and a four-byte character count once each and are never split.
      {"\u4E2D\u4E2D\u4E2D", 2, "\u4E2D\u4E2D"},
      {"a\U0001F600b", 2, "a\U0001F600"},
      // Each byte of a broken sequence counts as a character of its own.
      {"\xE2\x82\xE2\x82x"sv, 3, "\xE2\x82\xE2"sv},
      {"\xFF\xFF"
       "ab"sv,
       3,
       "\xFF\xFF"
       "a"sv},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_to_chars(c.text, c.max), c.kept) << c.text << " at " << c.max;
}

TEST(CutToBytes, KeepsTheLongestStartOfWholeCharacters) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view kept;
  };
  // Here the limit is in bytes. "a" plus a two-byte character is three bytes, so a limit of 2
  // falls back to "a", and a limit of 5 keeps one three-byte character, not one and a part. The
  // literals rely on this source being read as UTF-8.
  const Case cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"abc", 0, ""},
      // A character that does not fit whole is left out.
      {"aé", 2, "a"},
      {"aéb", 3, "aé"},
      {"中中", 5, "中"},
      {"a😀b", 4, "a"},
      // The bytes of a broken sequence stand on their own.
      {"a\xE2\x82x"sv, 2, "a\xE2"sv},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_to_bytes(c.text, c.max), c.kept) << c.text << " at " << c.max;
}

// A plain cast from a floating value whose whole part does not fit the target is undefined
// behaviour, so the limits have to be tested before converting. Fractions are dropped toward zero:
// -2.7 gives -2, and 2147483647.9 lands on the maximum.
TEST(SaturatingCast, MapsNanToZeroAndClamps) {
  constexpr auto i32_max = std::numeric_limits<std::int32_t>::max();
  constexpr auto i32_min = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(saturating_cast<std::int32_t>(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturating_cast<std::int32_t>(1e20), i32_max);
  EXPECT_EQ(saturating_cast<std::int32_t>(-1e20), i32_min);
  EXPECT_EQ(saturating_cast<std::int32_t>(std::numeric_limits<double>::infinity()), i32_max);
  EXPECT_EQ(saturating_cast<std::int32_t>(2147483647.9), i32_max);
  EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.9), i32_min);
  EXPECT_EQ(saturating_cast<std::int32_t>(-2.7), -2);
  EXPECT_EQ(saturating_cast<std::int32_t>(2.7), 2);
  EXPECT_EQ(saturating_cast<std::uint8_t>(-3.0), 0);
  EXPECT_EQ(saturating_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(saturating_cast<std::int64_t>(1e30), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_cast<std::uint64_t>(1e30), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace kavra::core
