// Hotkeys in the real program: a hotkey typed into the Hotkeys window (its F1 field, sent
// automatically) is written to the character's file at logout, and after logging in again F1
// says it. The window is placed by the character's layout file; its fields are found in the
// program's screen dumps and clicked and typed into through the X test extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file.hpp"
#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "ui/window_layout.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// Where the layout puts the Hotkeys window (window pixels).
constexpr int k_window_x = 300;
constexpr int k_window_y = 120;
constexpr int k_window_w = 420;
constexpr int k_window_h = 300;

// The toolkit's frame fill (text fields, check boxes) over a window: a dark blue.
bool frame_fill(const Rgb& c) {
  return c[2] >= 55 && c[2] <= 110 && c[2] >= c[0] + 30 && c[1] >= c[0] + 8 && c[0] < 60;
}

// The dialog's buttons are blue over its dark grey, in another shade than the HUD's.
bool dialog_blue(const Rgb& c) { return c[2] >= c[0] + 40 && c[2] >= c[1] + 20; }

struct HotkeyRow {
  Box check;
  Box field;
};

// The F1 row of the Hotkeys window: the top-most wide frame (its text field) and the check box left
// of it on the same row.
std::optional<HotkeyRow> first_row(const Shot& shot) {
  std::vector<Box> frames =
      boxes_of(shot, frame_fill, k_window_x, k_window_y, k_window_x + k_window_w, k_window_y + k_window_h);
  std::optional<Box> field;
  for (const Box& box : frames) {
    if (box.width() >= 100 && box.height() >= 12 && box.height() <= 40 && (!field || box.y0 < field->y0)) field = box;
  }
  if (!field) return std::nullopt;
  for (const Box& box : frames) {
    if (box.width() >= 10 && box.width() <= 30 && box.x1 < field->x0 &&
        std::abs(box.middle_y() - field->middle_y()) <= 4) {
      return HotkeyRow{box, *field};
    }
  }
  return std::nullopt;
}

class Hotkeys : public GameSessionRun {
 protected:
  void click_at(int x, int y) {
    keyboard_->point_at(left_ + x, top_ + y);
    std::this_thread::sleep_for(100ms);
    keyboard_->click(1, 80ms);
  }
  bool says(const std::string& text) const {
    const test::ByteVec wanted = test::WireBuilder().str(text).take();
    for (const test::ByteVec& request : game_->requests()) {
      if (request.empty() || request[0] != 0x96) continue;
      if (std::search(request.begin(), request.end(), wanted.begin(), wanted.end()) != request.end()) return true;
    }
    return false;
  }
  int left_ = 0;
  int top_ = 0;
};

TEST_F(Hotkeys, a_hotkey_set_in_the_window_survives_logout_and_login) {
  start_servers();
  ProgramOptions options = session_options();
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{1280, 720};
  layout.hotkeys = ui::WindowGeometry{ui::Vec2f{k_window_x, k_window_y}, ui::Vec2f{k_window_w, k_window_h}, 1.0f, true};
  fs::create_directories(root_ / "layouts");
  ASSERT_TRUE(core::write_file_atomic(root_ / "layouts" / "Ana.layout", ui::write_window_layout(layout)));

  std::optional<HotkeyRow> row;
  bool logout_sent = false;
  bool said_after_login = false;
  std::string file_after_logout;
  const std::string err = run_session(options, [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps shots(*keyboard_, root_ / "work" / "frame-dumps");
    const std::optional<Shot> shown = shots.until([](const Shot& shot) { return first_row(shot).has_value(); });
    if (!shown) return;
    left_ = (keyboard_->screen_width() - shown->width) / 2;
    top_ = (keyboard_->screen_height() - shown->height) / 2;
    row = first_row(*shown);
    // The text first (a click near the field's right end), then the check box.
    click_at(row->field.x1 - 6, row->field.middle_y());
    if (!shots.next()) return;
    for (const char* key : {"u", "t", "e", "v", "o", "space", "l", "u", "x"}) keyboard_->tap(key, 40ms);
    keyboard_->tap("Return", 60ms);
    if (!shots.next()) return;
    click_at(row->check.middle_x(), row->check.middle_y());
    if (!shots.next()) return;

    // Ctrl+L asks to log out; "Yes" sits left of the dialog's centre under the question.
    keyboard_->point_at_centre();
    keyboard_->key("Control_L", true);
    keyboard_->tap("l", 80ms);
    keyboard_->key("Control_L", false);
    const auto yes_in = [](const Shot& shot) -> std::optional<Box> {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      const std::vector<Box> boxes = boxes_of(shot, dialog_blue, cx - 120, cy, cx - 2, cy + 60);
      if (boxes.empty()) return std::nullopt;
      return boxes.front();
    };
    const std::optional<Shot> dialog = shots.until([&](const Shot& shot) { return yes_in(shot).has_value(); });
    if (!dialog) return;
    const Box yes = *yes_in(*dialog);
    click_at(yes.middle_x(), yes.middle_y());
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!logout_sent && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game_->requests())
        logout_sent = logout_sent || request == test::ByteVec{0x14};
      std::this_thread::sleep_for(20ms);
    }
    if (!logout_sent) return;
    game_->close_connection();
    if (!wait_for_text(err_path(), "left the game for the characters screen: ", 30s)) return;
    file_after_logout = read_all(root_ / "layouts" / "Ana.hotkeys");

    // Enter again: Return on the list chooses its selected first row.
    keyboard_->point_at_centre();
    for (int tries = 0; tries < 20 && occurrences(err_path(), "entered world: ") < 2; ++tries) {
      keyboard_->tap("Return", 80ms);
      wait_for_count(err_path(), "entered world: ", 2);
    }
    if (occurrences(err_path(), "entered world: ") < 2) return;
    if (!shots.next()) return;
    keyboard_->tap("F1", 80ms);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!(said_after_login = says("utevo lux")) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
  });
  ASSERT_TRUE(row) << "no Hotkeys window in the dumps\n" << err;
  ASSERT_TRUE(logout_sent) << err;
  EXPECT_TRUE(file_after_logout.starts_with("1|utevo lux\n")) << file_after_logout << "\n" << err;
  EXPECT_TRUE(said_after_login) << err;
}

}  // namespace
}  // namespace kavra::e2e
