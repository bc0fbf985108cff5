// The forge window with an item in its Refine slot, drawn by the program's toolkit renderer and
// read back from the GPU.
#include "app/commerce/forge_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <optional>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kWidth = 800;
constexpr std::uint32_t kHeight = 600;

class ForgeWindowGl : public test::ToolkitGlTest {};

TEST_F(ForgeWindowGl, AFilledRefineSlotShowsItsItemInsideThePanel) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight));
  // The placed item's picture: opaque red.
  const ui::IconTexture red = solid_picture({230, 0, 0, 255});
  const ItemIconLookup icons = [&](std::uint16_t item_id) {
    return item_id == 3000 ? std::optional<ui::IconTexture>(red) : std::nullopt;
  };
  ForgeState state = new_forge_state();
  ForgeInventory inventory{};
  inventory[0] = net::SlotItem{3000, std::nullopt, 3, false, false};
  collect_forge_items(state, inventory, {});
  add_forge_item(state, net::ItemLocation::inventory(0), 3000);
  ASSERT_EQ(state.slots[0].state, ForgeSlotState::Found);
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    show_forge_window(state, icons, ImGui::GetTime());
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto pixel = [&](int x, int y) { return ToolkitGlTest::pixel(pixels, x, y); };

  // The window is centred: (20, 20) to (780, 580). Under the title bar (38) and the tab strip
  // (36) the one-line description (12 + 14 above it), then the panel 12 below it, from y = 132,
  // and the 76-point slot 32 below the panel's top, centred at x = 400: (362, 164) to (438, 240),
  // its picture 64 points square in the middle.
  EXPECT_EQ(pixel(400, 202), (std::array<int, 3>{230, 0, 0}));         // the item's picture
  EXPECT_EQ(pixel(400, 165), (std::array<int, 3>{0x16, 0x16, 0x16}));  // the slot's fill above the swatch
  EXPECT_EQ(pixel(300, 202), (std::array<int, 3>{0x20, 0x20, 0x20}));  // the panel beside the slot
  EXPECT_EQ(pixel(30, 300), (std::array<int, 3>{0x1c, 0x1c, 0x1c}));   // the window left of the content
  EXPECT_NE(pixel(366, 202), (std::array<int, 3>{0x16, 0x16, 0x16}));  // the tier's swatch around it
}

}  // namespace
}  // namespace kavra::app
