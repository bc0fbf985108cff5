#include "ui/font_atlas_builder.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui/font_characters.hpp"

namespace kavra::ui {

bool is_unseen_mark(char32_t c) {
  for (const auto& [first, last] : k_unseen_marks) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

namespace {

constexpr std::size_t k_characters = 0x10000;
constexpr ImWchar k_unset = static_cast<ImWchar>(-1);

// Whether two configurations rasterise the same glyphs: the same face at the same size, from the same
// table of characters, with the same settings. Only where they are placed under the baseline
// (their family's ascent) can differ.
bool same_glyphs(const ImFontConfig& a, const ImFontConfig& b) {
  // The atlas keeps a copy of each font's bytes it is given, so the same face comes at two places.
  const bool same_face =
      a.FontDataSize == b.FontDataSize &&
      (a.FontData == b.FontData || std::memcmp(a.FontData, b.FontData, static_cast<std::size_t>(a.FontDataSize)) == 0);
  return same_face && a.FontNo == b.FontNo && a.SizePixels == b.SizePixels && a.OversampleH == b.OversampleH &&
         a.OversampleV == b.OversampleV && a.PixelSnapH == b.PixelSnapH &&
         a.GlyphExtraSpacing.x == b.GlyphExtraSpacing.x && a.GlyphExtraSpacing.y == b.GlyphExtraSpacing.y &&
         a.GlyphOffset.x == b.GlyphOffset.x && a.GlyphOffset.y == b.GlyphOffset.y && a.GlyphRanges == b.GlyphRanges &&
         a.GlyphMinAdvanceX == b.GlyphMinAdvanceX && a.GlyphMaxAdvanceX == b.GlyphMaxAdvanceX &&
         a.RasterizerMultiply == b.RasterizerMultiply && a.FontBuilderFlags == b.FontBuilderFlags;
}

// The characters each configuration gives its family: those of its table that its face maps (the
// rasteriser's own rule). Read once a build; a face whose map does not read gives none that can be
// known, and its configurations neither share nor lend.
class ConfigCharacters {
 public:
  explicit ConfigCharacters(ImFontAtlas& atlas) : atlas_(atlas) {}

  const std::vector<bool>* of(int config) {
    if (auto found = by_config_.find(config); found != by_config_.end())
      return found->second ? &*found->second : nullptr;
    const ImFontConfig& cfg = atlas_.ConfigData[config];
    std::optional<std::vector<bool>> characters;
    if (const std::vector<bool>* face = face_characters(cfg)) {
      characters.emplace(k_characters, false);
      const ImWchar* ranges = cfg.GlyphRanges != nullptr ? cfg.GlyphRanges : atlas_.GetGlyphRangesDefault();
      for (; ranges[0] != 0 && ranges[1] != 0; ranges += 2) {
        for (std::uint32_t c = ranges[0]; c <= ranges[1] && c < k_characters; ++c) {
          if ((*face)[c]) (*characters)[c] = true;
        }
      }
    }
    auto& kept = by_config_[config] = std::move(characters);
    return kept ? &*kept : nullptr;
  }

 private:
  const std::vector<bool>* face_characters(const ImFontConfig& cfg) {
    auto [at, added] = by_face_.try_emplace(cfg.FontData);
    if (added && cfg.FontNo == 0) {
      const auto mapped = font_characters(
          std::span(static_cast<const std::uint8_t*>(cfg.FontData), static_cast<std::size_t>(cfg.FontDataSize)));
      if (mapped) {
        at->second.emplace(k_characters, false);
        for (const char32_t c : *mapped) (*at->second)[c] = true;
      }
    }
    return at->second ? &*at->second : nullptr;
  }

  ImFontAtlas& atlas_;
  std::unordered_map<const void*, std::optional<std::vector<bool>>> by_face_;
  std::unordered_map<int, std::optional<std::vector<bool>>> by_config_;
};

// A configuration that takes its glyphs from an earlier family's first configuration instead of
// rasterising them again. While the rasteriser runs it asks for one character only (a family of no
// glyphs at all is not one the toolkit sets up).
struct Loan {
  int borrower = 0;
  int lender = 0;
  const ImWchar* ranges = nullptr;
  std::array<ImWchar, 3> asked{};
};

std::vector<Loan> plan_loans(const ImFontAtlas& atlas, ConfigCharacters& characters) {
  std::vector<Loan> loans;
  std::vector<bool> borrows(static_cast<std::size_t>(atlas.ConfigData.Size), false);
  for (int i = 0; i < atlas.ConfigData.Size; ++i) {
    const ImFontConfig& cfg = atlas.ConfigData[i];
    int lender = -1;
    for (int j = 0; j < i && lender < 0; ++j) {
      if (!atlas.ConfigData[j].MergeMode && !borrows[static_cast<std::size_t>(j)] &&
          same_glyphs(cfg, atlas.ConfigData[j])) {
        lender = j;
      }
    }
    if (lender < 0) continue;
    // What the family's earlier configurations give must be known, for them to keep their glyphs.
    bool known = characters.of(i) != nullptr;
    for (int k = i - 1; known && k >= 0 && atlas.ConfigData[k].DstFont == cfg.DstFont; --k) {
      known = characters.of(k) != nullptr;
    }
    if (!known) continue;
    const std::vector<bool>& own = *characters.of(i);
    std::optional<ImWchar> first;
    for (std::size_t c = 0; c < own.size() && !first; ++c) {
      if (own[c]) first = static_cast<ImWchar>(c);
    }
    if (!first) continue;
    borrows[static_cast<std::size_t>(i)] = true;
    loans.push_back(Loan{i, lender, cfg.GlyphRanges, {*first, *first, 0}});
  }
  return loans;
}

// The glyphs a family is given after the rasteriser ran: lent ones and those of the unseen marks.
using GivenGlyphs = std::unordered_map<ImFont*, std::vector<ImFontGlyph>>;

void lend(const ImFontAtlas& atlas, const Loan& loan, ConfigCharacters& characters, GivenGlyphs& given) {
  const ImFontConfig& cfg = atlas.ConfigData[loan.borrower];
  ImFont* borrower = cfg.DstFont;
  const ImFont* lender = atlas.ConfigData[loan.lender].DstFont;
  // The family's earlier configurations keep the characters they give.
  std::vector<bool> taken(k_characters, false);
  for (int k = loan.borrower - 1; k >= 0 && atlas.ConfigData[k].DstFont == borrower; --k) {
    const std::vector<bool>& earlier = *characters.of(k);
    for (std::size_t c = 0; c < k_characters; ++c) taken[c] = taken[c] || earlier[c];
  }
  // The rasteriser counts a configuration in its family only where it gave a glyph: the one asked
  // for was not one the family had already.
  if (cfg.MergeMode && taken[loan.asked[0]]) ++borrower->ConfigDataCount;
  const std::vector<bool>& lent = *characters.of(loan.lender);
  // The rasteriser places a family's glyphs from its own ascent down (rounded to a whole pixel).
  const float shift = std::floor(borrower->Ascent + 0.5f) - std::floor(lender->Ascent + 0.5f);
  std::vector<ImFontGlyph>& into = given[borrower];
  for (const ImFontGlyph& glyph : lender->Glyphs) {
    const std::uint32_t c = glyph.Codepoint;
    if (c >= k_characters || !lent[c] || taken[c]) continue;
    ImFontGlyph copy = glyph;
    copy.Y0 += shift;
    copy.Y1 += shift;
    into.push_back(copy);
  }
}

// The replacement sign.
//
// U+FFFD stands for a character a text could not hold (a NUL, a byte that starts no character). Neither
// built-in font has a glyph for it, and the toolkit would draw its fallback, a plain "?", like a typed
// one. Every family gets a sign of its own instead: a diamond with a question mark cut out of it, a
// little larger than a capital. Families of one raster size share one copy of its pixels.

constexpr ImWchar k_replacement_char = 0xFFFD;
// The sign's side and its margins on either side, in parts of the font's size.
constexpr float k_sign_side = 0.72f;
constexpr float k_sign_margin = 0.06f;
// How far the diamond's lower corner goes below the baseline, in parts of the font's size.
constexpr float k_sign_below_baseline = 0.08f;

// The sign's square of pixels for each raster size, as the atlas packs it.
struct SignRect {
  float size = 0.0f;
  int side = 0;
  int rect = -1;  // the index of the atlas's custom rectangle
};

int sign_side(float size) { return std::max(5, static_cast<int>(std::lround(size * k_sign_side))); }

// Whether the sign covers the point (u, v) of the square [-1, 1]²: in the diamond, and not in the
// question mark's hook, stem or dot.
bool sign_covers(float u, float v) {
  if (std::fabs(u) + std::fabs(v) > 0.98f) return false;
  constexpr float k_half_stroke = 0.09f;
  // The hook: a circle's edge from its left point over the top and down its right side to its bottom.
  constexpr float k_hook_y = -0.3f;
  constexpr float k_hook_radius = 0.24f;
  const float dy = v - k_hook_y;
  const bool lower_left = u < 0.0f && dy > 0.0f;
  if (!lower_left && std::fabs(std::hypot(u, dy) - k_hook_radius) <= k_half_stroke) return false;
  // The stem under the hook, and the dot.
  if (std::fabs(u) <= k_half_stroke && v >= k_hook_y + k_hook_radius && v <= 0.2f) return false;
  if (std::hypot(u, v - 0.45f) <= 0.12f) return false;
  return true;
}

// Paints the sign into the atlas's alpha pixels (or its colour pixels, white with that alpha) at the
// rectangle, sampling each pixel 4 × 4 times for smooth edges.
void paint_sign(ImFontAtlas& atlas, const ImFontAtlasCustomRect& rect) {
  constexpr int k_samples = 4;
  for (int y = 0; y < rect.Height; ++y) {
    for (int x = 0; x < rect.Width; ++x) {
      int covered = 0;
      for (int sy = 0; sy < k_samples; ++sy) {
        for (int sx = 0; sx < k_samples; ++sx) {
          const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / k_samples) / rect.Width * 2 - 1;
          const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / k_samples) / rect.Height * 2 - 1;
          covered += sign_covers(u, v) ? 1 : 0;
        }
      }
      const auto alpha = static_cast<unsigned char>(covered * 255 / (k_samples * k_samples));
      const std::size_t at = static_cast<std::size_t>(rect.Y + y) * static_cast<std::size_t>(atlas.TexWidth) +
                             static_cast<std::size_t>(rect.X + x);
      if (atlas.TexPixelsAlpha8 != nullptr) atlas.TexPixelsAlpha8[at] = alpha;
      if (atlas.TexPixelsRGBA32 != nullptr) atlas.TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, alpha);
    }
  }
}

