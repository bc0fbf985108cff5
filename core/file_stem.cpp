#include "core/file_stem.hpp"

#include "core/text.hpp"

namespace kavra::core {

namespace {

bool kept_in_stem(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string sanitize_file_stem(std::string_view name) {
  // Invalid bytes first become U+FFFD, so that every character below starts with a
  // non-continuation byte.
  const std::string decoded = is_valid_utf8(name) ? std::string(name) : utf8_lossy(name);
  std::string stem;
  stem.reserve(decoded.size());
  for (char c : decoded) {
    if (kept_in_stem(c)) {
      stem += c;
    } else if (!is_continuation_byte(c)) {
      stem += '_';
    }
  }
  return stem;
}

}  // namespace kavra::core
