// Container windows in the frame's UI pass, driven through the headless toolkit driver: their
// sizes and places, the header row and title bar, and the item slots' clicks, menus and drags.
#include "app/windows/container_windows.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <map>
#include <variant>

#include "app/frame/ui_context_services.hpp"
#include "app/windows/container_window.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "tests/support/forge_holding.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

using net::ItemLocation;

// Fixture thing types are stored at id minus 100. The statue's entry is never touched, so it keeps
// its default flags.
constexpr std::uint16_t k_backpack = 2854;
constexpr std::uint16_t k_bag = 2853;
constexpr std::uint16_t k_sword = 3264;
constexpr std::uint16_t k_rune = 3147;    // used with a target
constexpr std::uint16_t k_statue = 1700;  // neither pickupable nor a container
const ImVec2 k_inventory_pos{1500.0f, 100.0f};
const ImVec2 k_inventory_size{176.0f, 300.0f};

// Makes an item with no count. Moving one still sends a count of 1, as the drag test checks.
net::SlotItem cell(std::uint16_t id) { return net::SlotItem{id, std::nullopt, 0}; }

// The item list may be shorter than the capacity; the slots past its end are the empty ones.
// has_parent decides whether the Up button and the Move up entry appear.
net::OpenContainer container(std::uint8_t index, std::uint8_t capacity, std::vector<net::SlotItem> items,
                             bool has_parent = false, std::uint16_t item = k_backpack) {
  net::OpenContainer c;
  c.index = index;
  c.container_item_id = item;
  c.name = "backpack";
  c.capacity = capacity;
  c.has_parent = has_parent;
  c.items = std::move(items);
  return c;
}

// Tests write the container list straight into the app state, run frames, then look at the drawn
// widgets and the recorded commands. sent() hands over what was recorded since its last call, so a
// second call after a click that does nothing is empty.
class ContainerWindows : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    auto things = std::make_shared<assets::DatFile>();
    // With the offset of 100, 3300 entries cover ids 100 to 3399. The highest id used here, 3264,
    // lands at index 3164.
    things->items.resize(3300);
    for (const std::uint16_t id : {k_backpack, k_bag}) {
      things->items[id - 100].container = true;
      things->items[id - 100].pickupable = true;
    }
    things->items[k_sword - 100].pickupable = true;
    things->items[k_rune - 100].pickupable = true;
    things->items[k_rune - 100].multi_use = true;
    app.thing_types = things;
    // The body runs on every frame until a test replaces it. The inventory window is submitted
    // before the containers because the first container is placed from its bottom edge.
    driver.set_body([this] {
      // The inventory window the first container goes under.
      ImGui::SetNextWindowPos(k_inventory_pos);
      ImGui::SetNextWindowSize(k_inventory_size);
      ImGui::Begin("###inventory_window", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::End();
      show_container_windows(app, slot_badges, now);
      ui::ImGuiWindowAreas areas;
      // Rebuilt on every frame after the windows are shown, so a container that has left the list
      // leaves no old rectangle behind. A container whose window has no area gets no entry, which
      // makes the map's size a check too.
      rects.clear();
      for (const auto& c : app.window_states.containers.open) {
        if (auto rect = container_window_rect(areas, c.index)) rects[c.index] = *rect;
      }
    });
  }

  // Replaces the whole list, so containers that should stay open must be passed again. Paths are
  // kept apart and are not touched. Pass one frame to see the layout of the very frame in which
  // the windows open.
  void open(std::vector<net::OpenContainer> list, int frames = 2) {
    app.window_states.containers.open = std::move(list);
    driver.frame(frames);
  }

  ImVec2 centre(std::string_view label) { return driver.widget(label).centre(); }

  // Button 0 is primary and 1 is secondary. The move, the press and the release each get their own
  // frame, so the slot is hovered before the button goes down and the press and release are seen
  // as separate events.
  void press(std::string_view label, int button) {
    const ImVec2 at = centre(label);
    driver.move_pointer(at.x, at.y);
    driver.frame();
    driver.pointer_down(button);
    driver.frame();
    driver.pointer_up(button);
    driver.frame(2);
  }

  // Both centres are read before the press, so changes to the widgets during the drag cannot shift
  // the target.
  void drag(std::string_view from, std::string_view to, bool check_midway = false) {
    const ImVec2 a = centre(from);
    const ImVec2 b = centre(to);
    driver.move_pointer(a.x, a.y);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    // This 10 pixel step is past ImGui's default drag threshold of 6. Without it, a drag from a
    // slot to itself would never leave its starting point and would be a plain click.
    driver.move_pointer(a.x + 10.0f, a.y);
    driver.frame(2);
    driver.move_pointer(b.x, b.y);
    driver.frame(2);
    // Copied while the button is still held, because the frames after the release draw the widgets
    // afresh.
    if (check_midway) midway_widgets = driver.widgets();
    driver.pointer_up();
    driver.frame(2);
  }

  test::UiDriver driver;
  SlotBadges slot_badges;
  // Window rectangles by container index, as of the last frame that ran the fixture's body.
  std::map<std::uint8_t, ui::Rect> rects;
  // Filled only by a drag with check_midway set; other drags leave the earlier copy in place.
  std::vector<test::WidgetRect> midway_widgets;
};

