// An NPC window drawn by the program's toolkit renderer, read back from the GPU: an offer's
// picture in its cell, and the dimming under a pending trade's confirmation.
#include "app/windows/npc_shop_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/toolkit_gl.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app::windows {
namespace {

constexpr std::uint32_t kNpcShopWidth = 800;
constexpr std::uint32_t kNpcShopHeight = 600;

class NpcShopRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class NpcShopWindowGl : public test::ToolkitGlTest {
 protected:
  std::vector<std::uint8_t> draw(std::vector<NpcWindow>& windows, NpcShopRects& rects) {
    std::vector<NpcLine> queue;
    for (int frame = 0; frame < 3; ++frame) {
      ui::set_item_rect_sink(&rects);
      ImGui::NewFrame();
      NpcShopContext context{net.client(), {plain, patterns}, false, queue};
      show_npc_shop_windows(windows, context);
      ImGui::Render();
      ui::set_item_rect_sink(nullptr);
    }
    return render_frame(gpu::Color{1.0, 1.0, 1.0, 1.0});
  }

  test::RecordingNetClient net;
  ui::ItemSpriteIndex plain;
  ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();
};

TEST_F(NpcShopWindowGl, AnOffersPictureFillsItsCellAndAPendingTradeDimsTheScreen) {
  ASSERT_NO_FATAL_FAILURE(start(kNpcShopWidth, kNpcShopHeight));
  plain[3274] = solid_picture({230, 0, 0, 255});
  std::vector<NpcWindow> windows;
  open_npc_window(windows, "Ferrin");
  apply_npc_shop_opened(windows, "Ferrin", {{"axe", 20, 10, 3274, 0}}, 100);
  NpcShopRects rects;
  std::vector<std::uint8_t> frame = draw(windows, rects);
  ASSERT_TRUE(rects.boxes.contains("axe"));
  const auto& [name_min, name_max] = rects.boxes.at("axe");
  // The icon cell sits left of the name, in the same row.
  const int icon_x = static_cast<int>(name_min.x) - 25;
  const int icon_y = static_cast<int>((name_min.y + name_max.y) / 2);
  EXPECT_EQ(pixel(frame, icon_x, icon_y), (std::array<int, 3>{230, 0, 0}));
  EXPECT_EQ(pixel(frame, 2, 2), (std::array<int, 3>{255, 255, 255}));

  windows[0].shop->pending = PendingShopTrade{"axe", 20, 3274, 1, ShopMode::Buy, 0};
  frame = draw(windows, rects);
  // Black at alpha 140 over the white screen.
  const std::array<int, 3> dimmed = pixel(frame, 2, 2);
  for (const int channel : dimmed) EXPECT_NEAR(channel, 255 - 140, 2);
}

}  // namespace
}  // namespace kavra::app::windows
