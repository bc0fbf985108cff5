/*
 * Wraps text by character count and builds and draws the floor indicator's lines. The wrap splits
 * at spaces, measures each word through the byte offsets of its characters, and fills one open
 * line at a time before joining the finished ones. Cuts fall only on those offsets, so a
 * multi-byte character is not torn apart. The indicator is split in two steps: one function
 * decides texts and colours as plain data, the other paints that data at ImGui's cursor.
 */
#include "app/windows/panel_text.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>

#include "ui/font_atlas_builder.hpp"

namespace kavra::app::windows {

namespace {

// Whether the three bytes at `at` spell one of the marks that only steer a text (all of them take
// three bytes in UTF-8).
bool unseen_mark_at(std::string_view word, std::size_t at) {
  if (at + 3 > word.size()) return false;
  const auto b0 = static_cast<unsigned char>(word[at]);
  const auto b1 = static_cast<unsigned char>(word[at + 1]);
  const auto b2 = static_cast<unsigned char>(word[at + 2]);
  // Accepts only a three-byte lead (1110xxxx) followed by two continuation bytes (10xxxxxx). The
  // payload bits are then joined: E2 80 8B gives 0x2000 | 0 | 0x0B = 0x200B.
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
  return ui::is_unseen_mark(static_cast<char32_t>((b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F)));
}

// Byte offsets of the character starts of `word`, plus its end. A mark that only steers a text draws
// nothing and takes no room (ui/font_atlas_builder.hpp): it goes with the character before it, or
// with the first one where the word starts with it.
std::vector<std::size_t> char_starts(std::string_view word) {
  // The character count is the size of the result minus one. The bytes 61 C3 A9 62 give offsets 0,
  // 1, 3 and the end 4, so three characters; an empty word gives just its end, so none.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if ((static_cast<unsigned char>(word[i]) & 0xC0) == 0x80 || unseen_mark_at(word, i)) continue;
    starts.push_back(i);
  }
  // Pulls the first character's start back over any leading marks, so a cut piece still contains
  // them.
  if (!starts.empty()) starts.front() = 0;
  starts.push_back(word.size());
  return starts;
}

ImU32 panel_colour(std::uint32_t argb) {
  // ARGB goes in, ImGui's own packing comes out: 0xB4000000 is black with alpha 180.
  return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

}  // namespace

std::string wrap_to_chars(std::string_view text, std::size_t max_chars) {
  max_chars = std::max<std::size_t>(max_chars, 1);
  std::vector<std::string> lines;
  std::string line;
  std::size_t line_chars = 0;
  const auto finish = [&] {
    lines.push_back(std::move(line));
    line.clear();
    line_chars = 0;
  };
  const auto fitting_word = [&](std::string_view word, std::size_t chars) {
    // Both tests are needed: a word made only of unseen marks counts 0 characters but still has
    // bytes to keep. An empty word leaves the line in this state, so a leading space is dropped.
    if (line.empty() && line_chars == 0) {
      line = word;
      line_chars = chars;
    } else if (line_chars + 1 + chars <= max_chars) {
      line += ' ';
      line += word;
      line_chars += 1 + chars;
    } else {
      finish();
      line = word;
      line_chars = chars;
    }
  };
  std::size_t start = 0;
  // The <= lets a trailing space produce its final empty word, when start equals the size.
  while (start <= text.size()) {
    const std::size_t space = text.find(' ', start);
    const std::size_t end = space == std::string_view::npos ? text.size() : space;
    std::string_view word = text.substr(start, end - start);
    const std::vector<std::size_t> starts = char_starts(word);
    std::size_t chars = starts.size() - 1;
    if (chars <= max_chars) {
      fitting_word(word, chars);
    } else {
      if (line_chars != 0 || !line.empty()) finish();
      std::size_t first = 0;
      // Strictly greater, so the remainder is never empty: 10 characters at a limit of 4 give
      // pieces of 4 and 4 and leave 2. The remainder becomes the open line, which the next word
      // may still join.
      while (chars - first > max_chars) {
        lines.emplace_back(word.substr(starts[first], starts[first + max_chars] - starts[first]));
        first += max_chars;
      }
      fitting_word(word.substr(starts[first]), chars - first);
    }
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (line_chars != 0 || !line.empty()) finish();
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::vector<IndicatorLine> floor_indicator_lines(std::uint8_t floor, std::int32_t x, std::int32_t y, std::uint8_t z,
                                                 const std::array<std::optional<std::string>, 4>& texts) {
  static constexpr std::array<std::uint32_t, 4> k_colours = {0xFF78DCFF, 0xFFFFFF00, 0xFF90EE90, 0xFFADD8E6};
  std::vector<IndicatorLine> lines;
  lines.push_back({fmt::format("Floor {}  |  Pos ({}, {}, {})", floor, x, y, z), 0xFFFFFFFF});
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The colour goes with the slot, not with the line's position, so an absent text does not
    // shift the colours of those after it.
    if (texts[i]) lines.push_back({*texts[i], k_colours[i]});
  }
  return lines;
}

void draw_floor_indicator_lines(const std::vector<IndicatorLine>& lines) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  for (const IndicatorLine& line : lines) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(line.text.c_str(), line.text.c_str() + line.text.size());
    // Added before the text, since the draw list paints in order and the background would
    // otherwise cover it.
    painter->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), panel_colour(0xB4000000));
    ImGui::PushStyleColor(ImGuiCol_Text, panel_colour(line.colour));
    ImGui::TextUnformatted(line.text.c_str(), line.text.c_str() + line.text.size());
    ImGui::PopStyleColor();
  }
}

}  // namespace kavra::app::windows