// Expected values are the minimum, maximum and initial height. The first row adds 34 to the chrome
// and each further row 38, with four slots to a row: capacity 30 needs 8 rows, so 100 + 34 + 7 *
// 38 = 400. Capacity 0 still counts as one row. With no restored height, the window starts at five
// rows or at its maximum, whichever is smaller.
TEST(ContainerWindowHeights, RowsLimitsAndTheInitialHeight) {
  const float chrome = 100.0f;
  struct Case {
    std::uint8_t capacity;
    std::optional<float> restored;
    ContainerWindowHeights expected;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt, {134.0f, 134.0f, 134.0f}},   // one row
      {20, std::nullopt, {134.0f, 286.0f, 286.0f}},  // five rows, no more
      {30, std::nullopt, {134.0f, 400.0f, 286.0f}},  // five rows, up to eight
      {36, std::nullopt, {134.0f, 438.0f, 286.0f}},  // up to nine
      {36, 300.0f, {134.0f, 438.0f, 300.0f}},        // the restored height
      {36, 1000.0f, {134.0f, 438.0f, 438.0f}},       // clamped into the limits
      {8, 20.0f, {134.0f, 172.0f, 134.0f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(container_window_heights(c.capacity, chrome, c.restored), c.expected) << int{c.capacity};
  }
  // Chrome counts the vertical padding and the border twice, 2 * 6 + 2 * 1 = 14. The second
  // argument is added to that, and 64 takes its place when it is absent, giving 78 and 54 here.
  ImGuiStyle style;
  style.WindowPadding = ImVec2(8.0f, 6.0f);
  style.WindowBorderSize = 1.0f;
  EXPECT_EQ(container_chrome(style, std::nullopt), 12.0f + 2.0f + 64.0f);
  EXPECT_EQ(container_chrome(style, 40.0f), 12.0f + 2.0f + 40.0f);
}

TEST_F(ContainerWindows, TheFirstGoesBelowTheInventoryAndThoseOpenedTogetherStack) {
  // In the frame they open: the second goes right under the first.
  open({container(0, 8, {}), container(1, 8, {})}, 1);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, k_inventory_pos.x);
  // The inventory ends at 100 + 300 = 400, so the first container starts at 402.
  EXPECT_EQ(rects[0].top, k_inventory_pos.y + k_inventory_size.y + 2.0f);
  EXPECT_EQ(rects[0].width(), k_container_window_width);
  EXPECT_EQ(rects[1].left, rects[0].left);
  EXPECT_EQ(rects[1].top, rects[0].bottom + 2.0f);
  driver.frame();

  // One opened later goes below the lowest of the column.
  open({container(0, 8, {}), container(1, 8, {}), container(2, 20, {})});
  EXPECT_EQ(rects[2].left, rects[0].left);
  EXPECT_EQ(rects[2].top, rects[1].bottom + 2.0f);
}

