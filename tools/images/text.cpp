/*
 * Turns text into outline paths and measurements through stb_truetype, so that pictures can draw
 * lettering as ordinary shapes. Loading reads the whole font into memory and parses it once; later
 * calls only read that state. Drawing and measuring split the text with the same helper and use
 * the same scale, advances and kerning, so a caller can measure first and then place the outline
 * to match.
 */
#include "tools/images/text.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace kavra::gen {

// info keeps pointing into data, so the bytes must stay alive and unmoved while info is in use.
// Moving an OutlineFont hands over only the pointer to this struct, which leaves both members
// where they are.
struct OutlineFont::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

OutlineFont::OutlineFont() : impl_(std::make_unique<Impl>()) {}
OutlineFont::OutlineFont(OutlineFont&&) noexcept = default;
OutlineFont& OutlineFont::operator=(OutlineFont&&) noexcept = default;
OutlineFont::~OutlineFont() = default;

std::expected<OutlineFont, std::string> OutlineFont::load(const std::filesystem::path& ttf) {
  std::ifstream in(ttf, std::ios::binary);
  if (!in) return std::unexpected("cannot open font " + ttf.string());
  OutlineFont f;
  f.impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (f.impl_->data.empty() ||
      !stbtt_InitFont(&f.impl_->info, f.impl_->data.data(), stbtt_GetFontOffsetForIndex(f.impl_->data.data(), 0)))
    return std::unexpected("not a usable TrueType font: " + ttf.string());
  return f;
}

namespace {

// Enough for the lettering drawn here: ASCII and the two-byte UTF-8 range.
std::vector<int> code_points(std::string_view s) {
  // For example, the bytes C3 A9 give 0x03 << 6 | 0x29 = 0xE9. Bytes of longer sequences, stray
  // continuation bytes and a lead byte at the very end match neither branch and are dropped.
  std::vector<int> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      out.push_back((c & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      ++i;
    }
  }
  return out;
}

}  // namespace

Path OutlineFont::text_path(std::string_view text, Vec origin, double em, double tracking) const {
  const stbtt_fontinfo* info = &impl_->info;
  const double scale = stbtt_ScaleForMappingEmToPixels(info, float(em));
  Path out;
  double pen = origin.x;
  auto cps = code_points(text);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    stbtt_vertex* v = nullptr;
    int n = stbtt_GetCodepointShape(info, cps[i], &v);
    // Font units rise from the baseline while picture rows grow downwards, hence the negative y
    // scale.
    PathBuilder b(Affine{scale, 0, 0, -scale, pen, origin.y});
    for (int k = 0; k < n; ++k) {
      switch (v[k].type) {
        case STBTT_vmove:
          b.move_to(v[k].x, v[k].y);
          break;
        case STBTT_vline:
          b.line_to(v[k].x, v[k].y);
          break;
        case STBTT_vcurve:
          b.quad_to(v[k].cx, v[k].cy, v[k].x, v[k].y);
          break;
        case STBTT_vcubic:
          b.cubic_to(v[k].cx, v[k].cy, v[k].cx1, v[k].cy1, v[k].x, v[k].y);
          break;
      }
    }
    stbtt_FreeShape(info, v);
    append(out, b.take());
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info, cps[i], &advance, &lsb);
    pen += advance * scale + tracking;
    if (i + 1 < cps.size()) pen += stbtt_GetCodepointKernAdvance(info, cps[i], cps[i + 1]) * scale;
  }
  return out;
}

double OutlineFont::text_width(std::string_view text, double em, double tracking) const {
  const stbtt_fontinfo* info = &impl_->info;
  const double scale = stbtt_ScaleForMappingEmToPixels(info, float(em));
  auto cps = code_points(text);
  double w = 0;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(info, cps[i], &advance, &lsb);
    w += advance * scale;
    // Tracking counts only between letters: three letters at 6 add 12.
    if (i + 1 < cps.size()) w += tracking + stbtt_GetCodepointKernAdvance(info, cps[i], cps[i + 1]) * scale;
  }
  return w;
}

double OutlineFont::cap_height(double em) const {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The top of the box around H, in font units above the baseline, stands for all capitals.
  stbtt_GetCodepointBox(&impl_->info, 'H', &x0, &y0, &x1, &y1);
  return y1 * stbtt_ScaleForMappingEmToPixels(&impl_->info, float(em));
}

}  // namespace kavra::gen
