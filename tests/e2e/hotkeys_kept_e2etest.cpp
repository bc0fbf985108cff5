// A hotkey set in the real program's Hotkeys window outlives a logout: in a game session against the
// fake servers, in the Hotkeys window (open in the first layout) F1's "Send automatically" box is
// ticked, a click into its text field gives the field the keyboard, "hello" is typed there and Enter
// lets it go; the menu bar's "Hotkeys" closes the window and the player logs out. The character's
// hotkeys file then holds the hotkey; entering the world again, the bar's button opens the window,
// which shows it in F1's row, and pressing F1 says it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "net/protocol_types.hpp"
#include "road_stops.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The menu bar's eighth button.
constexpr std::size_t k_hotkeys_button = 7;

// The rows the window shows at its default size at the least (F1 to F3).
constexpr std::size_t k_rows_shown = 3;

// The fill of the toolkit's fields and boxes over the HUD's windows.
bool field_fill(const Rgb& c) { return near(c, {28, 46, 72}, 4); }

// A row of the Hotkeys window: its "Send automatically" box and its text field, both in the
// field fill.
struct HotkeyRow {
  Box check;
  Box text;
};

// The rows the window shows, top to bottom (F1 first): fields of the fill at least 100 points wide
// with a box about as high at their left, above the menu bar.
std::vector<HotkeyRow> hotkey_rows(const Shot& shot) {
  std::vector<Box> fields;
  std::vector<Box> checks;
  for (const Box& box : boxes_of(shot, field_fill, 0, 0, shot.width, shot.height - 40)) {
    if (box.height() < 14 || box.height() > 26) continue;
    if (box.width() >= 100) fields.push_back(box);
    if (box.width() >= 14 && box.width() <= 26) checks.push_back(box);
  }
  std::vector<HotkeyRow> rows;
  for (const Box& field : fields) {
    for (const Box& check : checks) {
      if (std::abs(check.middle_y() - field.middle_y()) <= 2 && check.x1 < field.x0 && field.x0 - check.x1 <= 12) {
        rows.push_back({check, field});
      }
    }
  }
  std::ranges::sort(rows, {}, [](const HotkeyRow& row) { return row.text.y0; });
  return rows;
}

// Typed letters are drawn near white; the field's "unbound" hint is grey.
int typed_pixels(const Shot& shot, const Box& field) {
  int count = 0;
  for (int y = field.y0; y <= field.y1; ++y) {
    for (int x = field.x0; x <= field.x1; ++x) {
      const Rgb c = shot.at(x, y);
      count += c[0] >= 200 && c[1] >= 200 && c[2] >= 200 ? 1 : 0;
    }
  }
  return count;
}

// A ticked box shows its mark, a colour other than the fill, in its middle.
int ticked_pixels(const Shot& shot, const Box& check) {
  int count = 0;
  for (int y = check.y0 + 3; y <= check.y1 - 3; ++y) {
    for (int x = check.x0 + 3; x <= check.x1 - 3; ++x) count += field_fill(shot.at(x, y)) ? 0 : 1;
  }
  return count;
}

test::ByteVec say(std::string_view text) {
  return test::WireBuilder().u8(0x96).u8(net::speak_type_wire_byte(net::SpeakType::Say)).str(std::string(text)).take();
}

std::vector<test::ByteVec> says_of(const test::FakeGameServer& game) {
  std::vector<test::ByteVec> out;
  for (const test::ByteVec& request : game.requests()) {
    if (!request.empty() && request[0] == 0x96) out.push_back(request);
  }
  return out;
}

// The characters screen's selected row: one large group of its fill.
bool character_row_shown(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {74, 54, 28}, 2); })) {
    if (box.width() >= 300 && box.height() >= 60) return true;
  }
  return false;
}

class HotkeysKept : public GameSessionRun {
 protected:
  // A click on a point of the program's window (centred on the screen): a frame sees the pointer
  // there before the press. The pointer stays until `let_go` frames have passed after the release,
  // so that a button takes the release while it is under the pointer; none for a click that gives a
  // field the keyboard, as no dump is taken while it holds it.
  bool click_at(ScreenDumps& dumps, int x, int y, int let_go = 2) {
    keyboard_->point_at(left_ + x, top_ + y);
    if (!dumps.next()) return false;
    keyboard_->click(100ms);
    for (int frame = 0; frame < let_go; ++frame) {
      if (!dumps.next()) return false;
    }
    return true;
  }

  // The first dump whose Hotkeys window shows at least F1 to F3: `shot` when it does, else one after
  // a click on the menu bar's "Hotkeys".
  std::optional<Shot> open_hotkeys(ScreenDumps& dumps, const Shot& shot) {
    if (hotkey_rows(shot).size() >= k_rows_shown) return shot;
    const std::vector<Box> bar = menu_bar_buttons(shot);
    if (bar.size() <= k_hotkeys_button) return std::nullopt;
    const Box button = bar[k_hotkeys_button];
    if (!click_at(dumps, button.middle_x(), button.middle_y())) return std::nullopt;
    keyboard_->point_at_centre();
    return dumps.until([](const Shot& s) { return hotkey_rows(s).size() >= k_rows_shown; });
  }

  int left_ = 0;
  int top_ = 0;
};

