// The toolkit's font atlas as the program builds it: at every raster scale a screen and an interface
// size give, under the largest texture of a device, it stays within that texture and every family
// keeps its glyphs; the families that draw Lato share one copy of its glyphs, each drawing the same
// pixels as a copy of its own; the marks that only steer a text draw nothing in any family; and U+FFFD
// draws a sign of its own in every family.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/frame/ui_context_services.hpp"
#include "app/shell/ui_setup.hpp"
#include "ui/builtin_fonts.hpp"
#include "ui/font_atlas_builder.hpp"
#include "ui/font_characters.hpp"

namespace kavra::app::font_atlas_test {
namespace {

// The text families by name.
std::vector<std::pair<std::string, const ImFont*>> text_families(const UiFonts& fonts) {
  return {{"proportional", fonts.proportional}, {"body", fonts.body}, {"display", fonts.display}};
}

// Every character either built-in font maps, but the marks that only steer a text.
std::vector<ImWchar> builtin_characters() {
  std::vector<bool> mapped(0x10000, false);
  for (const ui::BuiltinFont& font : {ui::lato_font(), ui::oldenburg_font()}) {
    const auto characters = ui::font_characters(font.ttf);
    EXPECT_TRUE(characters.has_value()) << characters.error();
    if (!characters) continue;
    for (const char32_t c : *characters) mapped[c] = c >= 0x20 && !ui::is_unseen_mark(c);
  }
  std::vector<ImWchar> out;
  for (std::size_t c = 0; c < mapped.size(); ++c) {
    if (mapped[c]) out.push_back(static_cast<ImWchar>(c));
  }
  return out;
}

// The families' glyphs for the characters of the built-in fonts that some family lacks, by name;
// empty when every family has every one.
std::string missing_glyphs(const UiFonts& fonts) {
  std::string report;
  std::size_t missing = 0;
  for (const ImWchar c : builtin_characters()) {
    for (const auto& [name, font] : text_families(fonts)) {
      if (font->FindGlyphNoFallback(c) == nullptr && ++missing <= 10) {
        report += fmt::format("U+{:04X} in {}; ", static_cast<unsigned>(c), name);
      }
    }
  }
  if (missing > 10) report += fmt::format("and {} more", missing - 10);
  return report;
}

// One frame's start of the zoom: the platform back end gives the window's size and its own
// frame-buffer scale each frame, and the zoom applies to them.
bool apply_zoom(UiZoom& zoom, ImGuiIO& io) {
  io.DisplaySize = ImVec2(1280.0f, 720.0f);
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  return zoom.apply(io);
}

struct DeviceRow {
  int max_side;
  int raster_scale;
};

class FontAtlasOnDevice : public ::testing::TestWithParam<DeviceRow> {};

// The atlas as the frame rasterises it for the interface size of the row's scale, the device's
// largest texture told at the start.
TEST_P(FontAtlasOnDevice, stays_within_the_devices_largest_texture_and_keeps_every_familys_glyphs) {
  const DeviceRow row = GetParam();
  const SharedUiContext context = make_ui_context();
  ImGuiIO& io = ImGui::GetIO();
  UiZoom zoom;
  zoom.set_max_atlas_side(row.max_side);
  zoom.set_zoom_if_changed(static_cast<float>(row.raster_scale));
  // At scale 1 the atlas is built as the renderer first uploads it.
  EXPECT_EQ(apply_zoom(zoom, io), row.raster_scale != 1) << "the atlas is rasterised for the new scale";
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  ASSERT_NE(pixels, nullptr);
  EXPECT_LE(width, row.max_side);
  EXPECT_LE(height, row.max_side);
  // Text stays the same size on the screen, drawn back from the scale it was rasterised at, which
  // is only as much lower than asked as it must be.
  const float built = 1.0f / io.FontGlobalScale;
  EXPECT_LE(built, static_cast<float>(row.raster_scale));
  EXPECT_GT(built, 0.8f * static_cast<float>(row.raster_scale));
  EXPECT_FLOAT_EQ(io.Fonts->ConfigData[0].SizePixels, k_ui_font_size * built);
  EXPECT_EQ(missing_glyphs(context->fonts), "");
  // The next frames, at the same scale, ask for no new atlas, even where it was built lower.
  EXPECT_FALSE(apply_zoom(zoom, io));
}

INSTANTIATE_TEST_SUITE_P(Limits, FontAtlasOnDevice,
                         ::testing::Values(DeviceRow{4096, 1}, DeviceRow{4096, 2}, DeviceRow{4096, 3},
                                           DeviceRow{4096, 4}, DeviceRow{4096, 5}, DeviceRow{4096, 6},
                                           DeviceRow{8192, 1}, DeviceRow{8192, 2}, DeviceRow{8192, 3},
                                           DeviceRow{8192, 4}, DeviceRow{8192, 5}, DeviceRow{8192, 6}),
                         [](const ::testing::TestParamInfo<DeviceRow>& info) {
                           return fmt::format("max_{}_at_scale_{}", info.param.max_side, info.param.raster_scale);
                         });

// The atlas the toolkit's own builder makes of the same families, each rasterising its fonts itself.
class OwnCopies {
 public:
  explicit OwnCopies(const ImFontAtlas& program) {
    atlas_.Flags = program.Flags;
    for (const ImFontConfig& config : program.ConfigData) {
      ImFontConfig copy = config;
      copy.DstFont = nullptr;
      copy.FontDataOwnedByAtlas = false;
      ImFont* font = atlas_.AddFont(&copy);
      if (!config.MergeMode) fonts_.push_back(font);
    }
    atlas_.GetTexDataAsAlpha8(&pixels_, &width_, &height_);
  }
  const ImFont* font(std::size_t i) const { return fonts_[i]; }
  int area() const { return width_ * height_; }