TEST_F(ContainerWindows, UpOnlyWithAParentAndItRecordsWentUp) {
  open({container(0, 8, {cell(k_sword)})});
  EXPECT_FALSE(driver.has_widget("Up"));
  open({container(0, 8, {cell(k_sword)}, true)});
  driver.click("Up");
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<net::cmd::ContainerUp>(commands[0]).container, 0);
  ASSERT_TRUE(app.interaction.pending_container_open.has_value());
  // Going up is recorded with kind 2. The location names the container with slot 0, although no
  // slot was clicked.
  EXPECT_EQ(app.interaction.pending_container_open->kind(), 2);
  EXPECT_EQ(app.interaction.pending_container_open->location, ItemLocation::container(0, 0));
}

// Closing only asks: the window is drawn from the open list, which the click leaves alone. Index 3
// shows that the request carries the container's own index, and "3/8" is its fill, three items in
// eight slots.
TEST_F(ContainerWindows, CloseSendsOneRequestAndTheWindowStays) {
  open({container(3, 8, {cell(k_sword), cell(k_sword), cell(k_bag)})});
  EXPECT_TRUE(driver.has_widget("3/8"));
  driver.click("custom_title_bar_close");
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<net::cmd::CloseContainer>(commands[0]).container, 3);
  EXPECT_TRUE(driver.has_widget("3/8"));
}

// The badge shows the index plus one, so index 0 gives 1. Index 255 stays at 255, since 256 does
// not fit in a byte. Id 50 checks an item below the first thing type, where subtracting 100 would
// give no valid index.
TEST_F(ContainerWindows, TheNumberBadgeNeedsAPickupableContainerWithAKnownPath) {
  struct Case {
    const char* what;
    std::uint8_t index;
    std::uint16_t item;
    bool path;
    const char* badge;
  };
  const std::vector<Case> cases = {
      {"pickupable with a path", 0, k_backpack, true, "container_badge 1"},
      {"the last number stays", 255, k_backpack, true, "container_badge 255"},
      {"no path", 0, k_backpack, false, nullptr},
      {"not pickupable", 0, k_statue, true, nullptr},
      {"an id below 100", 0, 50, true, nullptr},
  };
  for (const Case& c : cases) {
    // Most cases share index 0, so a path left from the case before would give the no-path case a
    // badge.
    app.window_states.containers.paths.clear();
    if (c.path) app.window_states.containers.paths[c.index] = ContainerPath{{2, c.item}, {}};
    open({container(c.index, 4, {}, false, c.item)});
    bool any = false;
    // Matches on the prefix, so the cases without a badge fail on any number, not just on an
    // expected one.
    for (const auto& w : driver.widgets()) any = any || w.label.starts_with("container_badge");
    EXPECT_EQ(any, c.badge != nullptr) << c.what;
    if (c.badge != nullptr) {
      EXPECT_TRUE(driver.has_widget(c.badge)) << c.what;
    }
  }
}

TEST_F(ContainerWindows, TheSnapshotNeedsAPathAndReadsTheWindowsPlace) {
  open({container(0, 8, {}), container(1, 8, {})});
  app.window_states.containers.paths[1] = ContainerPath{{2, k_backpack}, {{0, k_bag}}};
  ui::ImGuiWindowAreas areas;
  std::optional<ContainerWindowSnapshot> without;
  std::optional<ContainerWindowSnapshot> with;
  // Replaces the fixture's body, so rects keeps the places from the last frame that drew the
  // windows, and the snapshot is compared with those. The new body refers to locals, so no frame
  // may run after this test returns.
  driver.set_body([&] {
    without = container_window_snapshot(app.window_states.containers, areas, 0);
    with = container_window_snapshot(app.window_states.containers, areas, 1);
  });
  driver.frame();
  // Container 0 has an open window but no path, and the path alone is what it lacks.
  EXPECT_EQ(without, std::nullopt);
  ASSERT_TRUE(with.has_value());
  EXPECT_EQ(with->path.steps.size(), 1u);
  EXPECT_EQ(with->pos, (ui::Vec2f{rects[1].left, rects[1].top}));
  EXPECT_EQ(with->height, rects[1].bottom - rects[1].top);
}

