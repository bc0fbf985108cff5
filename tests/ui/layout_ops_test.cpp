/*
 * Checks the functions that carry a window layout between a saved WindowLayout, the GameHud and
 * the toolkit's window areas: rescaling to another screen, snapping, keeping a window in a room,
 * capturing, applying and locking. The pure geometry runs from case tables. Capture and apply go
 * first against FakeAreas, a table that logs its moves, and then against ImGuiWindowAreas with
 * real ImGui frames. An ImGui area exists once a window has been drawn, so those tests run a frame
 * before they read or move one. The window lock is state shared between tests, and its fixture
 * resets it.
 */
#include "ui/layout_ops.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/support/bare_toolkit.hpp"

namespace kavra::ui {
namespace {

// The toolkit's memory of window areas, kept in a table.
class FakeAreas final : public WindowAreas {
 public:
  // A missing key stands for a window the toolkit has never shown: area() then gives nullopt and
  // move_area() refuses, without adding an entry.
  std::map<WindowId, Rect> rects;
  Rect screen{0, 0, 1920, 1080};
  // Ids of the moves that succeeded, in call order. Refused moves are not recorded, so a test can
  // compare the whole list.
  std::vector<WindowId> moves;

  std::optional<Rect> area(WindowId id) const override {
    auto it = rects.find(id);
    if (it == rects.end()) return std::nullopt;
    return it->second;
  }
  bool move_area(WindowId id, Vec2f pos) override {
    auto it = rects.find(id);
    if (it == rects.end()) return false;
    moves.push_back(id);
    // The new Rect is built from the old one before the assignment, so the size survives the move:
    // {0, 0, 400, 200} moved to (10, 800) becomes {10, 800, 410, 1000}.
    it->second = Rect{pos.x, pos.y, pos.x + it->second.width(), pos.y + it->second.height()};
    return true;
  }
  Rect screen_rect() const override { return screen; }
};

// An ImGui context without a platform or renderer back end that runs one body per frame.
class ImGuiTestContext {
 public:
  ImGuiTestContext(float width, float height) : toolkit_(width, height) {}

  template <class F>
  void frame(F&& body) {
    // NewFrame and Render bracket the body, so the body has to close each window it begins before
    // it returns.
    ImGui::NewFrame();
    body();
    ImGui::Render();
  }