TEST_F(HotkeysKept, a_hotkey_typed_into_the_window_is_on_disk_after_logout_and_shown_and_said_after_login) {
  start_servers();
  const fs::path err = err_path();
  test::FakeGameServer& game = *game_;
  std::optional<Shot> edited;
  std::optional<Shot> shown_again;
  std::optional<HotkeyRow> first_row;
  std::string file_after_logout;
  std::vector<test::ByteVec> says_before_f1;
  bool logout_sent = false;

  const std::string log = run_session(session_options(), [&] {
    if (!wait_for_text(err, "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps dumps(*keyboard_, root_ / "work" / "frame-dumps");
    const std::optional<Shot> start = dumps.until(hud_settled());
    if (!start) return;
    left_ = (keyboard_->screen_width() - start->width) / 2;
    top_ = (keyboard_->screen_height() - start->height) / 2;

    // The window, its box for F1 ticked.
    const std::optional<Shot> opened = open_hotkeys(dumps, *start);
    if (!opened) return;
    first_row = hotkey_rows(*opened).front();
    if (!click_at(dumps, first_row->check.middle_x(), first_row->check.middle_y())) return;
    keyboard_->point_at_centre();
    if (!dumps.until([&](const Shot& s) { return ticked_pixels(s, first_row->check) > 4; })) return;

    // A click into F1's field gives it the keyboard; the letters go there, and Enter lets it go.
    if (!click_at(dumps, first_row->text.middle_x(), first_row->text.middle_y(), 0)) return;
    if (!wait_for_text(err, "hotkeys window: the F1 text has the keyboard", 30s)) return;
    type_text(*keyboard_, "hello");
    keyboard_->tap("Return", 100ms);
    keyboard_->point_at_centre();
    // While the field holds the keyboard no dump is taken: this one comes after it let go.
    edited = dumps.until([&](const Shot& s) { return typed_pixels(s, first_row->text) > 20; });
    if (!edited) return;
    says_before_f1 = says_of(game);

    // The window closes with the bar's button.
    const std::vector<Box> bar = menu_bar_buttons(*edited);
    if (bar.size() <= k_hotkeys_button) return;
    if (!click_at(dumps, bar[k_hotkeys_button].middle_x(), bar[k_hotkeys_button].middle_y())) return;
    keyboard_->point_at_centre();
    const std::optional<Shot> closed = dumps.until([](const Shot& s) { return hotkey_rows(s).empty(); });
    if (!closed) return;

    // "Logout" ends the bar at the window's right edge; "Yes" on its confirmation.
    const auto bar_shows_logout = [](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_row(shot);
      return !buttons.empty() && buttons.back().x1 >= shot.width - 20 && !any_held(shot, buttons);
    };
    const std::optional<Shot> with_logout = dumps.until(bar_shows_logout);
    if (!with_logout) return;
    const Box logout = menu_bar_row(*with_logout).back();
    if (!click_at(dumps, logout.middle_x(), logout.middle_y())) return;
    keyboard_->point_at_centre();
    const auto yes_in = [](const Shot& shot) -> std::optional<Box> {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      return button_in(shot, cx - 120, cy, cx - 2, cy + 60);
    };
    const std::optional<Shot> dialog = dumps.until([&](const Shot& shot) { return yes_in(shot).has_value(); });
    if (!dialog) return;
    const Box yes = *yes_in(*dialog);
    if (!click_at(dumps, yes.middle_x(), yes.middle_y())) return;
    keyboard_->point_at_centre();
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!logout_sent && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game.requests()) logout_sent = logout_sent || request == test::ByteVec{0x14};
      std::this_thread::sleep_for(20ms);
    }
    if (!logout_sent) return;
    game.close_connection();
    if (!wait_for_text(err, "left the game for the characters screen: ", 30s)) return;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(root_ / "layouts", missing)) {
      if (entry.path().extension() == ".hotkeys") file_after_logout = read_all(entry.path());
    }

    // Back on the list, Enter enters the world again with the chosen character.
    if (!dumps.until(character_row_shown)) return;
    keyboard_->tap("Return", 100ms);
    if (!wait_for_count(err, "entered world: ", 2)) return;
    const std::optional<Shot> world = dumps.until(hud_settled());
    if (!world) return;
    shown_again = open_hotkeys(dumps, *world);
    if (!shown_again) return;

    // F1 says the hotkey.
    keyboard_->tap("F1", 100ms);
    const auto said_by = std::chrono::steady_clock::now() + 30s;
    while (says_of(game).size() <= says_before_f1.size() && std::chrono::steady_clock::now() < said_by) {
      std::this_thread::sleep_for(20ms);
    }
    game.close_connection();
    wait_for_text(err, "left the game for the ", 30s);
  });

  ASSERT_TRUE(first_row) << "no Hotkeys window after a click on the bar's button\n" << log;
  ASSERT_TRUE(edited) << "the F1 field never showed the typed text\n" << log;
  // The letters went to the field, not to the chat.
  EXPECT_TRUE(says_before_f1.empty()) << log;
  ASSERT_TRUE(logout_sent) << log;
  EXPECT_TRUE(file_after_logout.starts_with("1|hello\n")) << "the character's hotkeys file:\n"
                                                          << file_after_logout << "\n"
                                                          << log;

  ASSERT_TRUE(shown_again) << "no Hotkeys window after entering again\n" << log;
  const std::vector<HotkeyRow> rows = hotkey_rows(*shown_again);
  EXPECT_GT(typed_pixels(*shown_again, rows[0].text), 20) << "F1's row shows the hotkey";
  EXPECT_GT(ticked_pixels(*shown_again, rows[0].check), 4) << "F1 sends by itself";
  EXPECT_EQ(typed_pixels(*shown_again, rows[1].text), 0) << "F2 stays unbound";

  const std::vector<std::string> road = {
      "entered world: ",
      "hotkeys window: the F1 text has the keyboard",
      "left the game for the characters screen: ",
      "entered world: ",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(says_of(game), (std::vector<test::ByteVec>{say("hello")})) << log;
  EXPECT_EQ(game.connections(), 2u);
}

}  // namespace
}  // namespace kavra::e2e