TEST_F(ContainerWindows, EightSlotsInTwoRowsAndEmptyOnesTakeDrops) {
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  for (int s = 0; s < 8; ++s) EXPECT_TRUE(driver.has_widget("container_slot 0." + std::to_string(s))) << s;
  EXPECT_FALSE(driver.has_widget("container_slot 0.8"));
  const auto slot = [&](int s) { return driver.widget("container_slot 0." + std::to_string(s)); };
  // Four slots make a row: slot 3 is level with slot 0, and slot 4 starts the second row under it.
  EXPECT_EQ(slot(3).min.y, slot(0).min.y);
  EXPECT_EQ(slot(4).min.x, slot(0).min.x);
  EXPECT_EQ(slot(4).min.y, slot(0).max.y + k_container_slot_gap);
  EXPECT_EQ(slot(1).min.x, slot(0).max.x + k_container_slot_gap);

  // Slot 6 lies past the three items, so this drops on an empty slot, and the move must name slot
  // 6 rather than the first free one, 3.
  drag("container_slot 0.0", "container_slot 0.6", true);
  bool fill_during_drag = false;
  // The dragged item is left out of the fill while it is held, so 3/8 reads 2/8. After the release
  // it reads 3/8 again, because sending the move does not change the list.
  for (const auto& w : midway_widgets) fill_during_drag = fill_during_drag || w.label == "2/8";
  EXPECT_TRUE(fill_during_drag);
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto& move = std::get<net::cmd::MoveThing>(commands[0]);
  EXPECT_EQ(move.from, ItemLocation::container(0, 0));
  EXPECT_EQ(move.to, ItemLocation::container(0, 6));
  EXPECT_EQ(move.item_id, k_sword);
  EXPECT_EQ(move.count, 1);
  EXPECT_TRUE(driver.has_widget("3/8"));
}

TEST_F(ContainerWindows, ADropBackOnItsOwnSlotSendsNothingAndTheDeadDragNothing) {
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  drag("container_slot 0.1", "container_slot 0.1");
  EXPECT_TRUE(sent().empty());
  // The same kind of drag sends a move in the test above; here the open death dialog is what stops
  // it.
  app.death_dialog_open = true;
  drag("container_slot 0.0", "container_slot 0.5");
  EXPECT_TRUE(sent().empty());
}

TEST_F(ContainerWindows, PrimaryOnAContainerOpensItInPlace) {
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  driver.click("container_slot 0.2");
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto& opened = std::get<net::cmd::OpenContainerInWindow>(commands[0]);
  EXPECT_EQ(opened.container, 0);
  EXPECT_EQ(opened.slot, 2);
  EXPECT_EQ(opened.item_id, k_bag);
  // The whole record is compared, including the time, which is the now passed to
  // show_container_windows.
  EXPECT_EQ(app.interaction.pending_container_open,
            (PendingContainerOpen{true, ItemLocation::container(0, 2), k_bag, now}));
  driver.click("container_slot 0.0");  // a plain item: nothing on a primary click
  EXPECT_TRUE(sent().empty());
}

