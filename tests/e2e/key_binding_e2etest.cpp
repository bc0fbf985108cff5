// Rebinding a walking key in the real program: in the map preview, D first walks east; then the menu
// bar's "Options", its "Keyboard Shortcuts..." and the primary cell of "Walk east" are clicked and L
// is pressed. From then on holding D walks nowhere while holding L walks east to the grid's edge.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "map_preview_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

// The binding cells of the Keyboard Shortcuts grid: buttons 120 points wide, one row of them per
// action, a primary and a secondary column; the grid starts with the eight walking actions (north,
// south, west, east, ...).
std::vector<Box> primary_cells(const Shot& shot) {
  std::map<int, std::vector<Box>> columns;
  for (const Box& box : boxes_of(shot, button_fill, 0, 0, shot.width, shot.height - 40)) {
    if (box.width() >= 110 && box.width() <= 130 && box.height() >= 14 && box.height() <= 26) {
      columns[box.x0].push_back(box);
    }
  }
  for (auto& [x, cells] : columns) {
    if (cells.size() < 8) continue;
    std::ranges::sort(cells, {}, &Box::y0);
    return cells;
  }
  return {};
}

// The "Keyboard Shortcuts..." button: the one wide button above the bar that `before` did not show.
std::optional<Box> new_wide_button(const Shot& shot, const Shot& before) {
  for (const Box& box : boxes_of(shot, button_fill, 0, 0, shot.width, shot.height - 40)) {
    if (box.width() < 100 || box.height() < 14 || box.height() > 30) continue;
    if (button_fill(before.at(box.middle_x(), box.y0 + 1))) continue;
    return box;
  }
  return std::nullopt;
}

class KeyBindingRun : public MapPreviewRun {};

TEST_F(KeyBindingRun, binding_l_to_walk_east_through_options_moves_the_walk_from_d_to_l) {
  std::size_t bound_at = 0;
  std::size_t d_held_from = 0;
  std::size_t d_let_go_at = 0;
  bool captured = false;
  std::optional<Box> walk_east;
  const std::string err = run_preview([&] {
    ScreenDumps dumps = screen_dumps();
    // D walks east as the defaults have it: held until the first step, retried when the press came
    // before the window held the keyboard.
    for (int attempt = 0; attempt < 5; ++attempt) {
      keyboard_->key("d", true);
      if (wait_for_text(err_path(), "map preview echo: step East confirmed", 10s)) break;
      keyboard_->key("d", false);
    }
    keyboard_->key("d", false);

    const std::optional<Shot> start = dumps.until(hud_settled());
    if (!start) return;
    const std::vector<Box> bar = menu_bar_buttons(*start);
    if (bar.size() < 9) return;
    const Box options = bar[8];
    if (!click_on(dumps, *start, options.middle_x(), options.middle_y())) return;
    keyboard_->point_at_centre();
    const std::optional<Shot> with_options =
        dumps.until([&](const Shot& shot) { return new_wide_button(shot, *start).has_value(); });
    if (!with_options) return;
    const Box shortcuts = *new_wide_button(*with_options, *start);
    if (!click_on(dumps, *with_options, shortcuts.middle_x(), shortcuts.middle_y())) return;
    keyboard_->point_at_centre();
    const std::optional<Shot> grid = dumps.until([](const Shot& shot) { return primary_cells(shot).size() >= 8; });
    if (!grid) return;
    walk_east = primary_cells(*grid)[3];

    // A click arms the capture: the cell turns from the button colour to the pressed one.
    if (!click_on(dumps, *grid, walk_east->middle_x(), walk_east->middle_y())) return;
    keyboard_->point_at_centre();
    const auto cell_plain = [&](const Shot& shot) {
      return button_fill(shot.at(walk_east->x0 + 6, walk_east->y0 + 4));
    };
    captured = dumps.until([&](const Shot& shot) { return !cell_plain(shot); }).has_value();
    if (!captured) return;
    keyboard_->tap("l", 100ms);
    if (!dumps.until(cell_plain)) return;
    bound_at = read_all(err_path()).size();

    // D held through three frames walks nowhere.
    d_held_from = read_all(err_path()).size();
    keyboard_->key("d", true);
    for (int frame = 0; frame < 3; ++frame) {
      if (!dumps.next()) break;
    }
    keyboard_->key("d", false);
    // A frame after the release, so that a step D asked for would have been answered.
    dumps.next();
    d_let_go_at = read_all(err_path()).size();

    keyboard_->key("l", true);
    wait_for_text(err_path(), "map preview echo: step East refused at Position { x: 9", 60s);
    keyboard_->key("l", false);
  });

  ASSERT_TRUE(walk_east) << "no Keyboard Shortcuts grid in the dumps\n" << err;
  ASSERT_TRUE(captured) << "the cell did not arm its capture\n" << err;
  ASSERT_GT(bound_at, 0u) << "the capture did not end after L\n" << err;
  ASSERT_GT(d_let_go_at, d_held_from) << err;

  // Before the binding, D walked east from (5, 5, 7).
  const std::vector<int> with_d = east_steps(std::string_view(err).substr(0, bound_at));
  ASSERT_FALSE(with_d.empty()) << err;
  EXPECT_EQ(with_d.front(), 6) << err;
  // Held after it, D asked for no step.
  const std::string_view d_after = std::string_view(err).substr(d_held_from, d_let_go_at - d_held_from);
  EXPECT_EQ(d_after.find("map preview echo: step"), std::string_view::npos) << d_after;
  // L walked east, one tile a step, to the grid's edge, where the echo refused the next step.
  const std::string_view with_l = std::string_view(err).substr(d_let_go_at);
  std::vector<int> want;
  for (int x = with_d.back() + 1; x <= 9; ++x) want.push_back(x);
  EXPECT_EQ(east_steps(with_l), want) << err;
  EXPECT_NE(with_l.find("map preview echo: step East refused at Position { x: 9, y: 5, z: 7 }"), std::string_view::npos)
      << err;
}

}  // namespace
}  // namespace kavra::e2e