  ImFontAtlas atlas_;
  std::vector<ImFont*> fonts_;
  unsigned char* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// A glyph's coverage in its atlas, one byte a texel of its rectangle.
std::vector<unsigned char> coverage(const ImFontGlyph& glyph, const unsigned char* pixels, int width, int height) {
  const int x0 = static_cast<int>(glyph.U0 * static_cast<float>(width) + 0.5f);
  const int x1 = static_cast<int>(glyph.U1 * static_cast<float>(width) + 0.5f);
  const int y0 = static_cast<int>(glyph.V0 * static_cast<float>(height) + 0.5f);
  const int y1 = static_cast<int>(glyph.V1 * static_cast<float>(height) + 0.5f);
  std::vector<unsigned char> out;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x)
      out.push_back(pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]);
  }
  return out;
}

// The toolkit's atlas rasterised at `raster_scale`: its pixels (one byte each), width and height.
struct AtlasPixels {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
};

AtlasPixels atlas_at_scale(ImGuiIO& io, int raster_scale) {
  UiZoom zoom;
  zoom.set_zoom_if_changed(static_cast<float>(raster_scale));
  apply_zoom(zoom, io);
  AtlasPixels atlas;
  io.Fonts->GetTexDataAsAlpha8(&atlas.pixels, &atlas.width, &atlas.height);
  return atlas;
}

class FontAtlasSharing : public ::testing::TestWithParam<int> {};

