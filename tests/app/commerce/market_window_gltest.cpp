// The market's Buy tab drawn by the program's toolkit renderer from a fixed state, read back from
// the GPU.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <map>
#include <string>

#include "app/commerce/market_window.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/support/toolkit_gl.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

namespace fx = market_fixture;

constexpr std::uint32_t kMarketWidth = 1000;
constexpr std::uint32_t kMarketHeight = 700;

class Rects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class MarketWindowGl : public test::ToolkitGlTest {};

TEST_F(MarketWindowGl, BuyTabShowsItsPanesTheSelectedRowAndTheItemPicture) {
  ASSERT_NO_FATAL_FAILURE(start(kMarketWidth, kMarketHeight));
  ui::ItemSpriteIndex sprites;
  sprites[3264] = solid_picture({230, 0, 0, 255});

  MarketState state = new_market_state(fx::data(1000));
  apply_market_offers(state, {fx::item_offer(1, "Rope", 3, 10), fx::coin_offer(2, 50, 4)});
  state.selected_offer = 1;
  Rects rects;
  for (int frame = 0; frame < 2; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    const std::vector<MarketAction> actions = show_market_window(state, item_sprite_lookup(sprites), 1.0);
    EXPECT_TRUE(actions.empty());
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto pixel = [&](float x, float y) {
    return ToolkitGlTest::pixel(pixels, static_cast<int>(x), static_cast<int>(y));
  };

  // The window sits centred: its 980 × 660 area starts 10 and 20 points in.
  ASSERT_TRUE(rects.boxes.contains("offer 1"));
  ASSERT_TRUE(rects.boxes.contains("offer 2"));
  const auto [row_min, row_max] = rects.boxes["offer 1"];
  const float row_y = (row_min.y + row_max.y) / 2;
  EXPECT_FLOAT_EQ(row_min.x, 10 + 172);
  // The selected row's fill 0xff33301f beside the icon, and the item's picture on its icon tile.
  EXPECT_EQ(pixel(row_min.x + 4, row_y), (std::array<int, 3>{0x33, 0x30, 0x1f}));
  EXPECT_EQ(pixel(row_min.x + 28, row_y), (std::array<int, 3>{230, 0, 0}));
  // The categories pane below its rows and the details pane under its content: 0xff202020.
  EXPECT_EQ(pixel(10 + 80, 20 + 640), (std::array<int, 3>{0x20, 0x20, 0x20}));
  EXPECT_EQ(pixel(10 + 980 - 100, 20 + 640), (std::array<int, 3>{0x20, 0x20, 0x20}));
  // The unselected coin offer's row keeps the window's fill 0xff1c1c1c.
  const auto [coin_min, coin_max] = rects.boxes["offer 2"];
  EXPECT_EQ(pixel(coin_min.x + 4, (coin_min.y + coin_max.y) / 2), (std::array<int, 3>{0x1c, 0x1c, 0x1c}));

  // The buy confirmation's backdrop dims the window behind it, the categories pane included.
  open_buy_confirmation(state, 1);
  for (int frame = 0; frame < 30; ++frame) {
    ImGui::NewFrame();
    show_market_window(state, item_sprite_lookup(sprites), 1.0);
    ImGui::Render();
  }
  ASSERT_TRUE(state.confirm_offer);
  const std::vector<std::uint8_t> dimmed = render_frame();
  const std::size_t i = (static_cast<std::size_t>(20 + 640) * kMarketWidth + 10 + 80) * 4;
  // 0x20 under black at 0x8c: about 45 % of it.
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_GE(dimmed.at(i + channel), 12);
    EXPECT_LE(dimmed.at(i + channel), 16);
  }
}

}  // namespace
}  // namespace kavra::app