TEST_F(ContainerWindows, APendingUseWithFinishesOnTheClickedSlotUnlessTheForgeHoldsEither) {
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  const PendingThing rune{ItemLocation::container(0, 1), k_rune};
  app.interaction.pending_use_with = rune;
  // A primary click on the sword does nothing by itself, so the command can only come from the
  // pending use.
  driver.click("container_slot 0.0");
  auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto& use = std::get<net::cmd::UseWith>(commands[0]);
  EXPECT_EQ(use.from, rune.location);
  EXPECT_EQ(use.to, ItemLocation::container(0, 0));
  EXPECT_EQ(use.to_item_id, k_sword);
  EXPECT_EQ(app.interaction.pending_use_with, std::nullopt);

  // The forge now holds the rune, the source of the use. The click sends nothing but still ends
  // the pending use.
  app.interaction.forge = test::forge_holding({rune.location});
  app.interaction.pending_use_with = rune;
  driver.click("container_slot 0.0");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.interaction.pending_use_with, std::nullopt);
}

TEST_F(ContainerWindows, SecondaryClicksUseOpenStartUseWithOrGoToTheForge) {
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  press("container_slot 0.1", 1);
  EXPECT_EQ(app.interaction.pending_use_with, (PendingThing{ItemLocation::container(0, 1), k_rune}));
  // Cleared so that the next two presses start with no use pending. The count of two commands
  // below also shows that the press on the rune sent nothing.
  app.interaction.pending_use_with.reset();
  press("container_slot 0.0", 1);
  press("container_slot 0.2", 1);
  auto commands = sent();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(std::get<net::cmd::UseItem>(commands[0]).location, ItemLocation::container(0, 0));
  EXPECT_EQ(std::get<net::cmd::OpenContainerInWindow>(commands[1]).slot, 2);

  // With a forge present, even an empty one, the press that sent UseItem above puts the sword's
  // location into the forge instead.
  app.interaction.forge = test::forge_holding({});
  press("container_slot 0.0", 1);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(test::forge_locations(*app.interaction.forge), (std::vector<ItemLocation>{ItemLocation::container(0, 0)}));
}

// The statue cannot be picked up and its container has no parent, so the trade and move-up entries
// are absent, and so is the separator before them.
TEST_F(ContainerWindows, CtrlSecondaryOnAPlainItemOfAParentlessContainerShowsLookAndUse) {
  open({container(0, 8, {cell(k_statue)})});
  driver.key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
  press("container_slot 0.0", 1);
  driver.key_up(SDL_SCANCODE_LCTRL);
  driver.frame();
  EXPECT_TRUE(sent().empty());
  ASSERT_TRUE(app.interaction.open_context_menu.has_value());
  std::vector<std::optional<std::string>> labels;
  for (const auto& entry : app.interaction.open_context_menu->entries) labels.push_back(entry.label);
  EXPECT_EQ(labels, (std::vector<std::optional<std::string>>{"Look", "Use"}));
}

TEST_F(ContainerWindows, TheLookChordLooksOnceAndItsReleaseClicksNothing) {
  // Each step changes the buttons (0 primary, 1 secondary) before a frame: down, up, or both up
  // together. Whichever button went down first and whichever comes up last, the chord looks once.
  enum class Step { Down0, Down1, Up0, Up1, UpBoth };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"primary first, primary up first", {Step::Down0, Step::Down1, Step::Up0, Step::Up1}},
      {"primary first, primary up last", {Step::Down0, Step::Down1, Step::Up1, Step::Up0}},
      {"secondary first, secondary up last", {Step::Down1, Step::Down0, Step::Up0, Step::Up1}},
      {"secondary first, secondary up first", {Step::Down1, Step::Down0, Step::Up1, Step::Up0}},
      {"primary first, both up together", {Step::Down0, Step::Down1, Step::UpBoth}},
      {"secondary first, both up together", {Step::Down1, Step::Down0, Step::UpBoth}},
  };
  open({container(0, 8, {cell(k_sword), cell(k_rune), cell(k_bag)})});
  // The bag is used because a click on it would open it: a release wrongly taken for a click would
  // show up as an extra command and a pending open.
  const ImVec2 at = centre("container_slot 0.2");
  for (const Case& c : cases) {
    driver.move_pointer(at.x, at.y);
    driver.frame();
    for (const Step step : c.steps) {
      if (step == Step::Down0) driver.pointer_down(0);
      if (step == Step::Down1) driver.pointer_down(1);
      // UpBoth matches this test and the next, so both releases reach the driver before the same
      // frame.
      if (step == Step::Up0 || step == Step::UpBoth) driver.pointer_up(0);
      if (step == Step::Up1 || step == Step::UpBoth) driver.pointer_up(1);
      driver.frame(2);
    }
    const auto commands = sent();
    ASSERT_EQ(commands.size(), 1u) << c.what;
    const auto* look = std::get_if<net::cmd::Look>(&commands[0]);
    ASSERT_NE(look, nullptr) << c.what;
    EXPECT_EQ(look->location, ItemLocation::container(0, 2)) << c.what;
    EXPECT_EQ(look->item_id, k_bag) << c.what;
    EXPECT_EQ(app.interaction.pending_container_open, std::nullopt) << c.what;

    // A plain click afterwards acts again.
    driver.click("container_slot 0.2");
    // Exactly one command shows that the chord no longer holds back clicks once both buttons are
    // up.
    EXPECT_EQ(sent().size(), 1u) << c.what;
    // The click just made left a pending open, which would fail the next case's check that there
    // is none.
    app.interaction.pending_container_open.reset();
  }
}

