// The cyclopedia's Bestiary tab drawn by the program's toolkit renderer and read back from the GPU:
// the left pane's completion bar and a card's progress bar in their colours.
#include "app/cyclopedia/cyclopedia_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app {
namespace {

// The window (980 × 660) is centred: its body runs from (10, 20) to (990, 680).
constexpr std::uint32_t kWidth = 1000;
constexpr std::uint32_t kHeight = 700;
constexpr int kLeft = 10;
constexpr int kBottom = 680;

using Rgb = std::array<int, 3>;
constexpr Rgb kGold{0xd9, 0xb2, 0x4a};
constexpr Rgb kGreen{0x6a, 0x9a, 0x5f};
constexpr Rgb kWell{0x16, 0x16, 0x16};

class CyclopediaWindowGl : public test::ToolkitGlTest {
 protected:
  std::vector<std::uint8_t> draw(CyclopediaState& state) {
    const CyclopediaPictures pictures = no_cyclopedia_pictures();
    for (int frame = 0; frame < 2; ++frame) {
      ImGui::NewFrame();
      draw_cyclopedia_window(state, pictures, CyclopediaClock::now());
      ImGui::Render();
    }
    return render_frame();
  }
};

net::BestiaryEntry entry(std::string name, std::uint32_t kills) {
  net::BestiaryEntry e;
  e.name = std::move(name);
  e.kills = kills;
  e.kills_to_complete = 10;
  return e;
}

TEST_F(CyclopediaWindowGl, TheCompletionBarIsGoldWhenEveryEntryIsComplete) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight));
  CyclopediaState state;
  state.open = true;
  state.bestiary = {entry("Rat", 10), entry("Wolf", 12)};
  const std::vector<std::uint8_t> pixels = draw(state);
  // The bar spans x0 + 14 .. x0 + 158 over bottom − 24 .. bottom − 16; its fill covers it all.
  const Rgb bar = pixel(pixels, kLeft + 86, kBottom - 20);
  EXPECT_EQ(bar, kGold);
  EXPECT_GT(bar[0], bar[2]);  // red above blue: the colour is read with red in its lowest byte
  EXPECT_EQ(pixel(pixels, kLeft + 150, kBottom - 20), kGold);
}

TEST_F(CyclopediaWindowGl, TheCompletionBarIsGreenAndPartWhileEntriesAreOpen) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight));
  CyclopediaState state;
  state.open = true;
  state.bestiary = {entry("Rat", 10), entry("Wolf", 2)};
  const std::vector<std::uint8_t> pixels = draw(state);
  // Half of 144 points is filled.
  EXPECT_EQ(pixel(pixels, kLeft + 40, kBottom - 20), kGreen);
  EXPECT_EQ(pixel(pixels, kLeft + 130, kBottom - 20), kWell);
}

TEST_F(CyclopediaWindowGl, TheWindowCastsAShadowBelowItsBottomEdge) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight + 60));
  CyclopediaState state;
  state.open = true;
  const CyclopediaPictures pictures = no_cyclopedia_pictures();
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    draw_cyclopedia_window(state, pictures, CyclopediaClock::now());
    ImGui::Render();
  }
  // On a light grey the window (now from (10, 50) to (990, 710)) darkens what lies just under its
  // bottom edge; the shadow (offset 8 down, 24 of blur) has faded out 40 points below it.
  const std::vector<std::uint8_t> pixels = render_frame(gpu::Color{0.8, 0.8, 0.8, 1.0});
  const int grey = pixel(pixels, 500, kHeight + 55)[0];
  EXPECT_NEAR(grey, 204, 1);
  EXPECT_LT(pixel(pixels, 500, 714)[0], grey - 40);
  EXPECT_LT(pixel(pixels, 500, 722)[0], grey - 10);
  EXPECT_NEAR(pixel(pixels, 500, 735)[0], grey, 2);
  // Beside the window the blur's outer half reaches out.
  EXPECT_LT(pixel(pixels, 8, 400)[0], grey - 20);
}

}  // namespace
}  // namespace kavra::app
