// The characters screen in the real program: logged in automatically against the fake login server
// but told not to choose, the program stays on the screen listing "Ana", and its dump shows the
// panel's first row; a double click on that row connects to the game world.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The first row is the selected one: its fill and its outline.
constexpr Rgb k_selected_row = {74, 54, 28};
constexpr Rgb k_selected_outline = {201, 158, 74};

// The selected row's fill: one large group of its colour, as wide as the panel's list.
std::optional<Box> selected_row(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, k_selected_row, 2); })) {
    if (box.width() >= 300 && box.height() >= 60) return box;
  }
  return std::nullopt;
}

class CharacterScreenRun : public GameSessionRun {
 protected:
  // Logs in without choosing and waits for a dump that shows the list's first row; then runs
  // `then` with that dump and the row. Its standard error.
  template <class Then>
  std::string on_the_list(std::optional<Box>& row, bool& outlined, Then then) {
    start_servers();
    ProgramOptions options = session_options();
    options.env["PELMORA_AUTOLOGIN_NOSELECT"] = "1";
    return run_session(options, [&] {
      if (!wait_for_text(err_path(), "login succeeded: 1 character(s)", 60s)) return;
      keyboard_->point_at_centre();
      ScreenDumps dumps(*keyboard_, root_ / "work" / "frame-dumps");
      // The list arrives with the login's answer; the screen shows it from a later frame on.
      const std::optional<Shot> shown = dumps.until([](const Shot& shot) { return selected_row(shot).has_value(); });
      if (!shown) return;
      row = selected_row(*shown);
      // The outline runs just outside the fill, on the row's left edge.
      outlined = near(shown->at(row->x0 - 1, row->middle_y()), k_selected_outline, 40);
      then(dumps, *shown, *row);
    });
  }
};

TEST_F(CharacterScreenRun, without_the_automatic_choice_the_run_stays_on_the_list_which_the_dump_shows) {
  std::optional<Box> row;
  bool outlined = false;
  bool still_listed = false;
  const std::string err = on_the_list(row, outlined, [&](ScreenDumps& dumps, const Shot&, const Box& first) {
    // A later frame still shows the list: nothing chose a character meanwhile.
    const std::optional<Shot> later = dumps.next();
    still_listed = later && selected_row(*later) && selected_row(*later)->x0 == first.x0;
  });
  ASSERT_TRUE(row) << "no characters panel in the dumps\n" << err;
  EXPECT_TRUE(outlined) << err;
  EXPECT_TRUE(still_listed) << err;
  EXPECT_EQ(err.find("auto-selecting"), std::string::npos) << err;
  EXPECT_EQ(err.find("connecting to game world"), std::string::npos) << err;
  EXPECT_FALSE(game_->login().has_value());
}

// At the few frames a second of this run both clicks are read with one frame's input, or the
// second a frame later: the row still sees a double click.
TEST_F(CharacterScreenRun, a_double_click_on_the_first_row_enters_the_world) {
  std::optional<Box> row;
  bool outlined = false;
  const std::string err = on_the_list(row, outlined, [&](ScreenDumps& dumps, const Shot& shown, const Box& first) {
    // The window is centred on the screen.
    const int left = (keyboard_->screen_width() - shown.width) / 2;
    const int top = (keyboard_->screen_height() - shown.height) / 2;
    keyboard_->point_at(left + first.middle_x(), top + first.middle_y());
    // A frame sees the pointer on the row before the first press.
    if (!dumps.next()) return;
    keyboard_->click(40ms);
    keyboard_->click(40ms);
    wait_for_text(err_path(), "entered world: ", 60s);
  });

  ASSERT_TRUE(row) << "no characters panel in the dumps\n" << err;
  EXPECT_EQ(err.find("auto-selecting"), std::string::npos) << err;
  const std::vector<std::string> road = {
      "login succeeded: 1 character(s)",
      "connecting to game world 127.0.0.1:" + std::to_string(game_->port()) + " as Ana",
      "entered world: player_id=268435456 position=Position { x: 5, y: 5, z: 7 }",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
  ASSERT_TRUE(game_->login().has_value());
  EXPECT_EQ(game_->login()->character, "Ana");
}

}  // namespace
}  // namespace kavra::e2e
