/*
 * Helpers for text and for paths that keep no state between calls. Trimming and validation rest on
 * one strict UTF-8 decoder, while the number parser looks at plain ASCII digits. The directory
 * lookups ask the environment and the proc file system, and give an empty result when there is no
 * answer.
 */
#include "app/interim.hpp"

#include <cstdlib>
#include <system_error>

namespace kavra::app::interim {

namespace {

// Decodes one code point at `i`; returns its length, or 0 when the bytes there are not UTF-8.
std::size_t utf8_length_at(std::string_view s, std::size_t i, char32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  // The high bits of the first byte give the length: 0xC2 starts two bytes. A continuation byte,
  // or one from 0xF8 up, cannot start a sequence and gives 0.
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  if (n == 1) {
    cp = b0;
    return 1;
  }
  // The mask drops the length bits, leaving 0x1F for two bytes. For C2 A0 this keeps 2, and the
  // loop makes it 0x80 | 0x20, which is U+00A0.
  cp = b0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t min_for_length[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and values past Unicode's end: C0 A0 would decode to a
  // space, but two bytes must give at least 0x80. The output may already be written by then, so
  // callers test the length first.
  if (cp < min_for_length[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// The code points of Unicode's White_Space property; the zero-width space U+200B is not among
// them.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

}  // namespace

// The result is a view into the caller's bytes and lives no longer than they do. Bytes that are
// not UTF-8 count as text and stop the trimming.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    char32_t cp = 0;
    std::size_t n = utf8_length_at(text, begin, cp);
    if (n == 0 || !is_white_space(cp)) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    char32_t cp = 0;
    std::size_t n = utf8_length_at(text, start, cp);
    // The sequence must end exactly at the current end; stray continuation bytes after a space
    // would otherwise be cut off with it.
    if (n != end - start || !is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::optional<std::uint16_t> parse_u16(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Testing after each digit also rules out overflow, since the value never exceeds 65535 × 10 +
    // 9.
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_length_at(bytes, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::optional<std::filesystem::path> user_data_dir() {
  // A variable that is set but empty counts as unset, and the next source is tried.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "Pelmora Zoruvi";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "Pelmora Zoruvi";
  }
  return std::nullopt;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  // With the error code a failed read gives an empty path instead of an exception.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace kavra::app::interim
