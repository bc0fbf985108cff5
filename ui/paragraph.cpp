/*
 * Wraps a sentence made of differently coloured pieces to a width and draws it in the current
 * window. lay_out_paragraph measures the characters, places them word by word, then joins
 * neighbours into stretches that paragraph draws. The stretches view into the caller's text, which
 * must outlive the layout.
 */
#include "ui/paragraph.hpp"

#include <imgui_internal.h>

#include <cstddef>

#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {

namespace {

// One character of the sentence: which piece, where in it, how wide.
struct Glyph {
  std::size_t run = 0;
  std::size_t at = 0;
  std::size_t bytes = 1;
  float advance = 0.0f;
  bool blank = false;
};

// Where a character landed; blanks that end a line are dropped.
struct Placed {
  std::size_t glyph = 0;
  std::size_t line = 0;
  float x = 0.0f;
};

std::vector<Glyph> glyphs_of(const ImFont& font, float size, std::span<const TextRun> runs) {
  // The font gives advances at its own FontSize; this brings them to the drawn size.
  const float scale = size / font.FontSize;
  std::vector<Glyph> glyphs;
  for (std::size_t run = 0; run < runs.size(); ++run) {
    const std::string_view text = runs[run].text;
    for (std::size_t at = 0; at < text.size();) {
      unsigned c = 0;
      const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size());
      // At least one byte is taken, so the loop always moves on.
      const std::size_t bytes = n > 0 ? static_cast<std::size_t>(n) : 1;
      const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      const unsigned shown = blank || c > IM_UNICODE_CODEPOINT_MAX ? (blank ? ' ' : '?') : c;
      glyphs.push_back(Glyph{run, at, bytes, font.GetCharAdvance(static_cast<ImWchar>(shown)) * scale, blank});
      at += bytes;
    }
  }
  return glyphs;
}

void drop_trailing_blanks(std::vector<Placed>& placed, const std::vector<Glyph>& glyphs) {
  while (!placed.empty() && glyphs[placed.back().glyph].blank) placed.pop_back();
}

}  // namespace

ParagraphLayout lay_out_paragraph(const ImFont& font, float size, std::span<const TextRun> runs, float width) {
  const std::vector<Glyph> glyphs = glyphs_of(font, size, runs);
  std::vector<Placed> placed;
  std::size_t line = 0;
  float x = 0.0f;
  bool line_has_word = false;
  const auto new_line = [&] {
    drop_trailing_blanks(placed, glyphs);
    ++line;
    x = 0.0f;
    line_has_word = false;
  };
  for (std::size_t i = 0; i < glyphs.size();) {
    if (glyphs[i].blank) {
      // A blank that would start a line is dropped.
      if (line_has_word) {
        placed.push_back(Placed{i, line, x});
        x += glyphs[i].advance;
      }
      ++i;
      continue;
    }
    // The word is measured across pieces, so a coloured name and a comma starting the next piece
    // stay together.
    std::size_t end = i;
    float word = 0.0f;
    while (end < glyphs.size() && !glyphs[end].blank) word += glyphs[end++].advance;
    // At width 100, a word of 40 at x 70 would reach 110 and moves down. Without a word on the
    // line it stays, which avoids an empty line.
    if (line_has_word && x + word > width) new_line();
    // Each line takes at least one character, even one wider than the width, because a break needs
    // x above 0.
    for (; i < end; ++i) {
      // Only a word wider than a whole line is broken, between its characters.
      if (x > 0.0f && x + glyphs[i].advance > width) new_line();
      placed.push_back(Placed{i, line, x});
      x += glyphs[i].advance;
      line_has_word = true;
    }
  }
  drop_trailing_blanks(placed, glyphs);

  ParagraphLayout layout;
  for (const Placed& p : placed) {
    const Glyph& g = glyphs[p.glyph];
    PlacedRun* last = layout.runs.empty() ? nullptr : &layout.runs.back();
    // Characters of one line get exactly the same y, so the equality test below is reliable.
    const float y = static_cast<float>(p.line) * size;
    const std::string_view text = runs[g.run].text;
    // The same piece, the same line and the next bytes: one stretch.
    if (last != nullptr && last->y == y && last->text.data() + last->text.size() == text.data() + g.at &&
        last->argb == runs[g.run].argb) {
      last->text = std::string_view(last->text.data(), last->text.size() + g.bytes);
      last->width += g.advance;
    } else {
      layout.runs.push_back(PlacedRun{text.substr(g.at, g.bytes), runs[g.run].argb, p.x, y, g.advance});
    }
  }
  // Lines count from 0, so a last line of 2 gives three line heights.
  if (!placed.empty()) layout.height = static_cast<float>(placed.back().line + 1) * size;
  return layout;
}

void paragraph(std::span<const TextRun> runs, float size, float width) {
  const ImFont& font = proportional_font();
  const ParagraphLayout layout = lay_out_paragraph(font, size, runs, width);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  for (const PlacedRun& run : layout.runs) {
    const ImVec2 at(origin.x + run.x, origin.y + run.y);
    painter.AddText(&font, size, at, imgui_color(run.argb), run.text.data(), run.text.data() + run.text.size());
    note_rect(run.text, at, ImVec2(at.x + run.width, at.y + size));
  }
  // Text added to the draw list does not move the cursor; this item reserves the space for what
  // follows.
  ImGui::Dummy(ImVec2(width, layout.height));
}

}  // namespace kavra::ui
