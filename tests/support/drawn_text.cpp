/*
 * Reads text back out of an ImGui draw list, where only textured quads remain. Each quad's texture
 * corners are looked up among the font atlas's glyphs to recover its character. The recovered
 * glyphs are then sorted into lines, and spaces are inferred from horizontal gaps. The atlas
 * passed in must be the one the list was drawn with, or the corners won't match.
 */
#include "tests/support/drawn_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kavra::test {

namespace {

struct Glyph {
  unsigned codepoint = 0;
  float top = 0.0f;     // the glyph's top below its line's top, unscaled
  float height = 0.0f;  // unscaled
};

struct Placed {
  float line_top = 0.0f;
  float x0 = 0.0f;
  float x1 = 0.0f;
  float y0 = 0.0f;  // the quad's top
  float height = 0.0f;
  unsigned codepoint = 0;
};

using AtlasCorners = std::tuple<float, float, float, float>;

// Five bytes hold the longest UTF-8 sequence, four bytes, and its terminator.
void append_utf8(std::string& out, unsigned c) {
  char buffer[5] = {};
  ImTextCharToUtf8(buffer, c);
  out += buffer;
}

}  // namespace

std::vector<DrawnLine> drawn_line_boxes(const ImDrawList& list, const ImFontAtlas& fonts) {
  std::map<AtlasCorners, Glyph> glyphs;
  for (const ImFont* font : fonts.Fonts) {
    for (const ImFontGlyph& g : font->Glyphs) {
      // Invisible glyphs such as the blank draw no quad, so there is nothing to match.
      if (g.Visible == 0) continue;
      glyphs.emplace(AtlasCorners{g.U0, g.V0, g.U1, g.V1}, Glyph{g.Codepoint, g.Y0, g.Y1 - g.Y0});
    }
  }
  // A glyph is drawn as one quad: top-left, top-right, bottom-right, bottom-left.
  std::vector<Placed> placed;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  // Steps one vertex at a time past other shapes; a match skips its whole quad.
  for (int i = 0; i + 3 < v.Size; ++i) {
    const auto found = glyphs.find(AtlasCorners{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
    if (found == glyphs.end() || v[i + 1].uv.x != v[i + 2].uv.x || v[i + 3].uv.y != v[i + 2].uv.y) continue;
    const Glyph& g = found->second;
    const float height = v[i + 2].pos.y - v[i].pos.y;
    // A glyph 10 high drawn 20 high gives scale 2; with a top of 3, its line starts 6 above the
    // quad.
    const float scale = g.height > 0.0f ? height / g.height : 1.0f;
    placed.push_back(Placed{v[i].pos.y - g.top * scale, v[i].pos.x, v[i + 2].pos.x, v[i].pos.y, height, g.codepoint});
    i += 3;
  }
  std::ranges::sort(placed, [](const Placed& a, const Placed& b) {
    return std::lround(a.line_top) != std::lround(b.line_top) ? a.line_top < b.line_top : a.x0 < b.x0;
  });
  std::vector<DrawnLine> lines;
  const Placed* previous = nullptr;
  float line_height = 0.0f;
  for (const Placed& p : placed) {
    const bool same_line = previous != nullptr && std::abs(p.line_top - previous->line_top) < 1.5f;
    if (!same_line) {
      lines.push_back(DrawnLine{"", ImVec2(p.x0, p.y0), ImVec2(p.x1, p.y0 + p.height)});
      line_height = p.height;
    } else {
      line_height = std::max(line_height, p.height);
      // With a tallest glyph of 12 so far, a gap of 5 adds one space and a gap of 4 none; wider
      // gaps still add just one.
      if (p.x0 - previous->x1 > line_height / 3.0f) lines.back().text += ' ';
    }
    DrawnLine& line = lines.back();
    append_utf8(line.text, p.codepoint);
    line.min = ImVec2(std::min(line.min.x, p.x0), std::min(line.min.y, p.y0));
    line.max = ImVec2(std::max(line.max.x, p.x1), std::max(line.max.y, p.y0 + p.height));
    previous = &p;
  }
  return lines;
}

std::vector<std::string> drawn_lines(const ImDrawList& list, const ImFontAtlas& fonts) {
  std::vector<std::string> texts;
  for (DrawnLine& line : drawn_line_boxes(list, fonts)) texts.push_back(std::move(line.text));
  return texts;
}

std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

}  // namespace kavra::test
