// The game-view layer through whole frames of the program in the game: SDL pointer events go in
// through feed_ui_input, each frame is one frame_update, and the requests are read from the
// session's command channel. A right press dragged across the map never moves what the last left
// press found there, and the VIP list's dialogs keep their place while the windows are locked.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "app/windows/game_lists_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

using Texts = std::vector<std::string>;

// The demo sheet's carried item (101) and a copy of it that nothing can walk onto, so that a left
// click on its tile beside the player walks nowhere.
constexpr std::uint16_t k_carried = 101;
constexpr std::uint16_t k_chest = 103;
constexpr std::uint32_t k_rat = 0x40000001;

class GameViewLayerFrame : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    AssetSet assets = build_demo_assets();
    assets::ThingType chest = *assets.things.item(k_carried);
    chest.id = k_chest;
    chest.not_walkable = true;
    assets.things.items.push_back(chest);
    WorldMap world;
    world.tiles = demo_world_tiles();
    // The program's usual window; the test reads the requests from its own session.
    ASSERT_NO_FATAL_FAILURE(start(demo_app_with(std::move(assets), std::move(world)), 1280, 720));
    sent();
    ASSERT_EQ(app().frame.player.position, (core::Position{5, 5, 7}));
  }
  void TearDown() override {
    ui::set_windows_locked(false);
    SessionAppGlTest::TearDown();
  }

  Texts sent() {
    std::vector<net::ClientCommand> commands;
    while (auto command = session_->commands.try_recv()) commands.push_back(std::move(*command));
    return testing::sent_texts(commands);
  }

  // The demo's grass (item 100) with these items on it.
  void put_tile(core::Position at, std::initializer_list<std::uint16_t> items) {
    assets::Tile tile;
    tile.ground = 100;
    for (const std::uint16_t id : items) tile.items.push_back({id, std::nullopt, 0});
    app().world_map.tiles.insert_or_assign(at, tile);
  }

  void put_creature(std::uint32_t id, core::Position at) {
    net::CreatureInfo creature;
    creature.id = id;
    creature.name = "Rat";
    creature.position = at;
    creature.health = 100;
    creature.outfit.looktype = 1;
    app().world_map.creatures.emplace(id, creature);
    app().interaction.creature_order.push_back(id);
  }

  // The window pixel at a fraction (fx, fy) of a tile of the viewed floor, and a tile's side in pixels.
  ImVec2 point_in(core::Position tile, float fx = 0.5f, float fy = 0.5f) {
    const ViewGeometry& view = app().game_frame.view;
    const std::array<float, 2> camera = world_camera_centre(app().frame.player.camera_centre);
    const float centre_x = view.view_rect[0] + view.view_rect[2] / 2.0f;
    const float centre_y = view.view_rect[1] + view.view_rect[3] / 2.0f;
    return ImVec2(centre_x + ((tile.x + fx) * 32.0f - camera[0]) * view.display_scale,
                  centre_y + ((tile.y + fy) * 32.0f - camera[1]) * view.display_scale);
  }
  float tile_side() { return 32.0f * app().game_frame.view.display_scale; }

  // The toolkit's record of a window, by its id text ("###name").
  ImGuiWindow* window(const char* id) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(ImHashStr(id));
  }
};

TEST_F(GameViewLayerFrame, a_right_press_dragged_over_the_map_is_a_right_click_and_never_moves_or_pushes) {
  // The tile the right button presses: an item there is what a right click uses.
  const core::Position right_tile{3, 6, 7};
  struct Case {
    const char* name;
    core::Position left_tile;  // what the left button clicked before
    bool creature;             // a rat stands there, else a chest lies there
  };
  for (const Case& c :
       {Case{"a chest beside the player", {6, 5, 7}, false}, Case{"a rat beside the right tile", {4, 5, 7}, true}}) {
    SCOPED_TRACE(c.name);
    if (c.creature) {
      put_creature(k_rat, c.left_tile);
    } else {
      put_tile(c.left_tile, {k_chest});
    }
    put_tile(right_tile, {k_carried});
    driver().frame(2);
    ASSERT_GE(tile_side(), 40.0f);

    driver().click_at(point_in(c.left_tile));
    EXPECT_EQ(sent(), Texts{}) << "the left click walks nowhere";

    // Pressed a fifth into the tile and let go 20 pixels to the right, still on it.
    const ImVec2 press = point_in(right_tile, 0.2f, 0.5f);
    driver().move_pointer(press.x, press.y);
    driver().frame();
    driver().pointer_down(1);
    driver().frame();
    for (int step = 1; step <= 4; ++step) {
      driver().move_pointer(press.x + 5.0f * static_cast<float>(step), press.y);
      driver().frame();
    }
    driver().pointer_up(1);
    driver().frame(2);
    EXPECT_EQ(sent(), Texts{"use 101 at Position { x: 3, y: 6, z: 7 } stack 1"});
    EXPECT_EQ(app().attack_target, std::nullopt);

    app().world_map.creatures.clear();
    app().interaction.creature_order.clear();
    put_tile(c.left_tile, {});
    put_tile(right_tile, {});
  }
}

TEST_F(GameViewLayerFrame, the_add_vip_and_edit_icon_dialogs_stay_put_while_the_windows_are_locked) {
  struct Case {
    const char* id;
    void (*open)(App&);
  };
  const Case cases[] = {
      {"###add_vip_window", [](App& app) { app.game_lists.vip.add_vip_name = std::string(); }},
      {"###edit_vip_icon_window",
       [](App& app) {
         app.game_lists.vip.icon_edit = VipIconEdit{"Ann", 2};
       }},
  };
  for (const Case& c : cases) {
    for (const bool locked : {true, false}) {
      SCOPED_TRACE(std::string(c.id) + (locked ? " locked" : " unlocked"));
      // The HUD's "lock windows" option, which the HUD hands to the window lock every frame.
      screen_hud(app().screen)->ui.lock_windows = locked;
      c.open(app());
      driver().frame(3);
      const ImGuiWindow* dialog = window(c.id);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->Active);
      const ImVec2 before = dialog->Pos;
      // The title bar's middle, dragged 80 pixels right and 40 down.
      const ImVec2 title(before.x + dialog->Size.x / 2.0f, before.y + dialog->TitleBarHeight() / 2.0f);
      driver().drag(title, ImVec2(title.x + 80.0f, title.y + 40.0f));
      const ImVec2 after = window(c.id)->Pos;
      if (locked) {
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
      } else {
        EXPECT_EQ(after.x, before.x + 80.0f);
        EXPECT_EQ(after.y, before.y + 40.0f);
      }
      app().game_lists.vip.add_vip_name.reset();
      app().game_lists.vip.icon_edit.reset();
      driver().frame(2);
    }
  }
}

}  // namespace
}  // namespace kavra::app