TEST(ContainerSlotMenu, EntriesFollowTheItemAndTheContainer) {
  namespace ca = context_action;
  struct Case {
    const char* what;
    // The flags are container, pickupable and multi-use, in that order. When all are set the
    // container entries win, so there is no "Use with ...". Trading needs the pickupable flag, and
    // moving up needs a parent.
    SlotItemFlags flags;
    bool has_parent;
    bool in_forge;
    std::vector<std::optional<std::string>> labels;
  };
  // An entry without a label is a separator, so an empty optional stands for one in the expected
  // lists.
  const std::optional<std::string> sep;
  const std::vector<Case> cases = {
      {"a container inside a container",
       {true, true, false},
       true,
       false,
       {"Look", "Open", "Open in new window", sep, "Trade with ...", "Move up"}},
      {"a multi-use item", {false, true, true}, false, false, {"Look", "Use with ...", sep, "Trade with ..."}},
      {"a plain item in a nested container", {false, false, false}, true, false, {"Look", "Use", sep, "Move up"}},
      {"a plain item, no parent", {false, false, false}, false, false, {"Look", "Use"}},
      {"in the forge",
       {true, true, true},
       true,
       false,
       {"Look", "Open", "Open in new window", sep, "Trade with ...", "Move up"}},
      {"held by the forge", {true, true, true}, true, true, {"Look"}},
  };
  for (const Case& c : cases) {
    const net::OpenContainer box = container(4, 8, {}, c.has_parent);
    // The id is the sword's in every case, so the entries must follow the flags passed in and not
    // the item's id.
    const auto entries = container_slot_menu(box, 3, net::SlotItem{k_sword, std::uint8_t{7}, 0}, c.flags, c.in_forge);
    std::vector<std::optional<std::string>> labels;
    for (const auto& e : entries) labels.push_back(e.label);
    EXPECT_EQ(labels, c.labels) << c.what;
  }
  // Entry 0 is Look, 1 opens in the same window, 2 opens in a new one and the last moves up. The
  // actions must carry container 4, slot 3 and, for the move, the item's count of 7.
  const auto entries = container_slot_menu(container(4, 8, {}, true), 3, net::SlotItem{k_bag, std::uint8_t{7}, 0},
                                           {true, true, false}, false);
  EXPECT_EQ(entries[1].action, ContextAction(ca::OpenInSameWindow{4, 3, k_bag}));
  EXPECT_EQ(entries[2].action, ContextAction(ca::UseAt{k_bag, ItemLocation::container(4, 3)}));
  EXPECT_EQ(entries.back().action, ContextAction(ca::MoveInContainer{4, 3, 7, k_bag}));
}

}  // namespace
}  // namespace kavra::app
