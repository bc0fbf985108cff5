// The places the player chose for the windows while the client area or the interface size changes,
// in whole frames of an application state in the game. After every change each open window lies in
// the room above the menu bar with its close button on the screen, also when the screen grows but
// stays smaller than it was; back at the full size every window stands where it stood. A quit or a
// logout while the screen is small saves the places the player chose, not the squeezed ones.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/hud/hud_places.hpp"
#include "app/shell/app_state.hpp"
#include "core/atomic_file.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

// One screen of a sequence: the client area in pixels and the interface size in per cent.
struct ChosenPlacesScreen {
  int width = 0;
  int height = 0;
  int scale = 100;
};

struct ChosenPlacesSequence {
  const char* name;
  ChosenPlacesScreen start;
  std::vector<ChosenPlacesScreen> steps;  // the last one is the start again
};

// Enters the world from the character list, so that the layout file is read and saved as in play.
class ChosenPlaces : public testing::CharacterListAppGlTest {
 protected:
  void enter(int width, int height) {
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), width, height));
    enter_world();
  }

  // The windows that open by default, and more as the player and the server open them.
  void open_windows() {
    for (const char* button : {"Options", "Skills", "Battle", "VIP"}) driver().click(button);
    testing::send_backpack_opened(*session_);
    driver().frame(3);
  }

  // Another interface size, as the Options window's "Interface size" sets it (at 200 % the window
  // may stand over its own list), taken by the frame's tail.
  void choose_scale(int scale) {
    hud().ui.scale = static_cast<std::uint16_t>(scale);
    driver().frame(4);
  }

  void go_to(const ChosenPlacesScreen& screen, int& scale) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    if (screen.width != static_cast<int>(app().surface_config.width) ||
        screen.height != static_cast<int>(app().surface_config.height)) {
      ASSERT_NO_FATAL_FAILURE(resize(screen.width, screen.height));
    }
    if (screen.scale != scale) {
      ASSERT_NO_FATAL_FAILURE(choose_scale(screen.scale));
      scale = screen.scale;
      ImGui::SetCurrentContext(app().ui_context->imgui);
      ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, screen.width * 100.0f / screen.scale, 0.5f);
    }
  }

  ImRect menu_bar() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"))->Rect();
  }

  // Every window the toolkit shows that the player places (not the menu bar, menus or hover texts),
  // by name.
  std::map<std::string, ImRect> placed_windows() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiID bar = ImHashStr("###game_hud_bottom_bar");
    std::map<std::string, ImRect> shown;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || window->Hidden || window->ID == bar) continue;
      if ((window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0) {
        continue;
      }
      shown.emplace(window->Name, window->Rect());
    }
    return shown;
  }

  // Every window lies wholly in the room above the menu bar and every close button lies on the screen
  // above the bar.
  void expect_all_in_room(const std::map<std::string, ImRect>& expected_windows) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    const ImRect room(0.0f, 0.0f, screen.x, menu_bar().Min.y);
    const std::map<std::string, ImRect> shown = placed_windows();
    for (const auto& [name, before] : expected_windows) {
      SCOPED_TRACE(name);
      const auto now = shown.find(name);
      ASSERT_NE(now, shown.end()) << "no longer shown";
      const ImRect& r = now->second;
      // A window larger than the room is squeezed to it: its content scrolls.
      const auto lies_in = [](float low, float high, float room_low, float room_high) {
        return low >= room_low && high <= room_high + 0.5f;
      };
      EXPECT_TRUE(lies_in(r.Min.x, r.Max.x, room.Min.x, room.Max.x) &&
                  lies_in(r.Min.y, r.Max.y, room.Min.y, room.Max.y))
          << testing::describe_rect(r) << " in a room " << testing::describe_rect(room);
    }
    int buttons = 0;
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label != "custom_title_bar_close" && widget.label != "x") continue;
      ++buttons;
      EXPECT_TRUE(room.Contains(ImRect(widget.min, widget.max)))
          << widget.label << " at " << testing::describe_rect(ImRect(widget.min, widget.max));
    }
    EXPECT_GE(buttons, 6);
  }

  // Ctrl+Q and "Yes", and what the event loop does after the frame that asked to quit.
  void quit() {
    press_ctrl(SDL_SCANCODE_Q);
    driver().click("Yes");
    ASSERT_TRUE(app().quit);
    save_app_on_exit(app());
  }

  ImRect window_rect(std::string_view id_source) {
    const ImGuiWindow* window = shown_window(id_source);
    EXPECT_NE(window, nullptr) << id_source;
    return window != nullptr ? window->Rect() : ImRect();
  }
};

