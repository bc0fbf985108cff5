// One pass of the in-game HUD: its steps in order and the conditions on the keyboard.
#include "app/hud/game_hud.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

// Runs the whole HUD pass as the frame body of a UI driver, then checks what it leaves behind:
// ImGui's window records and draw commands, the HUD state, and the queue of intents. The body
// captures the fixture by reference, so a test sets fields of hud or data, runs frames, moves the
// pointer if it needs to, and reads the same fields back. The window lock lives outside the
// fixture, so it is cleared both before and after a test; otherwise one test's lock would carry
// over into the next. The rules for free keys and open popups are plain functions, checked from
// tables without drawing a frame.
class GameHudPass : public ::testing::Test {
 protected:
  GameHudPass() {
    ui::set_windows_locked(false);
    driver.set_body([this] { draw_game_hud(hud, data, intents, dead); });
  }
  ~GameHudPass() override { ui::set_windows_locked(false); }

  test::UiDriver driver;
  ui::GameHud hud;
  HudFrameData data;
  std::vector<UiIntent> intents;
  bool dead = false;
};

TEST_F(GameHudPass, draws_the_bar_then_the_side_windows_in_their_order_then_the_viewport) {
  hud.stats.open = hud.hotkeys.open = hud.options.open = hud.skills.open = hud.chat.open = hud.minimap.open =
      hud.inventory.open = hud.open_key_bindings = true;
  driver.frame(2);
  const char* order[] = {"###game_hud_bottom_bar", "###stats_window",        "###hotkeys_window", "###options_window",
                         "###keybindings_window",  "###skills_window",       "###chat_window",    "###minimap_window",
                         "###inventory_window",    "###game_viewport_window"};
  // ImGui numbers windows from 0 in the order they are begun within a frame, so -1 lets the first
  // window pass the comparison. Being strictly greater at each step pins the sequence, yet other
  // windows may be begun in between.
  int previous = -1;
  for (const char* id : order) {
    const ImGuiWindow* window = ImGui::FindWindowByID(ImHashStr(id));
    ASSERT_NE(window, nullptr) << id;
    EXPECT_TRUE(window->Active) << id;
    EXPECT_GT(window->BeginOrderWithinContext, previous) << id;
    previous = window->BeginOrderWithinContext;
  }
}

TEST_F(GameHudPass, closed_windows_are_not_drawn_and_the_viewport_always_is) {
  // Options and skills are not touched here although the loop below checks them, so the test also
  // relies on both being closed in a default GameHud.
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
  driver.frame(2);
  for (const std::string_view id : {ui::kStatsWindow, ui::kHotkeysWindow, ui::kChatWindow, ui::kMinimapWindow,
                                    ui::kInventoryWindow, ui::kOptionsWindow, ui::kSkillsWindow}) {
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    // ImGui has no record of a window that was never begun, and keeps an inactive record for one
    // that was begun in an earlier frame. Either state means it was not drawn.
    EXPECT_TRUE(window == nullptr || !window->Active) << id;
  }
  EXPECT_TRUE(hud.viewport_rect);
}

TEST_F(GameHudPass, the_window_lock_follows_the_option_from_the_start_of_the_pass) {
  hud.ui.lock_windows = true;
  bool locked_at_bar = false;
  // This body takes the place of the fixture's so that the lock can be read inside the frame,
  // right after the pass returns. A single frame follows each change of the option, so a lock
  // applied one frame late would fail both checks.
  driver.set_body([&] {
    draw_game_hud(hud, data, intents, dead);
    locked_at_bar = ui::windows_locked();
  });
  driver.frame();
  EXPECT_TRUE(locked_at_bar);
  hud.ui.lock_windows = false;
  driver.frame();
  EXPECT_FALSE(locked_at_bar);
}

