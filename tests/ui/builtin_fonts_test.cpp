/*
 * Checks that the embedded Oldenburg and Lato fonts load into ImGui and carry their names and
 * licences. The fixture gives each test its own ImGui context, so fonts added in one test do not
 * reach the next. The glyph tests add fonts to that context's atlas and must build it before they
 * look up a letter. The other two read the fonts' own data and compare the licence texts with the
 * files in the build folder.
 */
#include "ui/builtin_fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kavra::ui {
namespace {

class BuiltinFonts : public testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    // With no file name ImGui keeps no settings file on disk.
    ImGui::GetIO().IniFilename = nullptr;
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  // The atlas only reads the embedded bytes; it must never free them.
  static ImFont* add(const BuiltinFont& font, float size) {
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    // The default ranges cover U+0020 to U+00FF, so the accented letters looked up below are baked
    // too.
    return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(font.ttf.data()), int(font.ttf.size()),
                                                      size, &config, ImGui::GetIO().Fonts->GetGlyphRangesDefault());
  }

  ImGuiContext* context_ = nullptr;
};

TEST_F(BuiltinFonts, both_fonts_load_into_one_imgui_atlas) {
  ImFont* oldenburg = add(oldenburg_font(), 16);
  ImFont* lato = add(lato_font(), 14);
  ASSERT_NE(oldenburg, nullptr);
  ASSERT_NE(lato, nullptr);
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  EXPECT_TRUE(oldenburg->IsLoaded());
  EXPECT_TRUE(lato->IsLoaded());
  for (ImWchar c : {ImWchar('A'), ImWchar('z'), ImWchar('0')}) {
    // FindGlyph would return the fallback glyph for a missing letter and hide the gap.
    EXPECT_NE(oldenburg->FindGlyphNoFallback(c), nullptr) << "Oldenburg U+" << std::hex << c;
    EXPECT_NE(lato->FindGlyphNoFallback(c), nullptr) << "Lato U+" << std::hex << c;
  }
}

TEST_F(BuiltinFonts, oldenburg_draws_latin_letters_with_accents) {
  ImFont* oldenburg = add(oldenburg_font(), 16);
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  // ç ã é ñ and their capitals
  for (ImWchar c : {0x00E7, 0x00E3, 0x00E9, 0x00F1, 0x00C7, 0x00C3, 0x00C9, 0x00D1}) {
    const ImFontGlyph* glyph = oldenburg->FindGlyphNoFallback(c);
    ASSERT_NE(glyph, nullptr) << "U+" << std::hex << c;
    EXPECT_TRUE(glyph->Visible) << "U+" << std::hex << c;
    EXPECT_GT(glyph->X1 - glyph->X0, 0.0f);
  }
}

TEST_F(BuiltinFonts, carry_their_names_and_open_font_licence_texts) {
  EXPECT_EQ(oldenburg_font().name, "Oldenburg");
  EXPECT_EQ(lato_font().name, "Lato");
  for (const BuiltinFont& f : {oldenburg_font(), lato_font()}) {
    EXPECT_NE(f.licence.find("Open Font License"), std::string_view::npos) << f.name;
    // sfnt version 1.0 (TrueType outlines) or "OTTO"
    ASSERT_GE(f.ttf.size(), 12u);
    // Read big-endian, the shifted bytes widened first so that a shift by 24 stays unsigned: 4F 54
    // 54 4F gives 0x4F54544F.
    std::uint32_t version =
        std::uint32_t(f.ttf[0]) << 24 | std::uint32_t(f.ttf[1]) << 16 | std::uint32_t(f.ttf[2]) << 8 | f.ttf[3];
    EXPECT_TRUE(version == 0x00010000 || version == 0x4F54544F) << f.name;
  }
}

TEST_F(BuiltinFonts, licence_texts_ship_beside_the_executable) {
  const auto app_dir = std::filesystem::path(KAVRA_BINARY_DIR) / "app";
  for (auto [file, font] :
       {std::pair{"LICENSE-Oldenburg.txt", oldenburg_font()}, std::pair{"LICENSE-Lato.txt", lato_font()}}) {
    std::ifstream in(app_dir / file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    // The extra brackets keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, font.licence) << file;
  }
}

}  // namespace
}  // namespace kavra::ui