 private:
  test::BareToolkit toolkit_;
};

// --- Rescaling

struct RescaleCase {
  const char* name;
  // Empty when the layout does not say which screen it was saved on; positions are then limited
  // and rounded but not scaled.
  std::optional<Vec2f> old_screen;
  Vec2f new_screen;
  Vec2f pos;
  Vec2f expected;
};

TEST(RescaleLayout, PositionsFollowTheScreenAndStayInside) {
  // The limit lies 60 points inside the right and bottom edges: 1900 * 1280 / 1920 is about 1267
  // and is cut to 1220, and 1000 * 720 / 1080 is about 667 and is cut to 660. On a screen 50 wide
  // that limit would be -10, so x ends at 0. One old dimension of 0 turns off scaling on both
  // axes, which is why y stays 10 there. With the tiny old size the factor is infinite, and
  // infinity times 0 is not a number, yet a corner at 0 must stay at 0.
  const RescaleCase cases[] = {
      {"centre", Vec2f{1920, 1080}, {1280, 720}, {960, 540}, {640, 360}},
      {"limits", Vec2f{1920, 1080}, {1280, 720}, {1900, 1000}, {1220, 660}},
      {"negative becomes 0, rounded", Vec2f{1920, 1080}, {1280, 720}, {-30, 10}, {0, 7}},
      {"no old size: limited and rounded", std::nullopt, {800, 600}, {100.4f, 700.6f}, {100, 540}},
      {"old size of 0 counts as unknown", Vec2f{0, 1080}, {800, 600}, {100.5f, 10}, {101, 10}},
      {"screen 50 wide", Vec2f{1920, 1080}, {50, 600}, {30, 10}, {0, 6}},
      {"halves away from zero", std::nullopt, {1920, 1080}, {2.5f, 3.5f}, {3, 4}},
      // A damaged file may hold a tiny old size ("screen.size=1e-37,1e-37"): the factors overflow.
      {"tiny old size: a corner at 0 stays at 0", Vec2f{1e-37f, 1e-37f}, {1280, 720}, {0, 0}, {0, 0}},
      {"tiny old size: the rest goes to the limit", Vec2f{1e-37f, 1e-37f}, {1280, 720}, {5, -0.0f}, {1220, 0}},
  };
  for (const RescaleCase& c : cases) {
    WindowLayout layout;
    layout.screen_size = c.old_screen;
    layout.stats.pos = c.pos;
    rescale_layout_to_screen(layout, c.new_screen.x, c.new_screen.y);
    EXPECT_EQ(layout.stats.pos, c.expected) << c.name;
    // The layout takes on the new screen size even when the old one was unknown, so a later
    // rescale starts from the screen the positions now fit.
    EXPECT_EQ(layout.screen_size, c.new_screen) << c.name;
  }
}

TEST(RescaleLayout, EveryPositionMovesAndNothingElse) {
  WindowLayout layout;
  layout.screen_size = Vec2f{1920, 1080};
  // The same eleven windows are listed again in the checking loop below. A window missing from the
  // first list would have no position to compare, and one missing from the second would go
  // unchecked.
  for (WindowGeometry* g :
       {&layout.stats, &layout.inventory, &layout.skills, &layout.chat, &layout.minimap, &layout.hotkeys,
        &layout.options, &layout.game, &layout.battle, &layout.tracker, &layout.quest_tracker}) {
    // The centre of the old screen must land on the centre of the new one: 960 * 1280 / 1920 = 640
    // and 540 * 720 / 1080 = 360. The size would shrink to 200 wide if it were scaled too.
    g->pos = Vec2f{960, 540};
    g->size = Vec2f{300, 200};
  }
  ContainerLayout bag;
  bag.pos = Vec2f{960, 540};
  bag.height = 250;
  layout.containers.push_back(bag);
  // A container without a position must not gain one from the rescale.
  ContainerLayout unplaced;
  layout.containers.push_back(unplaced);

  rescale_layout_to_screen(layout, 1280, 720);
  for (const WindowGeometry* g :
       {&layout.stats, &layout.inventory, &layout.skills, &layout.chat, &layout.minimap, &layout.hotkeys,
        &layout.options, &layout.game, &layout.battle, &layout.tracker, &layout.quest_tracker}) {
    EXPECT_EQ(g->pos, (Vec2f{640, 360}));
    EXPECT_EQ(g->size, (Vec2f{300, 200}));
  }
  EXPECT_EQ(layout.containers[0].pos, (Vec2f{640, 360}));
  EXPECT_EQ(layout.containers[0].height, 250.0f);
  EXPECT_EQ(layout.containers[1].pos, std::nullopt);
}

// --- Snapping

struct SnapCase {
  const char* name;
  Rect screen;
  std::vector<Rect> others;
  // The window as dragged, before snapping.
  Rect moved;
  // The snapped top-left corner, or nullopt when no edge is within reach on either axis.
  std::optional<Vec2f> expected;
};

TEST(SnapWindowRect, FlushAgainstNeighboursAndScreenEdges) {
  // Each axis picks its own offer, and an axis without one keeps its value: left edge 105 goes to
  // the neighbour's 100 while y stays 200. A gap of 10 still snaps and one of 13 does not. With
  // equal offers the neighbour beats the screen: 203 is 3 from the neighbour's 200 and 997 is 3
  // from the screen's 1000, and the window goes left. Otherwise the nearer edge wins, so 310 goes
  // to 306 (4 away) and not to 300 (10 away).
  const SnapCase cases[] = {
      {"right of a neighbour", {0, 0, 1920, 1080}, {{0, 150, 100, 450}}, {105, 200, 305, 400}, Vec2f{100, 200}},
      {"13 points away: nothing", {0, 0, 1920, 1080}, {{0, 150, 100, 450}}, {113, 200, 313, 400}, std::nullopt},
      {"equal offers: the neighbour's came first",
       {0, 0, 1000, 800},
       {{0, 100, 200, 500}},
       {203, 150, 997, 300},
       Vec2f{200, 150}},
      {"top edge of the screen", {0, 0, 1920, 1080}, {}, {400, 8, 600, 108}, Vec2f{400, 0}},
      {"bottom-right corner", {0, 0, 1920, 1080}, {}, {1715, 975, 1915, 1075}, Vec2f{1720, 980}},
      {"far from everything", {0, 0, 1920, 1080}, {{0, 0, 100, 100}}, {500, 500, 700, 700}, std::nullopt},
      {"below a neighbour with left edges aligned",
       {0, 0, 1920, 1080},
       {{500, 100, 700, 300}},
       {505, 310, 705, 410},
       Vec2f{500, 300}},
      {"the smaller offer wins",
       {0, 0, 1920, 1080},
       {{0, 100, 300, 400}, {0, 100, 306, 400}},
       {310, 150, 410, 250},
       Vec2f{306, 150}},
  };
  for (const SnapCase& c : cases) {
    EXPECT_EQ(snap_window_rect(c.moved, c.others, c.screen), c.expected) << c.name;
  }
}

// --- Capture and apply

TEST(CaptureWindowLayout, TakesAreasFromTheToolkitAndTheRestFromTheHud) {
  // Four windows have an area. The others count as never shown, so no position can be captured for
  // them.
  FakeAreas areas;
  areas.screen = Rect{0, 0, 1600, 900};
  areas.rects[window_id(kStatsWindow)] = Rect{10, 20, 210, 120};
  areas.rects[window_id(kInventoryWindow)] = Rect{300, 20, 480, 260};
  areas.rects[window_id(kMinimapWindow)] = Rect{1400, 0, 1600, 200};
  areas.rects[window_id(kGameViewWindow)] = Rect{200, 100, 1000, 700};

  GameHud hud;
  hud.stats.opacity = 0.5f;
  hud.options.open = true;
  hud.options.pos = Vec2f{1, 1};  // the toolkit has no area for it: not captured
  hud.minimap_size = 200;
  hud.skills_hidden[3] = true;
  hud.ui.scale = 150;

  WindowLayout layout = capture_window_layout(hud, areas);
  EXPECT_EQ(layout.stats.pos, (Vec2f{10, 20}));
  // The size is the area's extent, 210 - 10 by 120 - 20.
  EXPECT_EQ(layout.stats.size, (Vec2f{200, 100}));
  EXPECT_EQ(layout.stats.opacity, 0.5f);
  EXPECT_EQ(layout.inventory.pos, (Vec2f{300, 20}));
  // The inventory's area is known, but just its position is captured.
  EXPECT_EQ(layout.inventory.size, std::nullopt);
  EXPECT_EQ(layout.minimap.pos, (Vec2f{1400, 0}));
  EXPECT_EQ(layout.minimap.size, (Vec2f{200, 200}));
  EXPECT_TRUE(layout.options.open);
  EXPECT_EQ(layout.options.pos, std::nullopt);
  EXPECT_EQ(layout.game.pos, (Vec2f{200, 100}));
  EXPECT_EQ(layout.game.size, (Vec2f{800, 600}));
  EXPECT_TRUE(layout.game.open);
  // Without an area and with the HUD untouched, these windows come out equal to a default
  // WindowGeometry.
  EXPECT_EQ(layout.battle, WindowGeometry{});
  EXPECT_EQ(layout.tracker, WindowGeometry{});
  EXPECT_EQ(layout.quest_tracker, WindowGeometry{});
  EXPECT_EQ(layout.skills_hidden, hud.skills_hidden);
  EXPECT_EQ(layout.ui.scale, 150);
  EXPECT_EQ(layout.screen_size, (Vec2f{1600, 900}));
  EXPECT_TRUE(layout.containers.empty());
  EXPECT_EQ(layout.battle_sort, std::nullopt);

  // A position held by the HUD wins over the toolkit's area for the game view, while the size
  // still comes from the area until the HUD holds one as well.
  hud.game_view_pos = Vec2f{5, 6};
  layout = capture_window_layout(hud, areas);
  EXPECT_EQ(layout.game.pos, (Vec2f{5, 6}));
  EXPECT_EQ(layout.game.size, (Vec2f{800, 600}));

  // The player's size of the view, not the one it is shown at on this screen.
  hud.game_view_size = Vec2f{1400, 900};
  EXPECT_EQ(capture_window_layout(hud, areas).game.size, (Vec2f{1400, 900}));
}

TEST(KeepWindowInRoom, moves_a_window_in_by_as_little_as_needed_and_keeps_a_larger_ones_corner_in_the_room) {
  struct Case {
    const char* what;
    Vec2f pos;
    Vec2f size;
    Vec2f kept;
  };
  // The furthest allowed corner is the room's far edge less the window's size: 1024 - 260 = 764
  // across and 546 - 220 = 326 down. For a window of 1200 by 600 both differences are negative,
  // and the room's own corner wins, so the title bar end stays reachable. A coordinate that is not
  // a number becomes the room's edge without disturbing the other axis.
  const Rect room{0, 0, 1024, 546};
  for (const Case& c : {
           Case{"inside", {100, 100}, {260, 220}, {100, 100}},
           Case{"past the right edge", {900, 100}, {260, 220}, {764, 100}},
           Case{"under the menu bar", {10, 400}, {260, 220}, {10, 326}},
           Case{"left of and above the room", {-30, -5}, {260, 220}, {0, 0}},
           Case{"larger than the room", {300, 200}, {1200, 600}, {0, 0}},
           Case{"rounded", {100.4f, 100.6f}, {10, 10}, {100, 101}},
           Case{"not a number", {NAN, 5}, {10, 10}, {0, 5}},
       }) {
    EXPECT_EQ(keep_window_in_room(c.pos, c.size, room), c.kept) << c.what;
  }
}

TEST(ApplyLayoutToHud, CopiesWindowsOptionsAndLimitsTheMinimap) {
  GameHud hud;
  // The HUD starts with values that differ from the layout's, so a field that was cleared can be
  // told from one that was left alone.
  hud.chat.pos = Vec2f{1, 2};
  hud.chat_size = Vec2f{300, 200};
  hud.game_view_pos = Vec2f{7, 7};
  hud.game_view_size = Vec2f{640, 480};
  hud.minimap_size = 150;

  WindowLayout layout;
  layout.stats.opacity = 0.25f;
  layout.stats.pos = Vec2f{40, 50};
  layout.stats.size = Vec2f{220, 90};
  layout.options.open = true;
  layout.skills_hidden[0] = true;
  layout.ui.lock_windows = true;
  // The result is false while the layout holds neither a position nor a size for the game view;
  // further down, with both set, it is true.
  EXPECT_FALSE(apply_layout_to_hud(hud, layout));
  EXPECT_EQ(hud.stats.opacity, 0.25f);
  EXPECT_EQ(hud.stats.pos, (Vec2f{40, 50}));
  EXPECT_EQ(hud.stats_size, (Vec2f{220, 90}));
  // An absent chat position or size clears the HUD's, unlike the minimap size and the game view's
  // geometry, which survive when the layout lacks them.
  EXPECT_EQ(hud.chat.pos, std::nullopt);
  EXPECT_EQ(hud.chat_size, std::nullopt);
  EXPECT_TRUE(hud.options.open);
  EXPECT_TRUE(hud.skills_hidden[0]);
  EXPECT_TRUE(hud.ui.lock_windows);
  EXPECT_EQ(hud.minimap_size, 150.0f) << "an absent minimap size leaves the HUD's";
  EXPECT_EQ(hud.game_view_pos, (Vec2f{7, 7})) << "an absent game position leaves the HUD's";
  EXPECT_EQ(hud.game_view_size, (Vec2f{640, 480})) << "an absent game size leaves the player's";

  // The minimap is kept between 96 and 360: 500 is cut to 360 and 50 is raised to 96. A size of
  // 200 by 1 gives 200, so the small height does not pull it down.
  const std::pair<Vec2f, float> minimap_cases[] = {{{500, 20}, 360}, {{50, 50}, 96}, {{200, 1}, 200}};
  for (const auto& [size, expected] : minimap_cases) {
    layout.minimap.size = size;
    apply_layout_to_hud(hud, layout);
    EXPECT_EQ(hud.minimap_size, expected);
  }

  layout.game.pos = Vec2f{3, 4};
  layout.game.size = Vec2f{800, 600};
  EXPECT_TRUE(apply_layout_to_hud(hud, layout));
  EXPECT_EQ(hud.game_view_pos, (Vec2f{3, 4}));
  EXPECT_EQ(hud.game_view_size, (Vec2f{800, 600}));
}

TEST(ApplyWindowLayout, MovesOnlyWindowsTheToolkitHasShown) {
  FakeAreas areas;
  // Chat, stats and minimap count as shown; skills has no entry, so a move of it is refused.
  areas.rects[window_id(kChatWindow)] = Rect{0, 0, 400, 200};
  areas.rects[window_id(kStatsWindow)] = Rect{0, 0, 100, 50};
  areas.rects[window_id(kMinimapWindow)] = Rect{0, 0, 180, 180};

  GameHud hud;
  WindowLayout layout;
  layout.chat.pos = Vec2f{10, 800};
  layout.chat.size = Vec2f{500, 250};
  layout.stats.pos = Vec2f{5, 5};
  layout.skills.pos = Vec2f{600, 30};   // never shown: only the HUD's stored position changes
  layout.minimap.pos = Vec2f{1700, 0};  // placed by the HUD itself
  layout.game.size = Vec2f{800, 600};
  apply_window_layout(hud, areas, layout);

  // The comparison fixes the order too: stats moves before chat, although chat was filled in
  // first. The minimap is absent despite having both an area and a new position.
  EXPECT_EQ(areas.moves, (std::vector<WindowId>{window_id(kStatsWindow), window_id(kChatWindow)}));
  EXPECT_EQ(areas.rects[window_id(kChatWindow)], (Rect{10, 800, 410, 1000})) << "moved, size kept";
  EXPECT_EQ(areas.rects[window_id(kMinimapWindow)], (Rect{0, 0, 180, 180}));
  EXPECT_FALSE(areas.area(window_id(kSkillsWindow)).has_value());
  EXPECT_EQ(hud.skills.pos, (Vec2f{600, 30}));
  EXPECT_EQ(hud.minimap.pos, (Vec2f{1700, 0}));
  // WindowAreas can move a window but not resize it, so a loaded size is passed on through the
  // HUD's apply flags. Stats, skills and hotkeys brought no size, and their flags stay clear.
  EXPECT_TRUE(hud.apply_chat_size);
  EXPECT_FALSE(hud.apply_stats_size);
  EXPECT_FALSE(hud.apply_skills_size);
  EXPECT_FALSE(hud.apply_hotkeys_size);
  EXPECT_TRUE(hud.apply_game_view_size);
}

// --- The ImGui adapter

TEST(ImGuiWindowAreas, ReadsAndMovesTheRememberedAreas) {
  ImGuiTestContext imgui(1280, 720);
  ImGuiWindowAreas areas;
  // FirstUseEver makes the position and size count just for the window's first appearance. In
  // later frames the window therefore shows where move_area() put it, instead of being set back to
  // (50, 60).
  auto draw_stats = [](const char* title) {
    ImGui::SetNextWindowPos(ImVec2(50, 60), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_FirstUseEver);
    ImGui::Begin(title);
    ImGui::End();
  };
  EXPECT_EQ(areas.area(window_id(kStatsWindow)), std::nullopt);
  imgui.frame([&] { draw_stats("HP and mana###stats_window"); });
  EXPECT_EQ(areas.area(window_id(kStatsWindow)), (Rect{50, 60, 250, 160}));
  EXPECT_EQ(areas.screen_rect(), (Rect{0, 0, 1280, 720}));

  EXPECT_TRUE(areas.move_area(window_id(kStatsWindow), Vec2f{300, 400}));
  // A window the toolkit has not shown is left to be placed when it is.
  const int windows = ImGui::GetCurrentContext()->Windows.Size;
  EXPECT_FALSE(areas.move_area(window_id(kSkillsWindow), Vec2f{1, 1}));
  EXPECT_EQ(ImGui::GetCurrentContext()->Windows.Size, windows);
  // Another title, the same window.
  imgui.frame([&] { draw_stats("Stats###stats_window"); });
  // The move is read back after another frame has been drawn: the corner is the new one and the
  // size is still 200 by 100.
  EXPECT_EQ(areas.area(window_id(kStatsWindow)), (Rect{300, 400, 500, 500}));
  EXPECT_EQ(areas.area(window_id(kSkillsWindow)), std::nullopt);

  // A loaded layout moves the shown window and only records the other one.
  GameHud hud;
  WindowLayout layout;
  layout.stats.pos = Vec2f{20, 30};
  layout.skills.pos = Vec2f{600, 30};
  apply_window_layout(hud, areas, layout);
  imgui.frame([&] { draw_stats("Stats###stats_window"); });
  EXPECT_EQ(areas.area(window_id(kStatsWindow)), (Rect{20, 30, 220, 130}));
  EXPECT_EQ(areas.area(window_id(kSkillsWindow)), std::nullopt);
  EXPECT_EQ(hud.skills.pos, (Vec2f{600, 30}));

  // Capturing after applying gives back the loaded stats position, which closes the round trip
  // through the real toolkit.
  const WindowLayout captured = capture_window_layout(hud, areas);
  EXPECT_EQ(captured.stats.pos, (Vec2f{20, 30}));
  EXPECT_EQ(captured.stats.size, (Vec2f{200, 100}));
  EXPECT_EQ(captured.screen_size, (Vec2f{1280, 720}));
}

TEST(WindowId, IsTheToolkitsIdOfEveryTitleEndingInTheIdSource) {
  ImGuiTestContext imgui(1280, 720);
  // A short id source and one too long for the stack buffer the id is built in.
  for (const std::string& id_source : {std::string("stats_window"), std::string(300, 'w')}) {
    // ImGui restarts a label's hash at "###", so the text before it does not affect the id.
    // window_id() has to reach the same value from the id source alone.
    const std::string title = "Any title###" + id_source;
    imgui.frame([&] {
      ImGui::Begin(title.c_str());
      ImGui::End();
    });
    const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
    // The length is printed instead of the source, which may be 300 letters long.
    ASSERT_NE(window, nullptr) << id_source.size();
    EXPECT_EQ(window_id(id_source), window->ID) << id_source.size();
  }
}

// --- The window lock

class WindowLock : public ::testing::Test {
 protected:
  // The lock is not part of an ImGui context and outlives a test, so it is cleared here; the next
  // test expects to start unlocked.
  void TearDown() override { set_windows_locked(false); }
};

TEST_F(WindowLock, AddsNoMoveAndNothingElse) {
  // One case already holds NoMove, where adding the flag again must change nothing.
  const ImGuiWindowFlags cases[] = {ImGuiWindowFlags_None, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize,
                                    ImGuiWindowFlags_NoMove, ImGuiWindowFlags_AlwaysAutoResize};
  EXPECT_FALSE(windows_locked());
  for (ImGuiWindowFlags flags : cases) EXPECT_EQ(apply_window_lock(flags), flags);
  set_windows_locked(true);
  for (ImGuiWindowFlags flags : cases) EXPECT_EQ(apply_window_lock(flags), flags | ImGuiWindowFlags_NoMove);
}

// Drags the window by its title bar from (150, 108) by (+100, +100); returns where it ends.
ImVec2 drag_title_bar(ImGuiTestContext& imgui) {
  ImGuiIO& io = ImGui::GetIO();
  ImVec2 pos;
  auto draw = [&] {
    // FirstUseEver again: a position forced in each frame would undo the drag.
    ImGui::SetNextWindowPos(ImVec2(100, 100), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(200, 100), ImGuiCond_FirstUseEver);
    ImGui::Begin("Lockable###lockable_window", nullptr, apply_window_lock(ImGuiWindowFlags_None));
    pos = ImGui::GetWindowPos();
    ImGui::End();
  };
  // Two frames with the button up let the window appear and become the hovered one before the
  // press, since ImGui finds the hovered window from what earlier frames drew.
  io.MousePos = ImVec2(150, 108);
  imgui.frame(draw);
  imgui.frame(draw);
  io.MouseDown[0] = true;
  imgui.frame(draw);
  // Four steps of 25 take the mouse to (250, 208), with a frame after each so that the window can
  // follow.
  for (int step = 1; step <= 4; ++step) {
    io.MousePos = ImVec2(150 + 25.0f * step, 108 + 25.0f * step);
    imgui.frame(draw);
  }
  io.MouseDown[0] = false;
  imgui.frame(draw);
  imgui.frame(draw);
  // The lambda stores the position in each frame, so this is the one from the last frame, after
  // the release.
  return pos;
}

TEST_F(WindowLock, LockedWindowsCannotBeDragged) {
  {
    ImGuiTestContext imgui(1280, 720);
    const ImVec2 moved = drag_title_bar(imgui);
    EXPECT_EQ(moved.x, 200.0f);
    EXPECT_EQ(moved.y, 200.0f);
  }
  // Set before the second context exists, and it holds there all the same. The fresh context also
  // forgets the first drag, so the window starts at (100, 100) again and not at (200, 200).
  set_windows_locked(true);
  {
    ImGuiTestContext imgui(1280, 720);
    const ImVec2 kept = drag_title_bar(imgui);
    EXPECT_EQ(kept.x, 100.0f);
    EXPECT_EQ(kept.y, 100.0f);
  }
}

}  // namespace
}  // namespace kavra::ui
