// The lootbox window at the end of its roll, drawn by the program's toolkit renderer and read back
// from the GPU.
#include "app/commerce/lootbox_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <optional>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kLootboxWidth = 800;
constexpr std::uint32_t kLootboxHeight = 400;

class LootboxWindowGl : public test::ToolkitGlTest {};

TEST_F(LootboxWindowGl, TheRollEndsWithTheWonCardItsOffsetLeftOfTheMarker) {
  ASSERT_NO_FATAL_FAILURE(start(kLootboxWidth, kLootboxHeight));
  // The prize's picture: opaque red.
  const ui::IconTexture red = solid_picture({230, 0, 0, 255});
  const ItemIconLookup icons = [&](std::uint16_t item_id) {
    return item_id == 2400 ? std::optional<ui::IconTexture>(red) : std::nullopt;
  };

  LootboxOpening opening = start_lootbox_opening(
      net::LootboxRoll{.title = "Gilded box",
                       .reel = {{3031, 0, "Gold coin"}, {2400, 0, "Magic sword"}, {3043, 0, "Crystal coin"}},
                       .prize = 1,
                       .text = ""},
      std::chrono::system_clock::time_point{});
  opening.reel_offset = 40.0f;
  opening.skipped = true;
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    EXPECT_TRUE(show_lootbox_window(opening, icons));
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto pixel = [&](int x, int y) { return ToolkitGlTest::pixel(pixels, x, y); };
  constexpr std::array<int, 3> kGold{0xd9, 0xb2, 0x4a};

  // The window is centred: (20, 35) to (780, 365); the reel from (40, 97) to (760, 209), its
  // marker at x = 400. The won card stops centred 40 points left of it, at x = 360.
  EXPECT_EQ(pixel(400, 120), kGold);                                   // the marker line
  EXPECT_EQ(pixel(360, 149), (std::array<int, 3>{230, 0, 0}));         // the prize's picture
  EXPECT_EQ(pixel(394, 149), (std::array<int, 3>{0x23, 0x23, 0x23}));  // the card beside it
  EXPECT_EQ(pixel(403, 153), kGold);                                   // the won card's border
  EXPECT_EQ(pixel(316, 153), kGold);
  EXPECT_EQ(pixel(262, 149), (std::array<int, 3>{0x23, 0x23, 0x23}));  // the card before it
  EXPECT_EQ(pixel(262, 200), (std::array<int, 3>{0x16, 0x16, 0x16}));  // the reel below the cards
}

TEST_F(LootboxWindowGl, ACardsRaritySwatchHasItsOutlineInTheFullColour) {
  ASSERT_NO_FATAL_FAILURE(start(kLootboxWidth, kLootboxHeight));
  // Tier 2 is blue (0.30, 0.56, 0.95); no picture, so the swatch shows whole.
  LootboxOpening opening = start_lootbox_opening(
      net::LootboxRoll{
          .title = "Gilded box", .reel = {{3031, 0, "Gold coin"}, {2400, 2, "Magic sword"}}, .prize = 1, .text = ""},
      std::chrono::system_clock::time_point{});
  opening.reel_offset = 0.0f;
  opening.skipped = true;
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    EXPECT_TRUE(show_lootbox_window(opening, ItemIconLookup{}));
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  // The won card is centred under the marker at x = 400; its swatch is the 72-point square centred
  // 4 points above the card's centre: (364, 113) to (436, 185). Its 1.5-point outline lies inside
  // that edge in the full colour; within it the faint fill over the card.
  const std::array<int, 3> edge = pixel(pixels, 364, 149);
  EXPECT_GT(edge[2], 180) << edge[0] << "," << edge[1] << "," << edge[2];
  EXPECT_GT(edge[2] - edge[0], 100);
  const std::array<int, 3> inside = pixel(pixels, 380, 149);
  EXPECT_LT(inside[2], 90) << inside[0] << "," << inside[1] << "," << inside[2];
  // (Beside the marker line at x = 400.)
  const std::array<int, 3> bottom_edge = pixel(pixels, 390, 184);
  EXPECT_GT(bottom_edge[2], 180);
}

}  // namespace
}  // namespace kavra::app
