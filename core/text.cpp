/*
 * Decodes, checks, trims, measures and recases UTF-8 text, and converts numbers to and from text
 * independently of the locale. The UTF-8 readers step through the bytes with decode_one, which
 * reports a code point, the bytes consumed and whether they were valid; each caller decides
 * whether an invalid step stops it, is replaced or is counted. append_utf8 is the encoding
 * counterpart. The number parsers check the syntax themselves, because they accept a different set
 * of texts than from_chars, and leave conversion and range checks to it.
 */
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <system_error>

#include "core/unicode_case_tables.hpp"

namespace kavra::core {

namespace {

//-----------------------------------------------------------------------------
// UTF-8 decoding, one step at a time
//-----------------------------------------------------------------------------

struct Decoded {
  char32_t code_point;  // U+FFFD when !valid
  std::size_t length;   // bytes consumed: the sequence, or the maximal invalid subpart
  bool valid;
};

constexpr char32_t k_replacement = 0xFFFD;

// Decodes the sequence that starts at bytes[at]. An invalid sequence consumes its
// maximal subpart: the longest prefix that could still have begun a valid sequence
// (at least one byte).
Decoded decode_one(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // The lead byte is read without a bounds check, so callers must pass at < bytes.size().
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};

  std::size_t needed = 0;
  // The range allowed for the next continuation byte. Some leads narrow it for the second byte
  // only, which is enough to shut out the forbidden code points; the loop then restores 80 to BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    // Continuation bytes without a lead, C0 and C1 (which could only begin overlong forms) and F5
    // to FF cannot start a sequence.
    return {k_replacement, 1, false};
  }

  std::size_t i = at + 1;
  for (std::size_t k = 0; k < needed; ++k, ++i) {
    if (i >= bytes.size()) return {k_replacement, i - at, false};
    const unsigned char b = byte(i);
    // The byte that breaks the sequence is not consumed, as it may start the next one: E2 82 41
    // gives an invalid step of length 2, then 'A'.
    if (b < low || b > high) return {k_replacement, i - at, false};
    low = 0x80;
    high = 0xBF;
    // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, needed + 1, true};
}

template <class Fn>
void for_each_code_point(std::string_view text, Fn&& fn) {
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_one(text, i);
    fn(d.code_point);
    // The length is at least 1 even for invalid bytes, so the loop always ends.
    i += d.length;
  }
}

//-----------------------------------------------------------------------------
// Number parsing
//-----------------------------------------------------------------------------

bool all_ascii_digits(std::string_view text) {
  // all_of holds for an empty range, so without the first test a lone sign would pass as a number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <class Int>
std::optional<Int> parse_digits(std::string_view text) {
  Int value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A value too large for Int sets ec, such as 256 for 8 bits. The ptr test makes sure the whole
  // text was used.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

template <class UInt>
std::optional<UInt> parse_unsigned(std::string_view text) {
  // Only one plus is dropped, so "+5" parses while "++5" and "-5" fail the digit check.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!all_ascii_digits(text)) return std::nullopt;
  return parse_digits<UInt>(text);
}

template <class SInt>
std::optional<SInt> parse_signed(std::string_view text) {
  std::string_view digits = text;
  // The sign is set aside for the digit check only. A minus goes on to from_chars with the digits,
  // so -2147483648 fits 32 bits although 2147483648 alone would not.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (!all_ascii_digits(digits)) return std::nullopt;
  // from_chars takes a leading '-' but not a '+'.
  return parse_digits<SInt>(text.front() == '-' ? text : digits);
}

// Checks the decimal number syntax and tells whether the value, when it does not
// fit the type, is tiny (rounds to zero) rather than huge.
struct DecimalShape {
  bool ok = false;
  bool negative = false;
  bool tiny_when_out_of_range = false;
};

// Accepts an optional sign, digits with an optional point, and an optional exponent that must have
// digits of its own. One digit on either side of the point is enough, so ".5" and "5." pass while
// ".", "1e" and "inf" do not. On a syntax error it returns early with ok still false.
DecimalShape decimal_shape(std::string_view text) {
  DecimalShape shape;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    shape.negative = text[i] == '-';
    ++i;
  }
  const auto is_digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };

  // Decimal magnitude of the first significant digit (position relative to the point).
  long long magnitude = 0;
  // Until a nonzero digit is seen, zeros before the point are skipped and zeros after it lower the
  // magnitude. So 123 and 0123 give 3, 0.5 gives 0 and 0.001 gives -2.
  bool seen_significant = false;
  std::size_t int_digits = 0;
  while (is_digit(i)) {
    if (seen_significant || text[i] != '0') {
      if (!seen_significant) seen_significant = true;
      ++magnitude;
    }
    ++int_digits;
    ++i;
  }
  std::size_t frac_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (is_digit(i)) {
      if (!seen_significant) {
        if (text[i] != '0')
          seen_significant = true;
        else
          --magnitude;
      }
      ++frac_digits;
      ++i;
    }
  }
  if (int_digits == 0 && frac_digits == 0) return shape;

  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    if (!is_digit(i)) return shape;
    while (is_digit(i)) {
      // The cap keeps a long run of exponent digits from overflowing, and is still far outside the
      // range of float and double.
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != text.size()) return shape;
  shape.ok = true;
  // A sum of zero or less means the value is below 1, so a range failure can only be underflow.
  // 1e-400 gives 1 - 400 = -399 and is tiny; 1e400 gives 401 and is huge.
  shape.tiny_when_out_of_range = magnitude + exponent <= 0;
  return shape;
}