class ChosenPlacesAfterChanges : public ChosenPlaces, public ::testing::WithParamInterface<ChosenPlacesSequence> {};

TEST_P(ChosenPlacesAfterChanges, every_window_lies_in_the_room_after_each_change_and_full_size_restores_the_places) {
  const ChosenPlacesSequence& sequence = GetParam();
  ASSERT_NO_FATAL_FAILURE(enter(sequence.start.width, sequence.start.height));
  ASSERT_NO_FATAL_FAILURE(open_windows());
  const std::map<std::string, ImRect> chosen = placed_windows();
  ASSERT_GE(chosen.size(), 10u);

  int scale = sequence.start.scale;
  for (const ChosenPlacesScreen& step : sequence.steps) {
    SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height) + " at " +
                 std::to_string(step.scale) + " %");
    ASSERT_NO_FATAL_FAILURE(go_to(step, scale));
    expect_all_in_room(chosen);
  }

  // Back at the full size every window stands where it stood.
  const std::map<std::string, ImRect> again = placed_windows();
  for (const auto& [name, rect] : chosen) {
    SCOPED_TRACE(name);
    const auto now = again.find(name);
    ASSERT_NE(now, again.end()) << "no longer shown";
    EXPECT_NEAR(now->second.Min.x, rect.Min.x, 1.0f);
    EXPECT_NEAR(now->second.Min.y, rect.Min.y, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ChosenPlacesAfterChanges,
    ::testing::Values(ChosenPlacesSequence{"growing_but_smaller_than_before",
                                           {1280, 720, 100},
                                           {{900, 650, 100}, {1100, 700, 100}, {1280, 720, 100}}},
                      ChosenPlacesSequence{"interface_size_falling_step_by_step",
                                           {1024, 720, 100},
                                           {{1024, 720, 200}, {1024, 720, 150}, {1024, 720, 125}, {1024, 720, 100}}}),
    [](const ::testing::TestParamInfo<ChosenPlacesSequence>& info) { return std::string(info.param.name); });

// Skills opened for the first time on a start at 800 x 600: the place and size it opens with are its
// own. Its whole height fits the room, so it is moved up, not cut; on a larger client area it stands
// at that place, carried like every chosen place, with that size.
TEST_F(ChosenPlaces, skills_first_opened_at_800_by_600_is_moved_into_the_room_whole_and_keeps_its_place_and_size) {
  ASSERT_NO_FATAL_FAILURE(enter(800, 600));
  driver().frame(2);
  ASSERT_FALSE(hud().skills.open);
  const float bar_top = menu_bar().Min.y;
  const std::optional<hud::DefaultPlace> given = hud::default_hud_place(ui::kSkillsWindow, {800.0f, 600.0f}, bar_top);
  ASSERT_TRUE(given && given->size);
  ASSERT_GT(given->pos.y + given->size->y, bar_top);
  ASSERT_LE(given->size->y, bar_top);

  driver().click("Skills");
  driver().frame(3);
  const ImRect shown = window_rect(ui::kSkillsWindow);
  EXPECT_NEAR(shown.GetHeight(), given->size->y, 0.5f) << testing::describe_rect(shown);
  EXPECT_NEAR(shown.Max.y, bar_top, 0.5f) << testing::describe_rect(shown);
  EXPECT_NEAR(shown.Min.x, given->pos.x, 0.5f) << testing::describe_rect(shown);

  ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
  driver().frame(2);
  const ImRect grown = window_rect(ui::kSkillsWindow);
  EXPECT_NEAR(grown.Min.x, given->pos.x * 1280.0f / 800.0f, 1.0f) << testing::describe_rect(grown);
  // Moved up by as little as the room needs.
  EXPECT_NEAR(grown.Min.y, std::min(given->pos.y * 720.0f / 600.0f, menu_bar().Min.y - given->size->y), 1.0f)
      << testing::describe_rect(grown);
  EXPECT_NEAR(grown.GetHeight(), given->size->y, 0.5f) << testing::describe_rect(grown);
  EXPECT_NEAR(grown.GetWidth(), given->size->x, 0.5f) << testing::describe_rect(grown);
}

// How the session ends while the screen is small.
enum class Ending { Quit, Logout };

class ChosenPlacesSaved : public ChosenPlaces, public ::testing::WithParamInterface<Ending> {
 protected:
  // The layout file's position of a window ("stats.pos=" and so on).
  static std::optional<ui::Vec2f> saved_pos(const ui::WindowLayout& layout, std::string_view window) {
    if (window == "stats") return layout.stats.pos;
    if (window == "chat") return layout.chat.pos;
    if (window == "hotkeys") return layout.hotkeys.pos;
    if (window == "inventory") return layout.inventory.pos;
    return std::nullopt;
  }
};

TEST_P(ChosenPlacesSaved, a_quit_or_logout_at_900_by_650_saves_the_chosen_places_and_the_next_entry_shows_them) {
  ASSERT_NO_FATAL_FAILURE(enter(1280, 720));
  driver().frame(2);
  const std::map<std::string_view, std::string_view> windows = {
      {"stats", ui::kStatsWindow}, {"hotkeys", ui::kHotkeysWindow}, {"inventory", ui::kInventoryWindow}};
  std::map<std::string_view, ImVec2> chosen;
  for (const auto& [key, id] : windows) chosen[key] = window_rect(id).Min;

  ASSERT_NO_FATAL_FAILURE(resize(900, 650));
  // At least one of them was squeezed: the test is about those.
  bool squeezed = false;
  for (const auto& [key, id] : windows)
    squeezed = squeezed || window_rect(id).Min.x < chosen[key].x * 900.0f / 1280.0f - 1.0f;
  ASSERT_TRUE(squeezed);

  // The player drags the chat by its title bar while the screen is small: that is the chat's place now.
  const ImRect chat = window_rect(ui::kChatWindow);
  const ImVec2 grip(chat.Min.x + 60.0f, chat.Min.y + ImGui::GetStyle().WindowPadding.y + 11.0f);
  driver().drag(grip, ImVec2(grip.x - 200.0f, grip.y - 40.0f));
  const ImVec2 dragged = window_rect(ui::kChatWindow).Min;
  // Within the reach of snapping to a neighbour's edge.
  ASSERT_NEAR(dragged.x, chat.Min.x - 200.0f, 12.0f);
  ASSERT_NEAR(dragged.y, chat.Min.y - 40.0f, 12.0f);

  if (GetParam() == Ending::Quit) {
    ASSERT_NO_FATAL_FAILURE(quit());
  } else {
    ASSERT_NO_FATAL_FAILURE(log_out());
  }

  const std::string text = core::read_file(layout_file()).value_or("");
  const std::optional<ui::WindowLayout> saved = ui::parse_window_layout(text);
  ASSERT_TRUE(saved) << text;
  EXPECT_EQ(saved->screen_size, (ui::Vec2f{1280, 720})) << text;
  for (const auto& [key, at] : chosen) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(saved_pos(*saved, key)) << text;
    EXPECT_NEAR(saved_pos(*saved, key)->x, at.x, 1.0f) << text;
    EXPECT_NEAR(saved_pos(*saved, key)->y, at.y, 1.0f) << text;
  }
  // The chat's new place, at the size of the screen the other places are kept for.
  ASSERT_TRUE(saved->chat.pos) << text;
  EXPECT_NEAR(saved->chat.pos->x, dragged.x * 1280.0f / 900.0f, 1.0f) << text;
  EXPECT_NEAR(saved->chat.pos->y, dragged.y * 720.0f / 650.0f, 1.0f) << text;

  if (GetParam() == Ending::Quit) return;
  // The next entry at the full size shows the places the player chose.
  ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
  ASSERT_NO_FATAL_FAILURE(enter_world());
  driver().frame(2);
  for (const auto& [key, id] : windows) {
    SCOPED_TRACE(key);
    EXPECT_NEAR(window_rect(id).Min.x, chosen[key].x, 1.0f);
    EXPECT_NEAR(window_rect(id).Min.y, chosen[key].y, 1.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ChosenPlacesSaved, ::testing::Values(Ending::Quit, Ending::Logout),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return std::string(info.param == Ending::Quit ? "quit" : "logout");
                         });

// The paths that put windows somewhere, each taken on a screen smaller than the one the windows were
// arranged on (or at a large interface size): afterwards every window lies in the room above the
// menu bar with its close button on the screen, and back at 1280 x 720 and 100 % every window stands
// where it stood, at the size it had.
enum class RoomPath {
  EntryAfterRestart,
  LoginAgain,
  PresetLoaded,
  CyclopediaOpened,
  InterfaceSize200,
  GripPastTheBar,
  TitleDragPastTheEdge,
  EdgeWindowsFirstShownAfterRestart,
  QuestTrackerReopenedAfterRelog,
  FreshStartAt800By600,
  FlushPlacesThroughLogoutAt900,
  VipListDraggedThroughLogout,
};

struct RoomPathCase {
  RoomPath path;
  const char* name;
  // The client area the world is first entered on, and whether the player opens more windows than
  // those of a first start.
  ChosenPlacesScreen start{1280, 720};
  bool more_windows = true;
};

class WindowsInRoom : public ChosenPlaces, public ::testing::WithParamInterface<RoomPathCase> {
 protected:
  // Quits as the player does, and starts the program again with the window at `width` x `height`.
  void restart(int width, int height) {
    ASSERT_NO_FATAL_FAILURE(quit());
    session_.reset();
    driver_.reset();
    app_.reset();
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), width, height));
    enter_world();
  }

  void save_preset(std::string_view name) {
    driver().click("Layouts");
    driver().frame();
    driver().click("layout_preset_name");
    driver().type_text(name);
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(2);
    ASSERT_EQ(hud().layout_preset_names.size(), 1u);
    driver().click("Layouts");
    driver().frame(2);
  }

  void load_preset() {
    driver().click("Layouts");
    driver().click("layout_preset_apply");
    driver().frame(4);
  }

  // The room above the menu bar of the last frame.
  ImRect room() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImRect(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, menu_bar().Min.y);
  }

  // The chat's lower right resize grip, dragged `down` points down.
  void drag_chat_grip(float down) {
    const ImRect chat = window_rect(ui::kChatWindow);
    const ImVec2 grip(chat.Max.x - 3.0f, chat.Max.y - 3.0f);
    driver().drag(grip, ImVec2(grip.x, grip.y + down));
    driver().frame(3);
  }

  // The window `id_source` dragged by its title row `by` points.
  void drag_title(std::string_view id_source, ImVec2 by) {
    const ImRect r = window_rect(id_source);
    const ImVec2 title(r.Min.x + r.GetWidth() / 2.0f, r.Min.y + ImGui::GetStyle().WindowPadding.y + 6.0f);
    driver().drag(title, ImVec2(title.x + by.x, title.y + by.y));
    driver().frame(2);
  }

  // Every shown window of `windows` is back where it stood and at the size it had.
  void expect_back(const std::map<std::string, ImRect>& windows) {
    const std::map<std::string, ImRect> now = placed_windows();
    for (const auto& [name, rect] : windows) {
      // The floor's name over the game view is not a window the player places.
      if (name.find("_window") == std::string::npos) continue;
      SCOPED_TRACE(name);
      const auto shown = now.find(name);
      ASSERT_NE(shown, now.end()) << "no longer shown";
      EXPECT_NEAR(shown->second.Min.x, rect.Min.x, 1.5f);
      EXPECT_NEAR(shown->second.Min.y, rect.Min.y, 1.5f);
      EXPECT_NEAR(shown->second.GetWidth(), rect.GetWidth(), 1.0f);
      EXPECT_NEAR(shown->second.GetHeight(), rect.GetHeight(), 1.0f);
    }
  }

  // The quest "The Mill" tracked, as the cyclopedia's track button and the server's quest log make
  // it; tracking it again after the tracker was closed opens the tracker again.
  void track_the_mill() {
    app().cyclopedia.tracked_quests.clear();
    driver().frame();
    app().cyclopedia.tracked_quests = {"The Mill"};
    net::QuestEntry mill;
    mill.id = 1;
    mill.name = "The Mill";
    session_->events.send(net::ev::QuestLog{{mill}});
    driver().frame(3);
  }

  // The close button of the shown window `id_source`'s own title row, clicked.
  void close_by_its_button(std::string_view id_source) {
    const ImGuiWindow* window = shown_window(id_source);
    ASSERT_NE(window, nullptr) << id_source;
    const ImGuiID close = ImHashStr("custom_title_bar_close", 0, window->ID);
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.id != close) continue;
      driver().click_at(ImVec2((widget.min.x + widget.max.x) / 2.0f, (widget.min.y + widget.max.y) / 2.0f));
      driver().frame(2);
      return;
    }
    ADD_FAILURE() << "no close button in " << id_source;
  }

  // No window's title row (for the chat: its title and tabs; for the game view: its strip) lies under
  // a window drawn over it.
  void expect_title_rows_clear() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    const float title_height = ImGui::GetStyle().WindowPadding.y + 22.0f;
    const float chat_tabs_bottom = driver().widget("Local").max.y;
    struct Shown {
      std::string name;
      ImRect rect;
      ImRect title;
    };
    std::vector<Shown> shown;  // back to front
    for (const ImGuiWindow* window : toolkit.Windows) {
      const std::string name = window->Name;
      if (!window->Active || window->Hidden || name.find("_window") == std::string::npos) continue;
      if ((window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0) {
        continue;
      }
      ImRect title = window->Rect();
      title.Max.y = title.Min.y + title_height;
      if (name.find(ui::kGameViewWindow) != std::string::npos) title.Max.y = title.Min.y + 16.0f;
      if (name.find(ui::kChatWindow) != std::string::npos) title.Max.y = std::max(title.Max.y, chat_tabs_bottom);
      shown.push_back({name, window->Rect(), title});
    }
    ASSERT_GE(shown.size(), 6u);
    for (std::size_t back = 0; back < shown.size(); ++back) {
      for (std::size_t front = back + 1; front < shown.size(); ++front) {
        EXPECT_FALSE(shown[front].rect.Overlaps(shown[back].title))
            << shown[back].name << "'s title row " << testing::describe_rect(shown[back].title) << " under "
            << shown[front].name << " " << testing::describe_rect(shown[front].rect);
      }
    }
  }

  // The sizes of the windows a first start shows, grown to 1280 x 720, against those of a first
  // start at 1280 x 720; the game view's own size too (it is shown fitted into the room from its
  // place).
  void expect_sizes_of_a_first_start_at_1280_by_720(const std::map<std::string, ImRect>& grown) {
    const ui::Vec2f grown_view = hud().game_view_size.value_or(ui::Vec2f{});
    session_.reset();
    driver_.reset();
    app_.reset();
    std::filesystem::remove(layout_file());
    ASSERT_NO_FATAL_FAILURE(enter(1280, 720));
    driver().frame(2);
    EXPECT_EQ(hud().game_view_size.value_or(ui::Vec2f{}), grown_view);
    const std::map<std::string, ImRect> first = placed_windows();
    std::size_t compared = 0;
    for (const auto& [name, rect] : first) {
      if (name.find("_window") == std::string::npos || name.find(ui::kGameViewWindow) != std::string::npos) continue;
      SCOPED_TRACE(name);
      const auto shown = grown.find(name);
      ASSERT_NE(shown, grown.end()) << "not shown after the start at 800 x 600";
      EXPECT_EQ(shown->second.GetWidth(), rect.GetWidth());
      EXPECT_EQ(shown->second.GetHeight(), rect.GetHeight());
      ++compared;
    }
    EXPECT_GE(compared, 5u);
  }
};

