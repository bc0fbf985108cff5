/*
 * Cuts text into views without copying it, and flattens line breaks into blanks.
 */
#include "core/lines.hpp"

namespace kavra::core {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // An empty rest ends the loop, so "a\n" gives one line while "a\n\nb" gives "a", "" and "b".
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

void append_one_line(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  // One byte for one byte, so CR LF becomes two blanks.
  for (const char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
}

std::string one_line(std::string_view text) {
  std::string line;
  append_one_line(line, text);
  return line;
}

}  // namespace kavra::core