template <class Float>
std::optional<Float> parse_float(std::string_view text) {
  // This must come first: from_chars itself takes "inf" and "nan", and the out-of-range branch
  // below relies on the whole text having been checked.
  const DecimalShape shape = decimal_shape(text);
  if (!shape.ok) return std::nullopt;
  // from_chars takes a leading '-' but not a '+'.
  if (text.front() == '+') text.remove_prefix(1);
  Float value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow with the same error and leaves value unchanged, so
    // the shape decides: too large fails, too small becomes a zero that keeps its sign.
    if (!shape.tiny_when_out_of_range) return std::nullopt;
    return shape.negative ? -Float{0} : Float{0};
  }
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// to_chars without a precision writes the fewest digits that read back as the same value of this
// type. That is why float has its own instantiation: 0.1f gives "0.1", but widened to double it
// would give a longer text. NaN is handled first so that its sign never shows.
template <class Float>
std::string shortest_text(Float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // Fixed notation of the smallest double needs about 330 characters.
  std::array<char, 400> buffer;
  const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return "NaN";  // cannot happen with this buffer size
  return std::string(buffer.data(), ptr);
}

//-----------------------------------------------------------------------------
// Case mapping
//-----------------------------------------------------------------------------

template <class Row>
const Row* find_row(const Row* rows, std::size_t count, char32_t c) {
  const Row* end = rows + count;
  // The binary search needs the rows sorted by ascending from.
  const Row* it = std::lower_bound(rows, end, c, [](const Row& row, char32_t key) { return row.from < key; });
  return (it != end && it->from == c) ? it : nullptr;
}

// Maps each code point on its own, without looking at its neighbours. The tables decide everything
// beyond ASCII, where upper has no effect. The result can differ in byte length from the input, so
// the reserve is only a first guess.
std::string map_case(std::string_view text, const unicode::CaseMapping* simple, std::size_t simple_size,
                     const unicode::CaseExpansion* special, std::size_t special_size, bool upper) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const bool change = upper ? (b >= 'a' && b <= 'z') : (b >= 'A' && b <= 'Z');
      // ASCII letters differ between the cases only in bit 0x20: 'a' is 0x61 and 'A' is 0x41.
      out.push_back(change ? static_cast<char>(b ^ 0x20) : static_cast<char>(b));
      ++i;
      continue;
    }
    const Decoded d = decode_one(text, i);
    i += d.length;
    // The special table goes first because its rows can expand to several code points; a simple
    // row for the same code point would otherwise hide it.
    if (const auto* row = find_row(special, special_size, d.code_point)) {
      for (std::uint8_t k = 0; k < row->count; ++k) append_utf8(out, row->to[k]);
    } else if (const auto* row = find_row(simple, simple_size, d.code_point)) {
      append_utf8(out, row->to);
    } else {
      // Code points without a row stay as they are. Invalid bytes arrive here as U+FFFD, so the
      // output is valid UTF-8 even when the input is not.
      append_utf8(out, d.code_point);
    }
  }
  return out;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Trimming
//-----------------------------------------------------------------------------

