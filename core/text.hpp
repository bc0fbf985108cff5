#pragma once
// Text helpers shared by the whole client. All text is UTF-8.
//
// [SECTION] Trimming
// [SECTION] Strict number parsing
// [SECTION] Number text
// [SECTION] Decoding bytes
// [SECTION] Case and counting
// [SECTION] Casts

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace kavra::core {

//-----------------------------------------------------------------------------
// [SECTION] Trimming
//-----------------------------------------------------------------------------

// True for the code points with the Unicode White_Space property
// (tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000). U+200B is not white space.
bool is_white_space(char32_t c);

// Removes white space (see is_white_space) from both ends.
std::string_view trim(std::string_view text);

//-----------------------------------------------------------------------------
// [SECTION] Strict number parsing
//-----------------------------------------------------------------------------
// Unsigned: an optional single '+', then one or more ASCII digits; nothing else
// (no spaces, no '-'). Signed: an optional '+' or '-', then digits. Values that do
// not fit fail.

std::optional<std::uint8_t> parse_u8(std::string_view text);
std::optional<std::uint16_t> parse_u16(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);

// A decimal number: optional sign, digits with an optional fraction ("1", "-2.5",
// ".5", "5."), optional exponent ("1e3"). Refuses empty text, spaces, NaN,
// infinities and values too large for the type; values too small become zero.
std::optional<float> parse_f32(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

//-----------------------------------------------------------------------------
// [SECTION] Number text
//-----------------------------------------------------------------------------

// The shortest decimal text that reads back as the same value, without an
// exponent: 1.0 -> "1", 100.0 -> "100", 0.1f -> "0.1", -0.0 -> "-0".
// NaN gives "NaN", infinities "inf" and "-inf".
std::string float_text(float value);
std::string float_text(double value);

//-----------------------------------------------------------------------------
// [SECTION] Decoding bytes
//-----------------------------------------------------------------------------

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view bytes);

// Decodes UTF-8, replacing each maximal invalid subpart with one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Valid UTF-8 stays as it is; anything else is read as Latin-1, byte by byte.
std::string utf8_or_latin1(std::string_view bytes);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values
// beyond U+10FFFF).
void append_utf8(std::string& out, char32_t c);

//-----------------------------------------------------------------------------
// [SECTION] Case and counting
//-----------------------------------------------------------------------------
// Invalid UTF-8 in the input is read as by utf8_lossy.

// Full Unicode case mappings, without context rules: "ß" -> "SS", "Straße" -> "STRASSE".
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Only A-Z / a-z change; every other byte stays.
std::string ascii_lower(std::string_view text);

// Number of code points (each invalid subpart counts as one).
std::size_t char_count(std::string_view text);

// The longest start of `text` that holds at most `max_chars` characters, cut between characters,
// never inside one. A well-formed character counts once whatever its bytes; each byte of an invalid
// subpart counts as one, since a text drawer shows one replacement glyph for as few as one byte.
std::string_view cut_to_chars(std::string_view text, std::size_t max_chars);

// The longest start of `text` that holds at most `max_bytes` bytes, cut between characters, never
// inside one: a well-formed character is kept whole or left out, and each byte of an invalid subpart
// stands on its own.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes);

//-----------------------------------------------------------------------------
// [SECTION] Casts
//-----------------------------------------------------------------------------

// Converts toward zero; NaN becomes 0 and values outside Int's range become
// its minimum or maximum.
template <class Int>
Int saturating_cast(double value) {
  static_assert(std::numeric_limits<Int>::is_integer, "saturating_cast converts to integer types");
  using Limits = std::numeric_limits<Int>;
  if (std::isnan(value)) return Int{0};
  // 2^digits is exactly representable and is one past the maximum.
  const double upper = std::ldexp(1.0, Limits::digits);
  if (value >= upper) return Limits::max();
  if constexpr (Limits::is_signed) {
    if (value < -upper) return Limits::min();
  } else {
    if (value <= -1.0) return Int{0};
  }
  return static_cast<Int>(value);
}

}  // namespace kavra::core
