// The market's Buy tab drawn by the program's toolkit renderer from a fixed state, read back from
// the GPU.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

TEST_F(MarketWindowGl, TheNoticeLiesAboveTheRowsOfAFullList) {
  ASSERT_NO_FATAL_FAILURE(start(kMarketWidth, kMarketHeight));
  MarketState state = new_market_state(fx::data(1000));
  std::vector<net::MarketOffer> offers;
  for (std::uint32_t id = 1; id <= 14; ++id) offers.push_back(fx::item_offer(id, "Rope " + std::to_string(id), 3, 10));
  apply_market_offers(state, offers);
  const std::string text = "Bought! The items wait in your depot.";
  state.status = MarketNotice{text};
  Rects rects;
  const auto draw = [&] {
    rects.boxes.clear();
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    show_market_window(state, nullptr, 1.0);
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  };
  draw();
  ASSERT_TRUE(rects.boxes.contains(text));
  const auto [text_min, text_max] = rects.boxes[text];
  const float y = (text_min.y + text_max.y) / 2;
  // The selected row (the one under the notice) paints a fill of its own over its whole width.
  for (const auto& [label, box] : rects.boxes) {
    if (label.starts_with("offer ") && box.first.y <= y && y <= box.second.y) {
      state.selected_offer = static_cast<std::uint32_t>(std::stoul(label.substr(6)));
    }
  }
  ASSERT_TRUE(state.selected_offer) << "a row lies under the notice";
  draw();
  draw();
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto pixel = [&](float px, float py) {
    return ToolkitGlTest::pixel(pixels, static_cast<int>(px), static_cast<int>(py));
  };
  // The notice's fill 0xff2d3a28 between its border and its text, on both sides; the selected
  // row's fill 0xff33301f beside it.
  EXPECT_EQ(pixel(text_min.x - 8, y), (std::array<int, 3>{0x2d, 0x3a, 0x28}));
  EXPECT_EQ(pixel(text_max.x + 8, y), (std::array<int, 3>{0x2d, 0x3a, 0x28}));
  EXPECT_EQ(pixel(text_min.x - 40, y), (std::array<int, 3>{0x33, 0x30, 0x1f}));
  // Its text is white over the row: bright pixels along the text's box.
  int bright = 0;
  for (float ty = text_min.y; ty < text_max.y; ty += 1.0f) {
    for (float x = text_min.x; x < text_max.x; x += 1.0f) {
      const std::array<int, 3> p = pixel(x, ty);
      bright += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
    }
  }
  EXPECT_GT(bright, 20);
}

TEST_F(MarketWindowGl, TheBuyConfirmationHasRoundedCorners) {
  ASSERT_NO_FATAL_FAILURE(start(kMarketWidth, kMarketHeight));
  MarketState state = new_market_state(fx::data(1000));
  apply_market_offers(state, {fx::item_offer(1, "Rope", 3, 10)});
  open_buy_confirmation(state, 1);
  for (int frame = 0; frame < 30; ++frame) {
    ImGui::NewFrame();
    show_market_window(state, nullptr, 1.0);
    ImGui::Render();
  }
  ASSERT_TRUE(state.confirm_offer);
  const ImGuiWindow* dialog = ImGui::FindWindowByName("###market_confirm");
  ASSERT_NE(dialog, nullptr);
  const std::vector<std::uint8_t> pixels = render_frame();
  const int x0 = static_cast<int>(dialog->Pos.x);
  const int y0 = static_cast<int>(dialog->Pos.y);
  const int x1 = static_cast<int>(dialog->Pos.x + dialog->Size.x) - 1;
  const int y1 = static_cast<int>(dialog->Pos.y + dialog->Size.y) - 1;
  const std::array<int, 3> fill{0x24, 0x24, 0x24};
  const std::array<int, 3> border{0x5a, 0x5a, 0x5a};
  // Inside, 9 points from a corner: the fill; the middle of the top edge: the border.
  EXPECT_EQ(pixel(pixels, x0 + 9, y0 + 9), fill);
  EXPECT_EQ(pixel(pixels, (x0 + x1) / 2, y0), border);
  // The corners' own pixels, a radius of 8 away from the rounding's centre, show what lies behind.
  for (const auto& [x, y] :
       {std::pair{x0 + 1, y0 + 1}, std::pair{x1 - 1, y0 + 1}, std::pair{x0 + 1, y1 - 1}, std::pair{x1 - 1, y1 - 1}}) {
    EXPECT_NE(pixel(pixels, x, y), fill) << x << ", " << y;
    EXPECT_NE(pixel(pixels, x, y), border) << x << ", " << y;
  }
}

}  // namespace
}  // namespace kavra::app
