// Menus opened near the window's edge, through whole frames of the program at 1280 × 720: the map's
// right-click menu opened on a creature near the bottom-right corner of the view, and the battle
// list's filter menu with the list near the bottom, open upward or leftward from where they were
// opened, so that every entry lies inside the window. Where there is room they open as before.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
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
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

const ImVec2 k_window_size(1280.0f, 720.0f);
constexpr std::uint32_t k_other_player = 0x10000077;

class MenusOnScreen : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    WorldMap world;
    world.tiles = demo_world_tiles();
    ASSERT_NO_FATAL_FAILURE(start(demo_app_with(build_demo_assets(), std::move(world)),
                                  static_cast<int>(k_window_size.x), static_cast<int>(k_window_size.y)));
  }

  const ImGuiWindow* toolkit_window(ImGuiID id) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(id);
  }

  // The part of the game view the player sees: inside the window and above the menu bar.
  ImRect seen_view() {
    const std::array<float, 4>& rect = app().game_frame.view.view_rect;
    ImRect seen(rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]);
    seen.ClipWith(ImRect(ImVec2(0.0f, 0.0f), k_window_size));
    const ImGuiWindow* bar = toolkit_window(ui::window_id("game_hud_bottom_bar"));
    if (bar != nullptr && bar->Active) seen.Max.y = std::min(seen.Max.y, bar->Pos.y);
    return seen;
  }

  // The tile of the viewed floor under a window point.
  core::Position tile_under(ImVec2 at) {
    const ViewGeometry& view = app().game_frame.view;
    const std::array<float, 2> camera = world_camera_centre(app().frame.player.camera_centre);
    const float centre_x = view.view_rect[0] + view.view_rect[2] / 2.0f;
    const float centre_y = view.view_rect[1] + view.view_rect[3] / 2.0f;
    const auto tile = [&](float point, float centre, float camera_at) {
      return static_cast<std::int32_t>(std::floor(((point - centre) / view.display_scale + camera_at) / 32.0f));
    };
    return core::Position{tile(at.x, centre_x, camera[0]), tile(at.y, centre_y, camera[1]),
                          static_cast<std::int8_t>(app().frame.player.position.z)};
  }

  void put_player(const char* name, core::Position at) {
    net::CreatureInfo creature;
    creature.id = k_other_player;
    creature.name = name;
    creature.position = at;
    creature.health = 100;
    creature.outfit.looktype = 1;
    app().world_map.creatures.insert_or_assign(creature.id, creature);
    app().interaction.creature_order.push_back(creature.id);
  }

  // Every widget of the last frame with one of these labels, each found once and lying inside `area`.
  void expect_inside(const std::vector<const char*>& labels, const ImRect& area) {
    for (const char* label : labels) {
      const test::WidgetRect entry = driver().widget(label);
      EXPECT_TRUE(area.Contains(ImRect(entry.min, entry.max))) << label << " at (" << entry.min.x << ", " << entry.min.y
                                                               << ") - (" << entry.max.x << ", " << entry.max.y << ")";
    }
  }
};