bool is_white_space(char32_t c) {
  // With the range in the default case, these are the code points with Unicode's White_Space
  // property. The zero-width space U+200B does not have it and is not trimmed.
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Returns a view into text, so the caller must keep the underlying bytes alive. Invalid bytes are
// not white space: trimming stops at them from either side. Text of white space alone gives an
// empty view.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded d = decode_one(text, begin);
    if (!d.valid || !is_white_space(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last sequence (at most three continuation bytes).
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // Decoding sees only the bytes before end, so it cannot run into what is already trimmed.
    const Decoded d = decode_one(text.substr(0, end), start);
    // The sequence must end exactly at end. For a space followed by a stray 80, the step back
    // lands on the space, whose length 1 falls short of end, so nothing is trimmed.
    if (!d.valid || start + d.length != end || !is_white_space(d.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

//-----------------------------------------------------------------------------
// [SECTION] Strict number parsing
//-----------------------------------------------------------------------------

std::optional<std::uint8_t> parse_u8(std::string_view text) { return parse_unsigned<std::uint8_t>(text); }
// The width alone sets the limit: 65535 parses here and 65536 gives none.
std::optional<std::uint16_t> parse_u16(std::string_view text) { return parse_unsigned<std::uint16_t>(text); }
std::optional<std::uint32_t> parse_u32(std::string_view text) { return parse_unsigned<std::uint32_t>(text); }
std::optional<std::uint64_t> parse_u64(std::string_view text) { return parse_unsigned<std::uint64_t>(text); }
std::optional<std::int32_t> parse_i32(std::string_view text) { return parse_signed<std::int32_t>(text); }
std::optional<float> parse_f32(std::string_view text) { return parse_float<float>(text); }
std::optional<double> parse_f64(std::string_view text) { return parse_float<double>(text); }

//-----------------------------------------------------------------------------
// [SECTION] Number text
//-----------------------------------------------------------------------------

std::string float_text(float value) { return shortest_text(value); }
std::string float_text(double value) { return shortest_text(value); }

//-----------------------------------------------------------------------------
// [SECTION] Decoding bytes
//-----------------------------------------------------------------------------

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values beyond U+10FFFF have no UTF-8 form; replacing them keeps whatever is
  // appended valid.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = k_replacement;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // Two bytes hold 11 bits, five in the lead and six in the next: U+00E9 becomes C3 A9. The
    // longer forms below hold 16 and 21 bits in the same way.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_one(bytes, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// Each maximal invalid subpart becomes one U+FFFD, so E2 82 41 gives one replacement and 'A'. A
// replacement takes three bytes, so the result can be longer than the input.
std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = decode_one(bytes, i);
    if (d.valid) {
      out.append(bytes.substr(i, d.length));
    } else {
      append_utf8(out, k_replacement);
    }
    i += d.length;
  }
  return out;
}

// One invalid sequence makes the whole text count as Latin-1, including any parts that would have
// been valid UTF-8. Latin-1 bytes equal their code points and need at most two bytes each, hence
// the doubled reserve.
std::string utf8_or_latin1(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  // The cast matters where char is signed: a byte such as E9 would otherwise turn into a huge code
  // point and come out as U+FFFD.
  for (const char b : bytes) append_utf8(out, static_cast<unsigned char>(b));
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Case and counting
//-----------------------------------------------------------------------------

std::string to_upper(std::string_view text) {
  return map_case(text, unicode::k_upper_simple, unicode::k_upper_simple_size, unicode::k_upper_special,
                  unicode::k_upper_special_size, true);
}

std::string to_lower(std::string_view text) {
  return map_case(text, unicode::k_lower_simple, unicode::k_lower_simple_size, unicode::k_lower_special,
                  unicode::k_lower_special_size, false);
}

// Bytes from 80 up are left alone, so multi-byte sequences survive and the length stays the same.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Counts code points, not what a reader sees as one character: a letter with a separate combining
// accent counts as two. An invalid subpart counts as one.
std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for_each_code_point(text, [&](char32_t) { ++count; });
  return count;
}

std::string_view cut_to_chars(std::string_view text, std::size_t max_chars) {
  std::size_t at = 0;
  // Only the part that is kept is read, so a long text costs no more than a short one.
  for (std::size_t chars = 0; chars < max_chars && at < text.size(); ++chars) {
    const Decoded d = decode_one(text, at);
    // Invalid bytes are taken singly here, so a cut-off E2 82 uses up two of max_chars, whereas
    // char_count adds one for it.
    at += d.valid ? d.length : 1;
  }
  return text.substr(0, at);
}

// Keeps the longest prefix that fits without splitting a valid sequence. A limit of 2 on 61 C3 A9
// keeps only 61, because the next sequence needs two bytes and one is left.
std::string_view cut_to_bytes(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t at = 0;
  while (at < max_bytes) {
    const Decoded d = decode_one(text, at);
    const std::size_t length = d.valid ? d.length : 1;
    // Since at is below max_bytes here, the subtraction cannot wrap, while at + length could for a
    // huge limit.
    if (length > max_bytes - at) break;
    at += length;
  }
  return text.substr(0, at);
}

}  // namespace kavra::core