TEST_F(GameHudPass, keys_are_kept_from_the_hud_while_something_else_holds_the_keyboard) {
  struct Case {
    const char* what;
    bool dead;
    bool walk_blocked;
    bool layouts_name_box;
    bool chat_name_dialog;
    bool free;
  };
  // One blocker is set per row, so a failure names the condition that was missed. The loop writes
  // all the inputs again for each row, and nothing carries over from the row before.
  const Case cases[] = {
      {"nothing", false, false, false, false, true},
      {"death dialog", true, false, false, false, false},
      {"walking keys blocked", false, true, false, false, false},
      {"layouts name box", false, false, true, false, false},
      {"chat's invite dialog", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    hud.walk_keys_blocked = c.walk_blocked;
    hud.text_focus = c.layouts_name_box;
    // The dialog counts as open because the optional holds a value, even an empty string. An empty
    // name box must still keep the keys.
    hud.chat_state.name_dialog = c.chat_name_dialog ? std::optional<std::string>("") : std::nullopt;
    EXPECT_EQ(hud_keys_free(hud, c.dead), c.free) << c.what;
  }
  // Held walking keys are let go when the keyboard is not the HUD's after the windows.
  hud.text_focus = false;
  hud.walk_keys_blocked = true;
  hud.held_walk_direction = 1;
  driver.frame();
  EXPECT_EQ(hud.held_walk_direction, 255);
}

TEST_F(GameHudPass, options_edits_reach_the_hud_and_the_lent_language) {
  hud.options.open = true;
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
  // At the left, clear of the Keyboard Shortcuts window that opens at the screen's centre.
  hud.options.pos = ui::Vec2f{60.0f, 60.0f};
  driver.frame(2);
  driver.click("Show FPS and ping");
  EXPECT_TRUE(hud.ui.performance);
  driver.click("Keyboard Shortcuts...");
  EXPECT_TRUE(hud.open_key_bindings);
  EXPECT_NE(ImGui::FindWindowByID(ui::window_id("keybindings_window")), nullptr);
  driver.click("options_notes_language");
  driver.click("Português");
  EXPECT_TRUE(hud.language_changed);
  // The frame data is not just input: the pass writes the chosen language back into it, and
  // language_changed tells the caller that it did.
  EXPECT_EQ(data.notes_language, ui::ReleaseNotesLanguage::PortugueseBrazil);
}

TEST_F(GameHudPass, dragging_the_minimap_title_moves_the_window_unless_windows_are_locked) {
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.inventory.open = false;
  hud.minimap.open = true;
  const auto drag_title = [&](bool locked) {
    hud.ui.lock_windows = locked;
    // The position is put back before each drag, so the locked run starts from (300, 200) and not
    // from where the first drag ended.
    hud.minimap.pos = ui::Vec2f{300.0f, 200.0f};
    driver.frame(2);
    // Each pointer step gets its own frame, so ImGui sees hover, press, move and release in turn.
    // The pointer goes from (340, 215) to (370, 255), a shift of (30, 40), which takes an unlocked
    // window from (300, 200) to (330, 240).
    driver.move_pointer(340.0f, 215.0f);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.move_pointer(370.0f, 255.0f);
    driver.frame();
    driver.pointer_up();
    driver.frame();
    return *hud.minimap.pos;
  };
  const ui::Vec2f moved = drag_title(false);
  EXPECT_FLOAT_EQ(moved.x, 330.0f);
  EXPECT_FLOAT_EQ(moved.y, 240.0f);
  const ui::Vec2f kept = drag_title(true);
  EXPECT_FLOAT_EQ(kept.x, 300.0f);
  EXPECT_FLOAT_EQ(kept.y, 200.0f);
}

// The textures the inventory window drew in the last frame.
std::vector<ImTextureID> inventory_textures() {
  std::vector<ImTextureID> drawn;
  const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(ui::kInventoryWindow));
  if (window == nullptr) return drawn;
  for (const ImDrawCmd& command : window->DrawList->CmdBuffer) {
    // ImGui may leave commands without elements in a draw list. They put nothing on the screen, so
    // their texture does not count as drawn.
    if (command.ElemCount > 0) drawn.push_back(command.TextureId);
  }
  return drawn;
}

TEST_F(GameHudPass, an_item_dragged_out_of_the_inventory_leaves_its_cell_empty_until_the_drop) {
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = false;
  hud.inventory.open = true;
  // Textures are never dereferenced by the headless driver: any distinct values do.
  const ImTextureID backpack_picture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x1001});
  const ImTextureID empty_picture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x1002});
  // The two pictures are found by different keys: the item's by its id, 2854, and the empty cell's
  // by the slot number, 2. Seeing one or the other tells which state cell 2 was drawn in.
  hud.item_first_sprites[2854] = ui::IconTexture{backpack_picture};
  hud.slot_placeholders[2] = ui::IconTexture{empty_picture};
  data.inventory.cells[2] = SlotItem{false, 0, 2854, false, false, 0};
  const auto shows = [](ImTextureID texture) { return std::ranges::count(inventory_textures(), texture) > 0; };

  driver.frame(2);
  EXPECT_TRUE(shows(backpack_picture));
  EXPECT_FALSE(shows(empty_picture));

  const ImVec2 from = driver.widget("inventory_slot 2").centre();
  const ImVec2 to = driver.widget("inventory_slot 5").centre();
  driver.move_pointer(from.x, from.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  // Twelve pixels is past ImGui's default drag threshold of 6, so the held press becomes a drag
  // and not a click.
  driver.move_pointer(from.x + 12.0f, from.y);
  driver.frame(2);
  EXPECT_FALSE(shows(backpack_picture));
  EXPECT_TRUE(shows(empty_picture));

  driver.move_pointer(to.x, to.y);
  driver.frame(2);
  driver.pointer_up();
  driver.frame(2);
  // The drop is only queued as a request, and exactly once, though two frames run after the
  // release. The pass leaves the cells in data as they were.
  ASSERT_EQ(intents.size(), 1u);
  const auto* move = std::get_if<intent::MoveItem>(&intents[0]);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->from, net::ItemLocation::inventory(2));
  EXPECT_EQ(move->to, net::ItemLocation::inventory(5));
  EXPECT_EQ(move->item_id, 2854);
  // The server has not moved it yet: the cell shows it again.
  EXPECT_TRUE(shows(backpack_picture));
}