// Adds a rectangle for the sign at each raster size of the atlas's families.
std::vector<SignRect> plan_signs(ImFontAtlas& atlas) {
  std::vector<SignRect> signs;
  for (const ImFontConfig& cfg : atlas.ConfigData) {
    if (cfg.MergeMode) continue;
    if (std::ranges::any_of(signs, [&](const SignRect& s) { return s.size == cfg.SizePixels; })) continue;
    const int side = sign_side(cfg.SizePixels);
    signs.push_back(SignRect{cfg.SizePixels, side, atlas.AddCustomRectRegular(side, side)});
  }
  return signs;
}

// The sign's glyph in `font`, its pixels at `sign`. A font whose characters all take one advance (the
// toolkit's own) keeps it for the sign too, the sign shrunk to fit where it is wider.
ImFontGlyph sign_glyph(const ImFontAtlas& atlas, const ImFont& font, const SignRect& sign) {
  const ImFontAtlasCustomRect& rect = atlas.CustomRects[sign.rect];
  ImVec2 uv0;
  ImVec2 uv1;
  atlas.CalcCustomRectUV(&rect, &uv0, &uv1);
  const float size = font.FontSize;
  float side = static_cast<float>(sign.side);
  const float margin = std::round(size * k_sign_margin);
  float advance = side + 2 * margin;
  const ImFontGlyph* narrow = font.FindGlyphNoFallback('i');
  const ImFontGlyph* wide = font.FindGlyphNoFallback('M');
  if (narrow != nullptr && wide != nullptr && narrow->AdvanceX == wide->AdvanceX) {
    advance = narrow->AdvanceX;
    side = std::min(side, std::max(advance - 1, 1.0f));
  }
  const float baseline = std::floor(font.Ascent + 0.5f);
  const float centre_y = baseline + std::round(size * k_sign_below_baseline) - static_cast<float>(sign.side) / 2;
  ImFontGlyph glyph{};
  glyph.Codepoint = k_replacement_char;
  glyph.Visible = 1;
  glyph.AdvanceX = advance;
  glyph.X0 = std::round((advance - side) / 2);
  glyph.X1 = glyph.X0 + side;
  glyph.Y0 = std::round(centre_y - side / 2);
  glyph.Y1 = glyph.Y0 + side;
  glyph.U0 = uv0.x;
  glyph.V0 = uv0.y;
  glyph.U1 = uv1.x;
  glyph.V1 = uv1.y;
  return glyph;
}

