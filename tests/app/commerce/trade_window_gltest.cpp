// The trade window drawn by the program's toolkit renderer from a fixed state, read back from
// the GPU.
#include "app/commerce/trade_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <string>

#include "tests/support/toolkit_gl.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kTradeWidth = 480;
constexpr std::uint32_t kTradeHeight = 320;

class TradeRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    centres[std::string(label)] = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  }
  std::map<std::string, ImVec2> centres;
};

class TradeWindowGl : public test::ToolkitGlTest {};

TEST_F(TradeWindowGl, SlotsShowTheirFillAndTheOfferedItemsPicture) {
  ASSERT_NO_FATAL_FAILURE(start(kTradeWidth, kTradeHeight));
  ui::ItemSpriteIndex plain;
  plain[3264] = solid_picture({230, 0, 0, 255});
  const ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();

  TradeState state;
  set_trade_offer(state, TradeSide::Own, "Arel", {net::SlotItem{3264, std::nullopt, 0}});
  TradeRects rects;
  // The first frame of a window that sizes itself to its contents is not shown.
  for (int frame = 0; frame < 2; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    show_trade_window(state, hud::ItemPictures{plain, patterns});
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> frame = render_frame();
  const auto pixel = [&](ImVec2 at) {
    return ToolkitGlTest::pixel(frame, static_cast<int>(at.x), static_cast<int>(at.y));
  };

  // The window opens with its top-left corner at the screen's centre.
  ASSERT_TRUE(rects.centres.contains("slot 1.4"));
  EXPECT_GT(rects.centres["slot 0.0"].x, kTradeWidth / 2.0f);
  EXPECT_GT(rects.centres["slot 0.0"].y, kTradeHeight / 2.0f);
  // An empty slot's fill, 0xff282828, and the offered item's picture over its slot.
  EXPECT_EQ(pixel(rects.centres["slot 1.4"]), (std::array<int, 3>{40, 40, 40}));
  EXPECT_EQ(pixel(rects.centres["slot 0.8"]), (std::array<int, 3>{40, 40, 40}));
  EXPECT_EQ(pixel(rects.centres["slot 0.0"]), (std::array<int, 3>{230, 0, 0}));
}

}  // namespace
}  // namespace kavra::app
