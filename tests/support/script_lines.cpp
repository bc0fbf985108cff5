#include "tests/support/script_lines.hpp"

namespace kavra::test {

std::string with_fallback_marks(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Two bytes from C4 on, and every longer sequence, encode a character beyond U+00FF.
    if (length > 2 || (length == 2 && lead >= 0xC4)) {
      out += '?';
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace kavra::test
