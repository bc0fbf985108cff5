// Drags at a low frame rate, through whole frames of the program at 1280 × 720: the pointer's last
// moves and its release are read together before one frame, as when a frame runs long. A window
// dragged by its title bar still moves the whole way, and an item dragged out of the backpack
// still drops on the tile the pointer was let go over.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

constexpr std::uint16_t k_backpack_item = 101;

class DragsAtALowFrameRate : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    driver().click("Battle");
    net::OpenContainer backpack;
    backpack.index = 0;
    backpack.container_item_id = 100;
    backpack.name = "Backpack";
    backpack.capacity = 20;
    backpack.items = {net::SlotItem{.item_id = k_backpack_item, .count = {}}};
    session_->events.send(net::ev::ContainersChanged{{backpack}});
    driver().frame(3);
    sent();
  }

  // A press at `from` in a frame of its own, then the pointer's moves to `to` in steps of 25 pixels:
  // the first `steps_alone` steps each with a frame of its own, the others and the release at `to`
  // read together before one frame, as the window reports them.
  void drag_ending_within_one_frame(ImVec2 from, ImVec2 to, int steps_alone) {
    driver().move_pointer(from.x, from.y);
    driver().frame();
    driver().pointer_down();
    driver().frame();
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 25.0f)));
    for (int n = 1; n <= steps; ++n) {
      const float t = static_cast<float>(n) / static_cast<float>(steps);
      const ImVec2 at(std::round(from.x + (to.x - from.x) * t), std::round(from.y + (to.y - from.y) * t));
      if (n <= steps_alone) {
        driver().move_pointer(at.x, at.y);
        driver().frame();
        continue;
      }
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = static_cast<Sint32>(at.x);
      motion.motion.y = static_cast<Sint32>(at.y);
      feed_ui_input(app(), motion);
    }
    driver().move_pointer(to.x, to.y);
    driver().pointer_up();
    driver().frame(3);
  }

  // A point on the window's title bar, left of its buttons.
  std::optional<ImVec2> title_point(ImGuiID id) {
    const ImGuiWindow* window = shown_window(id);
    if (window == nullptr) return std::nullopt;
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label == "custom_title_bar" && window->Rect().Contains(ImRect(widget.min, widget.max))) {
        return ImVec2(widget.min.x + 40.0f, widget.centre().y);
      }
    }
    return std::nullopt;
  }

  // The centre of a tile of the player's floor on the screen, as the last frame drew the world.
  ImVec2 tile_centre(std::int32_t x, std::int32_t y) { return testing::tile_centre(app(), x, y); }

  // The item moves sent since the last call.
  std::vector<net::cmd::MoveThing> sent() {
    std::vector<net::cmd::MoveThing> moves;
    while (auto command = session_->commands.try_recv()) {
      if (const auto* move = std::get_if<net::cmd::MoveThing>(&*command)) moves.push_back(*move);
    }
    return moves;
  }
};

TEST_F(DragsAtALowFrameRate, a_window_dragged_by_its_title_moves_the_whole_way) {
  struct Case {
    const char* name;
    ImGuiID id;
    ImVec2 by;
    // Steps of the drag with a frame of their own; the others come with the release.
    int steps_alone;
  };
  for (const Case& c :
       {Case{"backpack", container_window_id(0), ImVec2(250.0f, 0.0f), 1},
        Case{"Battle list", ui::window_id(ui::kBattleListWindow), ImVec2(-200.0f, 50.0f), 1},
        Case{"backpack, every move with the release", container_window_id(0), ImVec2(-150.0f, 75.0f), 0},
        Case{"Battle list, every move with the release", ui::window_id(ui::kBattleListWindow), ImVec2(100.0f, -100.0f),
             0}}) {
    SCOPED_TRACE(c.name);
    const ImGuiWindow* window = shown_window(c.id);
    ASSERT_NE(window, nullptr) << "not shown";
    const ImVec2 before = window->Pos;
    const std::optional<ImVec2> grab = title_point(c.id);
    ASSERT_TRUE(grab.has_value()) << "no title bar";
    drag_ending_within_one_frame(*grab, ImVec2(grab->x + c.by.x, grab->y + c.by.y), c.steps_alone);
    ASSERT_EQ(shown_window(c.id), window);
    EXPECT_NEAR(window->Pos.x, before.x + c.by.x, 1.0f);
    EXPECT_NEAR(window->Pos.y, before.y + c.by.y, 1.0f);
  }
}

TEST_F(DragsAtALowFrameRate, an_item_dragged_out_of_the_backpack_drops_where_the_pointer_was_let_go) {
  // The player stands on (5, 5, 7); the tile two left of the player lies in the open game view.
  const core::Position target{3, 5, 7};
  ASSERT_TRUE(driver().has_widget("container_slot 0.0"));
  // Every move of the drag comes with its release.
  drag_ending_within_one_frame(driver().widget("container_slot 0.0").centre(), tile_centre(target.x, target.y), 0);
  const std::vector<net::cmd::MoveThing> moves = sent();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].item_id, k_backpack_item);
  EXPECT_EQ(moves[0].from, net::ItemLocation::container(0, 0));
  const auto* ground = std::get_if<net::ItemLocation::Ground>(&moves[0].to.where);
  ASSERT_NE(ground, nullptr) << "not dropped on the map";
  EXPECT_EQ(ground->position, target);
}

}  // namespace
}  // namespace kavra::app