TEST_F(GameHudPass, the_chat_dialogs_sit_at_the_centre_and_a_drag_of_their_title_moves_nothing) {
  hud.stats.open = hud.hotkeys.open = hud.minimap.open = hud.inventory.open = false;
  hud.chat.open = true;
  for (const bool channels : {true, false}) {
    hud.chat_state.channel_dialog = channels ? std::optional(ui::ChannelDialog{}) : std::nullopt;
    hud.chat_state.name_dialog = channels ? std::nullopt : std::optional<std::string>("");
    driver.frame(3);
    const char* title = channels ? kChannelsDialogTitle : name_dialog_title(hud.chat_state);
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    ASSERT_NE(window, nullptr) << title;
    ASSERT_TRUE(window->Active) << title;
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    // Position and size are read through the window pointer at each call, so the same check serves
    // before and after the drag. The tolerance of one pixel allows for ImGui placing windows on
    // whole pixels, which can put the centre of an odd size half a pixel off.
    const auto at_centre = [&] {
      EXPECT_NEAR(window->Pos.x + window->Size.x * 0.5f, centre.x, 1.0f) << title;
      EXPECT_NEAR(window->Pos.y + window->Size.y * 0.5f, centre.y, 1.0f) << title;
    };
    at_centre();
    EXPECT_TRUE((window->Flags & ImGuiWindowFlags_NoMove) != 0) << title;
    EXPECT_TRUE((window->Flags & ImGuiWindowFlags_NoResize) != 0) << title;
    EXPECT_TRUE((window->Flags & ImGuiWindowFlags_NoCollapse) != 0) << title;
    // The press lands 10 pixels right of and 5 below the window's corner, within its title bar.
    // The later move is (80, 60) from there, far more than the tolerance, so a window that
    // followed the pointer would fail the second check.
    driver.move_pointer(window->Pos.x + 10.0f, window->Pos.y + 5.0f);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.move_pointer(window->Pos.x + 90.0f, window->Pos.y + 65.0f);
    driver.frame();
    driver.pointer_up();
    driver.frame();
    at_centre();
  }
}

TEST_F(GameHudPass, experience_is_sampled_only_once_the_statistics_have_come) {
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
  // Time comes from the frame data and not from a running clock, so the test moves it on by a
  // second without waiting.
  data.now = ui::ExpClock::time_point{} + std::chrono::hours(1);
  driver.frame(2);
  EXPECT_FALSE(hud.exp_history.start.has_value());
  EXPECT_TRUE(hud.exp_history.samples.empty());
  data.statistics.has_stats = true;
  data.statistics.stats.experience = 1'000'000;
  driver.frame();
  // This frame repeats the same experience a second later. Had the earlier frames stored a zero,
  // the history would start at 0 and show a gain of 1,000,000; as it is, the difference is nothing
  // and no sample is added.
  data.now += std::chrono::seconds(1);
  driver.frame();
  // The first real value starts the history: it is no gain over a zero that was never the player's.
  ASSERT_TRUE(hud.exp_history.start.has_value());
  EXPECT_EQ(hud.exp_history.start->second, 1'000'000u);
  EXPECT_TRUE(hud.exp_history.samples.empty());
}

TEST_F(GameHudPass, escape_counts_the_hud_popups) {
  struct Case {
    const char* what;
    bool toolkit_popup;
    bool channels;
    bool name;
    bool capture;
    bool open;
  };
  const Case cases[] = {
      {"nothing", false, false, false, false, false},           {"a window's menu", true, false, false, false, true},
      {"the Channels dialog", false, true, false, false, true}, {"the name dialog", false, false, true, false, true},
      {"a key being bound", false, false, false, true, true},
  };
  for (const Case& c : cases) {
    hud.chat_state.channel_dialog = c.channels ? std::optional(ui::ChannelDialog{}) : std::nullopt;
    hud.chat_state.name_dialog = c.name ? std::optional<std::string>("") : std::nullopt;
    hud.capture_action = c.capture ? std::optional(ui::KeyAction{}) : std::nullopt;
    // The toolkit's own popup state is passed in as an argument, while the other three are read
    // from the HUD. Any one of them is enough, and an optional holding a default value already
    // counts as open.
    EXPECT_EQ(hud_popup_open(hud, c.toolkit_popup), c.open) << c.what;
  }
}

}  // namespace
}  // namespace kavra::app::hud