TEST_P(WindowsInRoom, every_window_lies_in_the_room_after_the_path_and_full_size_brings_back_every_place_and_size) {
  ASSERT_NO_FATAL_FAILURE(enter(GetParam().start.width, GetParam().start.height));
  if (GetParam().more_windows) {
    ASSERT_NO_FATAL_FAILURE(open_windows());
  }
  driver().frame(2);
  std::map<std::string, ImRect> arranged = placed_windows();
  ASSERT_GE(arranged.size(), GetParam().more_windows ? 10u : 6u);
  int scale = 100;

  switch (GetParam().path) {
    case RoomPath::EdgeWindowsFirstShownAfterRestart: {
      // The battle list flush with the right edge and the quest tracker in the lower right corner;
      // after a start on a smaller client area they are shown for the first time there, and their
      // chosen places are the ones saved.
      app().cyclopedia.tracked_quests = {"The Mill"};
      net::QuestEntry mill;
      mill.id = 1;
      mill.name = "The Mill";
      session_->events.send(net::ev::QuestLog{{mill}});
      driver().frame(3);
      drag_title(ui::kBattleListWindow, ImVec2(900.0f, 0.0f));
      drag_title(ui::kQuestTrackerWindow, ImVec2(900.0f, 700.0f));
      EXPECT_NEAR(window_rect(ui::kBattleListWindow).Max.x, room().Max.x, 0.5f);
      EXPECT_NEAR(window_rect(ui::kQuestTrackerWindow).Max.x, room().Max.x, 0.5f);
      EXPECT_NEAR(window_rect(ui::kQuestTrackerWindow).Max.y, room().Max.y, 0.5f);
      arranged = placed_windows();
      const std::map<std::string_view, ImVec2> chosen = {{"battle", window_rect(ui::kBattleListWindow).Min},
                                                         {"quest_tracker", window_rect(ui::kQuestTrackerWindow).Min}};

      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(restart(900, 650));
      session_->events.send(net::ev::QuestLog{{mill}});
      driver().frame(3);
      {
        SCOPED_TRACE("first shown at 900 x 650");
        ASSERT_NE(shown_window(ui::kQuestTrackerWindow), nullptr);
        expect_all_in_room(placed_windows());
      }
      // A logout at the small size writes the places the player chose, carried to that size.
      ASSERT_NO_FATAL_FAILURE(log_out());
      const std::string text = core::read_file(layout_file()).value_or("");
      const std::optional<ui::WindowLayout> saved = ui::parse_window_layout(text);
      ASSERT_TRUE(saved && saved->screen_size) << text;
      const ui::Vec2f factors{1280.0f / saved->screen_size->x, 720.0f / saved->screen_size->y};
      const auto expect_saved = [&](std::string_view key, const std::optional<ui::Vec2f>& pos) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(pos) << text;
        EXPECT_NEAR(pos->x * factors.x, chosen.at(key).x, 2.0f) << text;
        EXPECT_NEAR(pos->y * factors.y, chosen.at(key).y, 2.0f) << text;
      };
      expect_saved("battle", saved->battle.pos);
      expect_saved("quest_tracker", saved->quest_tracker.pos);
      ASSERT_NO_FATAL_FAILURE(enter_world());
      session_->events.send(net::ev::QuestLog{{mill}});
      driver().frame(3);
      std::erase_if(arranged, [](const auto& entry) {
        return entry.first.find("vip") != std::string::npos ||
               entry.first.find("container_window") != std::string::npos;
      });
      break;
    }
    case RoomPath::QuestTrackerReopenedAfterRelog: {
      // The quest tracker flush with the right edge; squeezed at 900 x 650, closed there, and tracked
      // again after a logout and a login once the client area is back at 1280 x 720.
      ASSERT_NO_FATAL_FAILURE(track_the_mill());
      drag_title(ui::kQuestTrackerWindow, ImVec2(900.0f, 0.0f));
      const ImRect flush = window_rect(ui::kQuestTrackerWindow);
      ASSERT_NEAR(flush.Max.x, room().Max.x, 0.5f);
      arranged = placed_windows();
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_LT(window_rect(ui::kQuestTrackerWindow).Min.x, flush.Min.x * 900.0f / 1280.0f - 1.0f);
      ASSERT_NO_FATAL_FAILURE(close_by_its_button(ui::kQuestTrackerWindow));
      ASSERT_EQ(shown_window(ui::kQuestTrackerWindow), nullptr);
      ASSERT_NO_FATAL_FAILURE(log_out());
      ASSERT_NO_FATAL_FAILURE(enter_world());
      ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
      ASSERT_NO_FATAL_FAILURE(track_the_mill());
      EXPECT_EQ(window_rect(ui::kQuestTrackerWindow).Min.x, flush.Min.x);
      EXPECT_EQ(window_rect(ui::kQuestTrackerWindow).Min.y, flush.Min.y);
      std::erase_if(arranged,
                    [](const auto& entry) { return entry.first.find("container_window") != std::string::npos; });
      break;
    }
    case RoomPath::FreshStartAt800By600: {
      // The first start's windows at their default places and sizes: no title row under another
      // window, on the small client area and grown to 1280 x 720, where every window has the size a
      // first start there gives it.
      {
        SCOPED_TRACE("first start at 800 x 600");
        expect_title_rows_clear();
      }
      ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
      driver().frame(2);
      {
        SCOPED_TRACE("grown to 1280 x 720");
        expect_title_rows_clear();
      }
      ASSERT_NO_FATAL_FAILURE(expect_sizes_of_a_first_start_at_1280_by_720(placed_windows()));
      return;
    }
    case RoomPath::FlushPlacesThroughLogoutAt900: {
      // The kill tracker flush with the hotkeys' left edge and the top, the quest tracker with the
      // right edge; a logout at 900 x 650, an entry there whose logout writes the layout at that
      // size, and an entry at 1280 x 720: every place comes back to the point.
      app().cyclopedia.bestiary = {{"Rat", {}, 5, 12, 50}};
      app().cyclopedia.tracked_creatures = {"Rat"};
      app().panels.kill_tracker_creatures = {"Rat"};
      ASSERT_NO_FATAL_FAILURE(track_the_mill());
      const ImRect hotkeys = window_rect(ui::kHotkeysWindow);
      const ImRect kill = window_rect(ui::kKillTrackerWindow);
      drag_title(ui::kKillTrackerWindow, ImVec2(hotkeys.Min.x - kill.Max.x, -kill.Min.y));
      drag_title(ui::kQuestTrackerWindow, ImVec2(900.0f, 0.0f));
      ASSERT_EQ(window_rect(ui::kKillTrackerWindow).Max.x, hotkeys.Min.x);
      ASSERT_EQ(window_rect(ui::kKillTrackerWindow).Min.y, 0.0f);
      ASSERT_NEAR(window_rect(ui::kQuestTrackerWindow).Max.x, room().Max.x, 0.5f);
      arranged = placed_windows();
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(log_out());
      ASSERT_NO_FATAL_FAILURE(enter_world());
      ASSERT_NO_FATAL_FAILURE(log_out());
      const std::string text = core::read_file(layout_file()).value_or("");
      const std::optional<ui::WindowLayout> saved = ui::parse_window_layout(text);
      ASSERT_TRUE(saved) << text;
      ASSERT_EQ(saved->screen_size, (ui::Vec2f{900, 650})) << text;
      ASSERT_NO_FATAL_FAILURE(resize(1280, 720));
      ASSERT_NO_FATAL_FAILURE(enter_world());
      ASSERT_NO_FATAL_FAILURE(track_the_mill());
      std::erase_if(arranged,
                    [](const auto& entry) { return entry.first.find("container_window") != std::string::npos; });
      const std::map<std::string, ImRect> entered = placed_windows();
      for (const auto& [name, rect] : arranged) {
        if (name.find("_window") == std::string::npos) continue;
        SCOPED_TRACE(name);
        const auto shown = entered.find(name);
        ASSERT_NE(shown, entered.end()) << "not shown";
        EXPECT_EQ(shown->second.Min.x, rect.Min.x);
        EXPECT_EQ(shown->second.Min.y, rect.Min.y);
      }
      // The kill tracker's height follows its rows, which wait for the server after an entry.
      std::erase_if(arranged,
                    [](const auto& entry) { return entry.first.find(ui::kKillTrackerWindow) != std::string::npos; });
      break;
    }
    case RoomPath::VipListDraggedThroughLogout: {
      // The VIP list, whose place the layout does not keep, dragged; a logout at 900 x 650 and a login
      // there: within the run it keeps the place the player gave it.
      drag_title(ui::kVipListWindow, ImVec2(-300.0f, -150.0f));
      arranged = placed_windows();
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(log_out());
      ASSERT_NO_FATAL_FAILURE(enter_world());
      ASSERT_NE(shown_window(ui::kVipListWindow), nullptr);
      std::erase_if(arranged,
                    [](const auto& entry) { return entry.first.find("container_window") != std::string::npos; });
      break;
    }
    case RoomPath::EntryAfterRestart:
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(restart(900, 650));
      // The windows a layout brings back (the VIP list and the backpack come when asked for).
      std::erase_if(arranged, [](const auto& entry) {
        return entry.first.find("vip") != std::string::npos ||
               entry.first.find("container_window") != std::string::npos;
      });
      break;
    case RoomPath::LoginAgain:
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(log_out());
      ASSERT_NO_FATAL_FAILURE(enter_world());
      std::erase_if(arranged, [](const auto& entry) {
        return entry.first.find("vip") != std::string::npos ||
               entry.first.find("container_window") != std::string::npos;
      });
      break;
    case RoomPath::PresetLoaded:
      ASSERT_NO_FATAL_FAILURE(save_preset("Home"));
      arranged = placed_windows();
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      ASSERT_NO_FATAL_FAILURE(load_preset());
      break;
    case RoomPath::CyclopediaOpened:
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      driver().click("Cyclopedia");
      driver().frame(3);
      ASSERT_EQ(
          std::ranges::count_if(placed_windows(),
                                [](const auto& entry) { return entry.first.find("yclopedia") != std::string::npos; }),
          1);
      {
        // Squeezed by the room, its body scrolls: the wheel over it brings its page buttons at the
        // bottom into the room.
        const ImRect room_now = room();
        const ImRect cyclopedia = window_rect("Cyclopedia###cyclopedia_window");
        driver().move_pointer(cyclopedia.Max.x - 3.0f, (cyclopedia.Min.y + cyclopedia.Max.y) / 2);
        for (int notch = 0; notch < 10 && driver().widget("Next >").max.y > room_now.Max.y; ++notch) {
          driver().wheel(1);
          driver().frame(2);
        }
        const test::WidgetRect next = driver().widget("Next >");
        EXPECT_TRUE(room_now.Contains(ImRect(next.min, next.max)))
            << "\"Next >\" at (" << next.min.x << ", " << next.min.y << ")";
      }
      break;
    case RoomPath::InterfaceSize200:
      ASSERT_NO_FATAL_FAILURE(go_to({1024, 720, 200}, scale));
      break;
    case RoomPath::GripPastTheBar: {
      ASSERT_NO_FATAL_FAILURE(resize(900, 650));
      const ImRect before = window_rect(ui::kChatWindow);
      ASSERT_NO_FATAL_FAILURE(drag_chat_grip(60.0f));
      // The grip stopped at the room's edge and the chat did not move.
      const ImRect after = window_rect(ui::kChatWindow);
      EXPECT_EQ(after.Min.x, before.Min.x);
      EXPECT_EQ(after.Min.y, before.Min.y);
      ASSERT_GT(before.Max.y + 60.0f, room().Max.y);
      EXPECT_NEAR(after.Max.y, room().Max.y, 1.0f);
      break;
    }
    case RoomPath::TitleDragPastTheEdge: {
      const ImRect stats = window_rect(ui::kStatsWindow);
      const ImVec2 title(stats.Min.x + 30.0f, stats.Min.y + ImGui::GetStyle().WindowPadding.y + 6.0f);
      driver().drag(title, ImVec2(title.x + 400.0f, title.y + 30.0f));
      driver().frame(2);
      // Dropped wholly in the room, flush with its right edge; that is where the player put it.
      const ImRect dropped = window_rect(ui::kStatsWindow);
      EXPECT_NEAR(dropped.Max.x, room().Max.x, 0.5f);
      EXPECT_NEAR(dropped.Min.y, stats.Min.y + 30.0f, 12.0f);
      for (auto& [name, rect] : arranged) {
        if (name.find("stats_window") != std::string::npos) rect = dropped;
      }
      break;
    }
  }
  driver().frame(2);
  {
    SCOPED_TRACE("after the path");
    expect_all_in_room(placed_windows());
  }

  ASSERT_NO_FATAL_FAILURE(
      go_to({static_cast<int>(app().surface_config.width), static_cast<int>(app().surface_config.height), 100}, scale));
  ASSERT_NO_FATAL_FAILURE(go_to({1280, 720, 100}, scale));
  driver().frame(2);
  if (GetParam().path == RoomPath::GripPastTheBar) {
    // The chat keeps the height the grip gave it, which fits the small room.
    const ImRect chat = window_rect(ui::kChatWindow);
    std::erase_if(arranged, [](const auto& entry) { return entry.first.find("chat_window") != std::string::npos; });
    EXPECT_GT(chat.GetHeight(), 0.0f);
  }
  expect_back(arranged);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsInRoom,
    ::testing::Values(RoomPathCase{RoomPath::EntryAfterRestart, "entry_after_a_restart_at_900_by_650"},
                      RoomPathCase{RoomPath::LoginAgain, "logout_and_login_at_900_by_650"},
                      RoomPathCase{RoomPath::PresetLoaded, "preset_loaded_at_900_by_650"},
                      RoomPathCase{RoomPath::CyclopediaOpened, "cyclopedia_first_opened_at_900_by_650"},
                      RoomPathCase{RoomPath::InterfaceSize200, "interface_size_200_at_1024_by_720"},
                      RoomPathCase{RoomPath::GripPastTheBar, "chat_grip_dragged_past_the_bar_after_a_resize"},
                      RoomPathCase{RoomPath::TitleDragPastTheEdge, "stats_dragged_past_the_right_edge"},
                      RoomPathCase{RoomPath::EdgeWindowsFirstShownAfterRestart,
                                   "edge_windows_first_shown_after_a_start_at_900_by_650"},
                      RoomPathCase{RoomPath::QuestTrackerReopenedAfterRelog,
                                   "quest_tracker_closed_at_900_by_650_reopened_after_a_relog_at_1280_by_720"},
                      RoomPathCase{RoomPath::FreshStartAt800By600, "first_start_at_800_by_600_grown_to_1280_by_720",
                                   ChosenPlacesScreen{800, 600}, false},
                      RoomPathCase{RoomPath::FlushPlacesThroughLogoutAt900,
                                   "flush_places_through_a_layout_written_at_900_by_650_read_at_1280_by_720"},
                      RoomPathCase{RoomPath::VipListDraggedThroughLogout, "vip_list_dragged_kept_through_a_logout"}),
    [](const ::testing::TestParamInfo<RoomPathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