// The first of `wanted` the family has, else none.
ImWchar first_present(const ImFont& font, std::initializer_list<ImWchar> wanted) {
  for (const ImWchar c : wanted) {
    if (font.FindGlyphNoFallback(c) != nullptr) return c;
  }
  return k_unset;
}

// Puts the given glyphs into the family (in place of any it has for the same character) and makes
// its look-ups again, with its fallback, ellipsis and dot characters chosen from the glyphs it now has.
void give(ImFont& font, const std::vector<ImFontGlyph>& glyphs, const std::optional<ImFontGlyph>& sign) {
  // The toolkit keeps the tab's glyph last and adds it again when the look-ups are made.
  if (!font.Glyphs.empty() && font.Glyphs.back().Codepoint == '\t') font.Glyphs.pop_back();
  std::vector<int> index(k_characters, -1);
  for (int i = 0; i < font.Glyphs.Size; ++i) {
    if (font.Glyphs[i].Codepoint < k_characters) index[font.Glyphs[i].Codepoint] = i;
  }
  for (const ImFontGlyph& glyph : glyphs) {
    int& at = index[glyph.Codepoint];
    if (at >= 0) {
      font.Glyphs[at] = glyph;
    } else {
      at = font.Glyphs.Size;
      font.Glyphs.push_back(glyph);
    }
  }
  ImWchar ellipsis = k_unset;
  for (int i = 0; i < font.ConfigDataCount && ellipsis == k_unset; ++i) ellipsis = font.ConfigData[i].EllipsisChar;
  font.FallbackChar = k_unset;
  font.EllipsisChar = ellipsis;
  font.DotChar = k_unset;
  font.BuildLookupTable();
  if (font.EllipsisChar == k_unset) font.EllipsisChar = first_present(font, {ImWchar(0x2026), ImWchar(0x0085)});
  if (font.DotChar == k_unset) font.DotChar = first_present(font, {ImWchar('.'), ImWchar(0xFF0E)});
  if (font.FindGlyphNoFallback(font.FallbackChar) == nullptr) {
    font.FallbackChar = first_present(font, {ImWchar(0xFFFD), ImWchar('?'), ImWchar(' ')});
    font.BuildLookupTable();
  }
  // The sign comes after the fallback is chosen: a character the family lacks still draws its
  // fallback, and U+FFFD draws the sign.
  if (!sign) return;
  if (!font.Glyphs.empty() && font.Glyphs.back().Codepoint == '\t') font.Glyphs.pop_back();
  if (const int at = index[sign->Codepoint]; at >= 0) {
    font.Glyphs[at] = *sign;
  } else {
    font.Glyphs.push_back(*sign);
  }
  font.BuildLookupTable();
}