TEST_F(MenusOnScreen, the_map_menu_opens_upward_near_the_bottom_and_at_its_point_where_it_fits) {
  const test::ClipboardTurn clipboard;
  const ImRect screen(ImVec2(0.0f, 0.0f), k_window_size);
  struct Case {
    const char* name;
    float fx, fy;  // where in the seen view, as fractions of its size
    bool upward;
  };
  for (const Case& c : {Case{"near the bottom-right corner", 0.98f, 0.98f, true},
                        Case{"in the upper left of the view", 0.3f, 0.3f, false}}) {
    SCOPED_TRACE(c.name);
    const ImRect view = seen_view();
    ASSERT_GT(view.GetWidth(), 200.0f);
    const ImVec2 at(std::floor(view.Min.x + view.GetWidth() * c.fx), std::floor(view.Min.y + view.GetHeight() * c.fy));
    put_player("Lena", tile_under(at));
    driver().frame();

    // Ctrl with a right click, as the window reports them.
    driver().key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
    driver().click_at(at, 1);
    driver().key_up(SDL_SCANCODE_LCTRL);
    ASSERT_TRUE(app().interaction.open_context_menu.has_value());
    // In no frame is the menu seen anywhere else: the toolkit measures it hidden, then it shows.
    const ImGuiWindow* menu = nullptr;
    for (int frame = 0; frame < 2; ++frame) {
      driver().frame();
      menu = toolkit_window(ImHashStr("kavra_context_menu"));
      ASSERT_NE(menu, nullptr);
      if (menu->Active && !menu->Hidden) {
        EXPECT_TRUE(screen.Contains(menu->Rect())) << "frame " << frame;
      }
    }
    ASSERT_TRUE(menu->Active && !menu->Hidden);
    const ImRect shown = menu->Rect();
    EXPECT_TRUE(screen.Contains(shown)) << "menu at (" << shown.Min.x << ", " << shown.Min.y << ") - (" << shown.Max.x
                                        << ", " << shown.Max.y << ")";
    expect_inside({"Look", "Attack", "Follow", "Message to Lena", "Invite to Party", "Copy Name"}, shown);
    if (c.upward) {
      EXPECT_EQ(shown.Max.y, at.y) << "the menu ends at the pointer";
    } else {
      EXPECT_EQ(shown.Min.x, at.x);
      EXPECT_EQ(shown.Min.y, at.y);
    }

    // The last entry is there to be clicked.
    driver().click("Copy Name");
    EXPECT_FALSE(app().interaction.open_context_menu.has_value());
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "Lena");
    SDL_free(copied);
    app().world_map.creatures.clear();
    app().interaction.creature_order.clear();
    driver().frame();
  }
}

TEST_F(MenusOnScreen, the_battle_lists_filter_menu_opens_upward_with_the_list_near_the_bottom) {
  const ImRect screen(ImVec2(0.0f, 0.0f), k_window_size);
  struct Case {
    const char* name;
    ui::Vec2f list_at;
  };
  for (const Case& c : {Case{"bottom left", {20.0f, 600.0f}}, Case{"bottom right", {1000.0f, 560.0f}}}) {
    SCOPED_TRACE(c.name);
    // Where the layout puts the list when it opens, and where the toolkit moves it once it is open.
    app().panels.battle_list.pos = c.list_at;
    ui::move_window_to(*app().ui_context->imgui, ui::window_id(ui::kBattleListWindow), c.list_at);
    if (!driver().has_widget("battle_filter_button")) driver().click("Battle");
    driver().frame();
    ASSERT_TRUE(driver().has_widget("battle_filter_button"));
    const test::WidgetRect button = driver().widget("battle_filter_button");
    driver().click("battle_filter_button");
    driver().frame(2);

    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    ASSERT_EQ(toolkit.OpenPopupStack.Size, 1);
    const ImGuiWindow* menu = toolkit.OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Active && !menu->Hidden);
    const ImRect shown = menu->Rect();
    EXPECT_TRUE(screen.Contains(shown)) << "menu at (" << shown.Min.x << ", " << shown.Min.y << ") - (" << shown.Max.x
                                        << ", " << shown.Max.y << ")";
    EXPECT_LE(shown.Max.y, button.min.y) << "the menu opens above its button";
    expect_inside({"Players", "Monsters", "Any", "With skull", "Without skull", "No vocation", "Sorcerer", "Druid",
                   "Paladin", "Knight", "Reset filters"},
                  shown);

    // Its last entries are there to be clicked.
    driver().click("Knight");
    EXPECT_FALSE(app().battle_filter.vocations[4]);
    driver().click("Reset filters");
    EXPECT_TRUE(app().battle_filter.vocations[4]);
    // A click into the list's empty rows closes the menu.
    const ImGuiWindow* list = ImGui::FindWindowByID(ui::window_id(ui::kBattleListWindow));
    ASSERT_NE(list, nullptr);
    driver().click_at(ImVec2(list->Pos.x + 20.0f, list->Pos.y + list->Size.y - 12.0f));
    ASSERT_EQ(toolkit.OpenPopupStack.Size, 0);
  }
}

}  // namespace
}  // namespace kavra::app