TEST_P(FontAtlasSharing, the_families_that_draw_lato_share_one_copy_each_drawing_what_its_own_would) {
  const SharedUiContext context = make_ui_context();
  ImGuiIO& io = ImGui::GetIO();
  const auto [pixels, width, height] = atlas_at_scale(io, GetParam());
  ASSERT_NE(pixels, nullptr);

  const OwnCopies own(*io.Fonts);
  // Three families draw Lato in full: one copy takes well under two thirds of three.
  EXPECT_LT(width * height, own.area() * 6 / 10)
      << width << " x " << height << " against " << own.width_ << " x " << own.height_;

  const UiFonts& fonts = context->fonts;
  const std::pair<const char*, const ImFont*> families[] = {
      {"proportional", fonts.proportional}, {"display", fonts.display}, {"body", fonts.body}};
  std::size_t differing = 0;
  for (std::size_t f = 0; f < std::size(families); ++f) {
    const auto& [name, font] = families[f];
    const ImFont* reference = own.font(f);
    ASSERT_EQ(reference->ConfigData->Name, std::string_view(font->ConfigData->Name));
    EXPECT_EQ(font->Ascent, reference->Ascent) << name;
    EXPECT_EQ(font->FallbackChar, reference->FallbackChar) << name;
    EXPECT_EQ(font->EllipsisChar, reference->EllipsisChar) << name;
    for (const ImFontGlyph& expected : reference->Glyphs) {
      const auto c = static_cast<ImWchar>(expected.Codepoint);
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(c);
      const bool same =
          glyph != nullptr && glyph->AdvanceX == expected.AdvanceX && glyph->X0 == expected.X0 &&
          glyph->X1 == expected.X1 && glyph->Y0 == expected.Y0 && glyph->Y1 == expected.Y1 &&
          glyph->Visible == expected.Visible &&
          coverage(*glyph, pixels, width, height) == coverage(expected, own.pixels_, own.width_, own.height_);
      if (!same && ++differing <= 10) {
        ADD_FAILURE() << fmt::format("U+{:04X} of the {} family is not drawn as its own copy would be",
                                     static_cast<unsigned>(c), name);
      }
    }
  }
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(RasterScales, FontAtlasSharing, ::testing::Values(1, 2));

// The marks that only steer a text take no width and draw nothing in any family, the toolkit's own
// monospace font too, where Lato drew pictures of them and the others their fallback mark.
TEST(FontAtlasMarks, the_marks_that_steer_a_text_draw_nothing_and_take_no_width_in_every_family) {
  const SharedUiContext context = make_ui_context();
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  const UiFonts& fonts = context->fonts;
  for (const ImFont* font : {fonts.proportional, fonts.body, fonts.display, fonts.monospace}) {
    for (const auto& [first, last] : ui::k_unseen_marks) {
      for (char32_t c = first; c <= last; ++c) {
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << fmt::format("U+{:04X} in {}", static_cast<unsigned>(c), font->GetDebugName());
        EXPECT_EQ(glyph->AdvanceX, 0.0f) << fmt::format("U+{:04X}", static_cast<unsigned>(c));
        EXPECT_FALSE(glyph->Visible) << fmt::format("U+{:04X}", static_cast<unsigned>(c));
      }
    }
    // A letter still draws, and a character no font has still draws the fallback mark.
    EXPECT_GT(font->FindGlyph('a')->AdvanceX, 0.0f);
    EXPECT_EQ(font->FindGlyph(0x0540), font->FindGlyph('?')) << font->GetDebugName();
  }
}

// U+FFFD, which stands for a NUL or a byte that starts no character, draws a sign of its own in every
// family at every raster scale, not the fallback "?" that the fonts' lack of it would leave: a
// diamond, with more ink than the "?", at another place of the atlas. A character no
// family has still draws the fallback, and building again adds nothing to the atlas's own rectangles.
class FontAtlasSign : public ::testing::TestWithParam<int> {};

TEST_P(FontAtlasSign, the_replacement_character_draws_a_sign_of_its_own_in_every_family) {
  const SharedUiContext context = make_ui_context();
  ImGuiIO& io = ImGui::GetIO();
  const auto [pixels, width, height] = atlas_at_scale(io, GetParam());
  ASSERT_NE(pixels, nullptr);
  const auto ink = [&](const ImFontGlyph& glyph) {
    int sum = 0;
    for (const unsigned char alpha : coverage(glyph, pixels, width, height)) sum += alpha;
    return sum;
  };
  const UiFonts& fonts = context->fonts;
  for (const ImFont* font : {fonts.proportional, fonts.body, fonts.display, fonts.monospace}) {
    SCOPED_TRACE(font->GetDebugName());
    const ImFontGlyph* sign = font->FindGlyphNoFallback(0xFFFD);
    ASSERT_NE(sign, nullptr);
    const ImFontGlyph* question = font->FindGlyphNoFallback('?');
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(sign->Visible);
    EXPECT_GT(sign->AdvanceX, 0.0f);
    EXPECT_GT(sign->X1 - sign->X0, 0.0f);
    EXPECT_TRUE(sign->U0 != question->U0 || sign->V0 != question->V0) << "the sign is not the \"?\"";
    EXPECT_GT(ink(*sign), ink(*question)) << "the sign's diamond has more ink than a \"?\"";
    EXPECT_EQ(font->FindGlyph(0x0540), question) << "a character no family has draws the fallback";
  }
  const int rects = io.Fonts->CustomRects.Size;
  io.Fonts->ClearTexData();
  ASSERT_TRUE(io.Fonts->Build());
  EXPECT_EQ(io.Fonts->CustomRects.Size, rects);
  EXPECT_NE(fonts.proportional->FindGlyphNoFallback(0xFFFD), nullptr);
}

INSTANTIATE_TEST_SUITE_P(RasterScales, FontAtlasSign, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace kavra::app::font_atlas_test