bool build_program_atlas(ImFontAtlas* atlas) {
  ConfigCharacters characters(*atlas);
  std::vector<Loan> loans = plan_loans(*atlas, characters);
  for (Loan& loan : loans) atlas->ConfigData[loan.borrower].GlyphRanges = loan.asked.data();
  // The signs' rectangles are packed with the glyphs and taken out again once painted, so that a later
  // build adds them anew. The toolkit's own rectangles come first and stay.
  ImFontAtlasBuildInit(atlas);
  const int custom_rects = atlas->CustomRects.Size;
  const std::vector<SignRect> signs = plan_signs(*atlas);
  const bool built = ImFontAtlasGetBuilderForStbTruetype()->FontBuilder_Build(atlas);
  for (const Loan& loan : loans) atlas->ConfigData[loan.borrower].GlyphRanges = loan.ranges;
  if (!built) {
    atlas->CustomRects.resize(custom_rects);
    return false;
  }
  for (const SignRect& sign : signs) paint_sign(*atlas, atlas->CustomRects[sign.rect]);

  GivenGlyphs given;
  for (const Loan& loan : loans) lend(*atlas, loan, characters, given);
  for (ImFont* font : atlas->Fonts) {
    std::vector<ImFontGlyph>& glyphs = given[font];
    for (const auto& [first, last] : k_unseen_marks) {
      for (char32_t c = first; c <= last; ++c) {
        ImFontGlyph nothing{};
        nothing.Codepoint = static_cast<unsigned int>(c);
        glyphs.push_back(nothing);
      }
    }
    std::optional<ImFontGlyph> sign;
    const auto same_size = std::ranges::find_if(signs, [&](const SignRect& s) { return s.size == font->FontSize; });
    if (same_size != signs.end()) sign = sign_glyph(*atlas, *font, *same_size);
    give(*font, glyphs, sign);
  }
  atlas->CustomRects.resize(custom_rects);
  return true;
}

constexpr ImFontBuilderIO k_program_builder{build_program_atlas};

}  // namespace

void use_program_font_builder(ImFontAtlas& atlas) { atlas.FontBuilderIO = &k_program_builder; }

}  // namespace kavra::ui
