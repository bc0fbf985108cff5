// The demo village as `make demo` plays it: the real program against the demo's own game server
// (tests/support/demo_village_server), on one road. A word said shows over Ana; the backpack opens
// from the inventory and closes from its window; the chest opens within reach and an item dragged
// from it into the backpack leaves the one and arrives in the other; an apple bought from Lena costs
// its price and lands in the backpack; a look at Lena names her; an apple bought from Lena costs its
// price in the coins Ana carries, the shop's gold and her capacity change with it; a step into the
// pond is refused and Ana stays on the shore.
// Each stop waits for the program's log, the village's messages or the screen, and checks the
// screen dumps.
// A second road takes the demo's own login server: a character created with the creation form
// joins the list and enters the village as itself (the Skills window reads its level 1, not Ana's
// 8); after a logout the list is fetched again under the account's number and the character enters
// again.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "default_view.hpp"
#include "display_capture.hpp"
#include "game_session_run.hpp"
#include "login_on_display.hpp"
#include "road_stops.hpp"
#include "screen_shots.hpp"
#include "tests/support/demo_login.hpp"
#include "tests/support/demo_village_server.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::e2e {
namespace {
// The unity build puts this file beside the other runs: its helpers keep a namespace of their own.
namespace village_road {

namespace fs = std::filesystem;
namespace village = test::village;
using namespace std::chrono_literals;

// The HUD's default game view (default_view.hpp), with the middle of the player's tile at its centre.
constexpr int k_view_x = k_view_centre_x;
constexpr int k_view_y = k_view_centre_y;
constexpr int k_tile = k_view_tile;

// The container slots' fill.
bool slot_fill(const Rgb& c) { return c == Rgb{40, 40, 40}; }

// The slots of container windows: squares of their fill, left to right and top to bottom.
std::vector<Box> slots_of(const Shot& shot) {
  std::vector<Box> slots;
  for (const Box& box : boxes_of(shot, slot_fill)) {
    if (box.width() >= 30 && box.width() <= 80 && std::abs(box.width() - box.height()) <= 2) slots.push_back(box);
  }
  return slots;
}

// A slot that draws no item: nearly all of it its fill.
bool empty_slot(const Shot& shot, const Box& slot) {
  int fill = 0;
  for (int y = slot.y0; y <= slot.y1; ++y) {
    for (int x = slot.x0; x <= slot.x1; ++x) fill += shot.contains(x, y) && slot_fill(shot.at(x, y));
  }
  return fill * 10 >= slot.width() * slot.height() * 9;
}

// The slots `after` has that `before` had not (a window that opened).
std::vector<Box> new_slots(const Shot& before, const Shot& after) {
  std::vector<Box> out;
  const std::vector<Box> old = slots_of(before);
  for (const Box& box : slots_of(after)) {
    const bool known = std::ranges::any_of(old, [&](const Box& o) { return o.x0 == box.x0 && o.y0 == box.y0; });
    if (!known) out.push_back(box);
  }
  std::ranges::sort(out, [](const Box& a, const Box& b) { return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0; });
  return out;
}

int changed_in(const Shot& a, const Shot& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) n += a.contains(x, y) && b.contains(x, y) && a.at(x, y) != b.at(x, y);
  }
  return n;
}

template <class Test>
int count_in(const Shot& shot, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) n += test(shot.at(x, y)) ? 1 : 0;
  }
  return n;
}

bool yellow(const Rgb& p) { return p[0] >= 230 && p[1] >= 230 && p[2] <= 40; }
// A description's green (0x00eb00, its letters' edges darker), in the middle of the view.
bool description_green(const Rgb& p) { return p[1] >= 150 && p[0] <= 30 && p[2] <= 30; }
bool water(const Rgb& p) { return p[2] > p[0] + 60 && p[2] > p[1] + 30; }
bool grass(const Rgb& p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }

// The backpack's brown (no other picture of the village has it) in the inventory, which opens over
// the game view's top-left corner.
bool backpack_brown(const Rgb& p) { return p == Rgb{124, 80, 42}; }

std::optional<Box> inventory_backpack(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : boxes_of(shot, backpack_brown, 0, 0, 400, 300)) {
    if (!found || box.pixels > found->pixels) found = box;
  }
  return found;
}

// The inventory's capacity box (its fill 0x141414, 44 × 34 points, right of the badge box of the
// same fill): the rightmost box of that fill and size in the inventory's corner.
std::optional<Box> capacity_box(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : boxes_of(
           shot,
           [](const Rgb& c) {
             return c == Rgb{20, 20, 20};
           },
           0, 0, 400, 300)) {
    if (box.width() < 38 || box.width() > 46 || box.height() < 28 || box.height() > 36) continue;
    if (!found || box.x0 > found->x0) found = box;
  }
  return found;
}

// The title bar of a toolkit window in its active blue (the NPC's window), at least 150 wide.
std::optional<Box> npc_title(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {41, 74, 122}, 2); })) {
    if (box.width() >= 150 && box.height() >= 12 && box.height() <= 30) return box;
  }
  return std::nullopt;
}

// The close button (a square of its grey) of the container window whose slots are given: the
// nearest one above them, inside their columns.
std::optional<Box> close_button_over(const Shot& shot, const std::vector<Box>& slots) {
  if (slots.empty()) return std::nullopt;
  const int left = std::ranges::min(slots, {}, &Box::x0).x0;
  const int right = std::ranges::max(slots, {}, &Box::x1).x1;
  const int top = std::ranges::min(slots, {}, &Box::y0).y0;
  std::optional<Box> found;
  for (const Box& box : boxes_of(
           shot,
           [](const Rgb& c) {
             return c == Rgb{60, 60, 60};
           },
           left, top - 80, right + 40, top)) {
    if (box.width() < 12 || box.width() > 30 || box.height() < 12 || box.height() > 30) continue;
    if (!found || box.y0 > found->y0) found = box;
  }
  return found;
}

// The shop's first "Buy" of its rows (48 × 20 points, the apple's): the highest button of that size
// above the menu bar, lit or not.
std::optional<Box> first_buy_button(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : boxes_of(shot, button_face, 0, 0, shot.width, shot.height - 40)) {
    if (box.width() < 44 || box.width() > 56 || box.height() < 16 || box.height() > 24) continue;
    if (!found || box.y0 < found->y0) found = box;
  }
  return found;
}

// The shop's search field (its fill 0x21324b or a few steps from it, as what lies under the window
// shows through; 320 points wide): the row of the shop's tabs and its gold ("Buy  Sell  Gold: 20") lies right above it.
std::optional<Box> search_field(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {33, 50, 75}, 4); })) {
    if (box.width() < 300 || box.width() > 340 || box.height() < 14 || box.height() > 26) continue;
    if (!found || box.y0 < found->y0) found = box;
  }
  return found;
}

// The pixels of the shop's gold ("Gold: 20", right of the tabs) that differ between two dumps, each
// read above its own search field: the conversation over it moves the rows between dumps.
int gold_changes(const Shot& a, const Shot& b) {
  const std::optional<Box> at_a = search_field(a);
  const std::optional<Box> at_b = search_field(b);
  if (!at_a || !at_b) return 0;
  int n = 0;
  for (int dy = 4; dy <= 20; ++dy) {
    for (int dx = 55; dx <= 140; ++dx) {
      const int ya = at_a->y0 - dy;
      const int yb = at_b->y0 - dy;
      if (!a.contains(at_a->x0 + dx, ya) || !b.contains(at_b->x0 + dx, yb)) continue;
      n += a.at(at_a->x0 + dx, ya) != b.at(at_b->x0 + dx, yb) ? 1 : 0;
    }
  }
  return n;
}

// The confirmation's "Yes": a button of the dialogs' blue (lit under the pointer) left of the
// screen's middle, under it.
std::optional<Box> yes_button(const Shot& shot) {
  const int cx = shot.width / 2;
  const int cy = shot.height / 2;
  for (const Box& box : boxes_of(
           shot,
           [](const Rgb& c) {
             return near(c, {35, 69, 108}, 3) || near(c, {66, 150, 250}, 6);
           },
           cx - 140, cy - 20, cx - 2, cy + 90)) {
    if (box.width() >= 60 && box.width() <= 100 && box.height() >= 18 && box.height() <= 30) return box;
  }
  return std::nullopt;
}

bool has_text(const std::vector<test::ByteVec>& messages, std::uint8_t opcode, std::string_view text) {
  return std::ranges::any_of(messages, [&](const test::ByteVec& m) {
    return !m.empty() && m[0] == opcode && std::string(m.begin(), m.end()).find(text) != std::string::npos;
  });
}

// The characters screen's selected row: one large group of its fill, as wide as the panel's list.
std::optional<Box> selected_row(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {74, 54, 28}, 2); })) {
    if (box.width() >= 300 && box.height() >= 60) return box;
  }
  return std::nullopt;
}

// The panel's buttons in their fill: "Create new character" is the one of the panel's full width,
// "Create character" on the creation form the left of the two half-width ones.
std::vector<Box> panel_buttons(const Shot& shot) {
  return boxes_of(shot, [](const Rgb& c) { return near(c, {58, 42, 25}, 3); });
}
std::optional<Box> new_character_button(const Shot& shot) {
  for (const Box& box : panel_buttons(shot)) {
    if (box.width() >= 300 && box.height() >= 24) return box;
  }
  return std::nullopt;
}
std::optional<Box> create_character_button(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : panel_buttons(shot)) {
    if (box.width() >= 120 && box.width() < 300 && box.height() >= 28 && (!found || box.x0 < found->x0)) found = box;
  }
  return found;
}

// The Skills window's level bar: a strip of 0x282828 under the "Level" row, 120 × 6 points, green
// only as far as the level has gone on (not at all at a new character's start).
std::optional<Box> level_bar(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return c == Rgb{40, 40, 40}; })) {
    if (box.width() >= 60 && box.height() <= 10 && box.width() >= 10 * box.height()) return box;
  }
  return std::nullopt;
}

// The text's light grey over the windows' dark background.
bool ink(const Rgb& c) {
  return std::min({c[0], c[1], c[2]}) >= 140 && std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 40;
}

// The value of the "Level" row, right of its name, as rows of '#' (ink) and '.': the first group of
// glyphs after the gap that follows the name. Empty when the row shows no such group.
std::vector<std::string> level_value(const Shot& shot) {
  const std::optional<Box> bar = level_bar(shot);
  if (!bar) return {};
  const int top = std::max(bar->y0 - 20, 0);
  const int bottom = bar->y0 - 1;
  const auto column_inked = [&](int x) {
    for (int y = top; y <= bottom; ++y) {
      if (shot.contains(x, y) && ink(shot.at(x, y))) return true;
    }
    return false;
  };
  // The name's glyphs, the gap after them (wider than any gap inside a word), then the value's.
  constexpr int k_gap = 12;
  int x = bar->x0;
  while (x < shot.width && !column_inked(x)) ++x;
  int blank = 0;
  for (; x < shot.width && blank < k_gap; ++x) blank = column_inked(x) ? 0 : blank + 1;
  while (x < shot.width && !column_inked(x)) ++x;
  const int first = x;
  blank = 0;
  int last = first;
  for (; x < shot.width && blank < 3; ++x) {
    if (column_inked(x)) {
      last = x;
      blank = 0;
    } else {
      ++blank;
    }
  }
  if (first >= shot.width) return {};
  std::vector<std::string> rows;
  for (int y = top; y <= bottom; ++y) {
    std::string row;
    for (int cx = first; cx <= last; ++cx) row += ink(shot.at(cx, y)) ? '#' : '.';
    if (row.find('#') != std::string::npos) rows.push_back(row);
  }
  return rows;
}

// Tells a 1 from an 8 by their strokes: a 1 is one upright stroke (its flag, blurred at the edges,
// may cross two in the upper half), an 8 crosses two strokes in its upper and in its lower bowl. 0
// for anything else (more than one glyph, or none).
int one_or_eight(const std::vector<std::string>& glyph) {
  if (glyph.size() < 6) return 0;
  const auto runs = [](const std::string& row) {
    int n = 0;
    for (std::size_t x = 0; x < row.size(); ++x) n += row[x] == '#' && (x == 0 || row[x - 1] != '#') ? 1 : 0;
    return n;
  };
  const std::size_t half = glyph.size() / 2;
  bool upper_bowl = false;
  bool lower_bowl = false;
  for (std::size_t y = 0; y < glyph.size(); ++y) {
    const int n = runs(glyph[y]);
    if (n > 2) return 0;
    if (n == 2 && y < half) upper_bowl = true;
    if (n == 2 && y >= half) lower_bowl = true;
  }
  if (upper_bowl && lower_bowl) return 8;
  if (lower_bowl) return 0;
  // The upright: one column inked in at least three rows of four.
  for (std::size_t x = 0; x < glyph.front().size(); ++x) {
    const auto inked = std::ranges::count_if(glyph, [x](const std::string& row) { return row[x] == '#'; });
    if (inked * 4 >= static_cast<std::ptrdiff_t>(glyph.size()) * 3) return 1;
  }
  return 0;
}

std::string joined_rows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class DemoVillage : public GameSessionRun {
 protected:
  // Waits until `done` holds, up to `limit`.
  static bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // A point of the program's window on the screen.
  void point(int x, int y) { keyboard_->point_at(left_ + x, top_ + y); }
  // A click at a point of the program's window, with a frame between each change.
  bool click(int x, int y, unsigned button) {
    point(x, y);
    if (!next_dump()) return false;
    keyboard_->button(button, true);
    if (!next_dump()) return false;
    keyboard_->button(button, false);
    return next_dump();
  }
  // The program's window as the display shows it now: while the toolkit holds the keys (a button
  // held down, the shop's confirmation) F10 takes no dump, but the screen can still be read.
  std::optional<Shot> on_screen() const { return screen_->centre(width_, height_); }
  // Reads the screen until it shows what `shows` looks for; none after `limit`.
  std::optional<Shot> until_on_screen(const std::function<bool(const Shot&)>& shows,
                                      std::chrono::seconds limit = 30s) const {
    std::optional<Shot> found;
    wait_until(
        [&] {
          found = on_screen();
          return found && shows(*found);
        },
        limit);
    if (found && !shows(*found)) found.reset();
    return found;
  }

  // A drag with the primary button from a container slot to a point, until the server has a move
  // request (at most three tries). The press is taken while a dump shows the pointer over the slot;
  // once the pointer has left it with the button down, the slot stops drawing its item, and only
  // then does the pointer go on to the drop point and let go.
  bool drag(const Box& from, int x1, int y1) {
    const auto moves = [&] {
      const std::vector<test::ByteVec> requests = village_->game().requests();
      return std::ranges::count_if(requests, [](const test::ByteVec& r) { return !r.empty() && r[0] == 0x78; });
    };
    const auto before = moves();
    for (int tries = 0; tries < 3 && moves() == before; ++tries) {
      point(from.middle_x(), from.middle_y());
      if (!next_dump() || !next_dump()) return false;
      keyboard_->button(1, true);
      point(from.middle_x() + (x1 - from.middle_x()) / 4, from.middle_y() + (y1 - from.middle_y()) / 4);
      const bool lifted = until_on_screen([&](const Shot& s) { return empty_slot(s, from); }).has_value();
      if (lifted) point(x1, y1);
      keyboard_->button(1, false);
      if (lifted) wait_until([&] { return moves() > before; });
    }
    return moves() > before && next_dump();
  }

  // The pointer on the shop's first "Buy", lit under it in a dump. Lena's words join the
  // conversation above the rows and move them down until it is full, so the pointer follows the
  // button from dump to dump until one shows it there.
  bool point_at_first_buy(RoadPictures& pictures) {
    const auto lit = [&](const Shot& shot) {
      const std::optional<Box> buy = first_buy_button(shot);
      if (!buy) return false;
      if (near(shot.at(buy->x0 + 2, buy->middle_y()), {66, 150, 250}, 6)) return true;
      point(buy->middle_x(), buy->middle_y());
      return false;
    };
    return pictures.until(lit).has_value();
  }

  // One step by key: held until the village has answered it (a step or its refusal).
  bool step(const char* key) {
    const test::FakePos from = village_->player_position();
    const std::size_t refusals = count_sent(0xB5);
    keyboard_->key(key, true);
    const bool answered =
        wait_until([&] { return village_->player_position() != from || count_sent(0xB5) > refusals; });
    keyboard_->key(key, false);
    return answered && next_dump() && next_dump();
  }
  bool steps(const char* key, int n) {
    for (int i = 0; i < n; ++i) {
      if (!step(key)) return false;
    }
    return true;
  }

  // Waits until the log holds `text` at least `n` times.
  bool logged(std::string_view text, std::size_t n) { return wait_for_count(err_path(), text, n); }
  std::size_t logged_now(std::string_view text) { return occurrences(err_path(), text); }

  std::size_t count_sent(std::uint8_t opcode) const {
    const std::vector<test::ByteVec> sent = village_->sent();
    return static_cast<std::size_t>(
        std::ranges::count_if(sent, [&](const test::ByteVec& m) { return !m.empty() && m[0] == opcode; }));
  }

  // Clicks the button until a dump shows its effect: at most three clicks (a click that comes a
  // frame after a window changed under the pointer is now and then missed).
  std::optional<Shot> click_until(RoadPictures& pictures, const Box& button,
                                  const std::function<bool(const Shot&)>& done) {
    for (int tries = 0; tries < 3; ++tries) {
      keyboard_->point_at_centre();
      point(button.middle_x(), button.middle_y());
      keyboard_->click(100ms);
      keyboard_->point_at_centre();
      if (auto shown = pictures.until(done, 15s)) return std::move(shown->second);
    }
    return std::nullopt;
  }

  std::optional<test::DemoVillageServer> village_;
  std::optional<test::DemoLogin> accounts_;
  std::optional<DisplayCapture> screen_;
  // Where the program's window lies on the screen, and its size.
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
};

TEST_F(DemoVillage, the_village_answers_speech_containers_moves_the_shop_and_walks) {
  test::write_demo_world_files(root_ / "village" / "assets", root_ / "village" / "data");
  village_.emplace(std::chrono::minutes(10));
  const std::uint16_t port = village_->port();
  login_.emplace(
      [port](const test::LoginRequestSeen&) { return test::LoginAction::reply(test::demo_village_login_reply(port)); },
      std::chrono::minutes(10));
  ProgramOptions options = session_options("debug");
  options.env["KAVRA_ASSETS_DIR"] = (root_ / "village" / "assets").string();
  options.env["PELMORA_DATA_DIR"] = (root_ / "village" / "data").string();
  FakeKeyboard& keys = *keyboard_;
  RoadPictures pictures(keys, root_ / "work" / "frame-dumps", road_folder(root_));

  std::string failed_at;
  const auto check = [&](const std::string& stop, bool ok) {
    if (!ok && failed_at.empty()) {
      failed_at = stop;
      pictures.keep_newest("failed-" + stop);
    }
    return ok;
  };
  std::optional<Shot> said_shot;
  std::vector<Box> backpack_slots;
  std::vector<Box> chest_slots;
  std::optional<Shot> before_drag;
  std::optional<Shot> after_drag;
  std::optional<Shot> before_buy;
  std::optional<Shot> after_buy;
  std::optional<Shot> on_shore;
  bool finished = false;

  const std::string err = run_session(options, [&] {
    if (!check("entered", wait_for_text(err_path(), "entered world: ", 60s))) return;
    keys.point_at_centre();
    const std::optional<Shot> first = pictures.next();
    if (!check("first dump", first.has_value())) return;
    width_ = first->width;
    height_ = first->height;
    left_ = (keys.screen_width() - width_) / 2;
    top_ = (keys.screen_height() - height_) / 2;
    screen_.emplace(display_->name());
    if (!check("screen", screen_->ready())) return;
    // The arrival filled the inventory: its backpack slot shows the backpack.
    if (!check("arrival",
               pictures.until([](const Shot& s) { return inventory_backpack(s).has_value(); }).has_value())) {
      return;
    }

    // A word said: the village echoes it as Ana's speech, which shows over her.
    keys.tap("Return", 100ms);
    type_text(keys, "good morning");
    keys.tap("Return", 100ms);
    if (!check("speech echo", wait_until([&] { return has_text(village_->sent(), 0xAA, "good morning"); }))) return;
    said_shot = pictures.stop("said", [](const Shot& s) {
      return count_in(s, k_view_x - 80, k_view_y - 140, k_view_x + 80, k_view_y - 30, yellow) > 40;
    });
    if (!check("said", said_shot.has_value())) return;

    // The backpack from the inventory: its window opens with its slots, and its close button closes it.
    const std::optional<Shot> before_pack = pictures.next();
    if (!check("before the backpack", before_pack.has_value())) return;
    const Box pack = *inventory_backpack(*before_pack);
    if (!check("backpack click", click(pack.middle_x(), pack.middle_y(), 3))) return;
    if (!check("backpack opened", wait_for_text(err_path(), "containers: 1 open", 30s))) return;
    const std::optional<Shot> pack_open =
        pictures.stop("backpack", [&](const Shot& s) { return new_slots(*before_pack, s).size() == 8; });
    if (!check("backpack window", pack_open.has_value())) return;
    backpack_slots = new_slots(*before_pack, *pack_open);
    const std::optional<Box> pack_close = close_button_over(*pack_open, backpack_slots);
    if (!check("backpack close button", pack_close.has_value())) return;
    std::size_t changes = logged_now("containers: ");
    if (!check("backpack close click", click(pack_close->middle_x(), pack_close->middle_y(), 1))) return;
    if (!check("backpack closed", logged("containers: 0 open", 1))) return;
    changes = logged_now("containers: ");
    if (!check("backpack window gone",
               pictures.until([&](const Shot& s) { return new_slots(*before_pack, s).empty(); }).has_value())) {
      return;
    }

    // Into the house, next to the chest: west along the road, north through the door, one west.
    keys.point_at(left_ + 8, top_ + 8);
    if (!check("to the house", steps("a", 4) && steps("w", 4) && steps("a", 1) &&
                                   village_->player_position() == test::FakePos{11, 8, 7})) {
      return;
    }
    // The chest, one tile up and left: a secondary click uses it, and it opens.
    const std::optional<Shot> before_chest = pictures.next();
    if (!check("chest click", before_chest && click(k_view_x - k_tile, k_view_y - k_tile, 3))) return;
    if (!check("chest opened", logged("containers: 1 open", 2))) return;
    const std::optional<Shot> chest_open =
        pictures.stop("chest", [&](const Shot& s) { return new_slots(*before_chest, s).size() == 8; });
    if (!check("chest window", chest_open.has_value())) return;
    chest_slots = new_slots(*before_chest, *chest_open);
    // The backpack beside it.
    const Box pack_again = *inventory_backpack(*chest_open);
    if (!check("backpack click again", click(pack_again.middle_x(), pack_again.middle_y(), 3))) return;
    if (!check("backpack beside the chest", logged("containers: 2 open", 1))) return;
    before_drag =
        pictures.until([&](const Shot& s) { return new_slots(*chest_open, s).size() == 8; }).transform([](auto found) {
          return std::move(found.second);
        });
    if (!check("both windows", before_drag.has_value())) return;
    backpack_slots = new_slots(*chest_open, *before_drag);

    // The cheese (the chest's third slot) dragged into the backpack's last, empty, slot.
    changes = logged_now("containers: ");
    const Box& cheese = chest_slots[2];
    const Box& free_slot = backpack_slots[7];
    if (!check("drag", drag(cheese, free_slot.middle_x(), free_slot.middle_y()))) return;
    if (!check("moved", logged("containers: ", changes + 2))) return;
    after_drag = pictures.stop("moved", [&](const Shot& s) {
      return changed_in(*before_drag, s, chest_slots[2]) > 100 && changed_in(*before_drag, s, backpack_slots[0]) > 100;
    });
    if (!check("both windows changed", after_drag.has_value())) return;

    // Out of the house to Lena: the first step east leaves the chest's reach and closes it.
    changes = logged_now("containers: ");
    if (!check("out of reach", step("d") && logged("containers: 1 open", 3))) return;
    if (!check("to Lena", steps("s", 3) && village_->player_position() == test::FakePos{12, 11, 7})) return;

    // Lena, east of Ana, looked at with both buttons: the village names her, and the description
    // shows in green in the middle of the view.
    const std::size_t descriptions = logged_now("server message of type 22");
    const auto looks = [&] {
      const std::vector<test::ByteVec> requests = village_->game().requests();
      return std::ranges::count_if(requests, [](const test::ByteVec& r) { return !r.empty() && r[0] == 0x8C; });
    };
    point(k_view_x + k_tile, k_view_y);
    if (!check("look at Lena", next_dump())) return;
    keys.button(1, true);
    if (!check("look press", next_dump())) return;
    keys.button(3, true);
    const bool looked = wait_until([&] { return looks() > 0; });
    keys.button(3, false);
    if (!check("look release", next_dump())) return;
    keys.button(1, false);
    if (!check("looked", looked && logged("server message of type 22", descriptions + 1) &&
                             has_text(village_->sent(), 0xB4, "You see Lena."))) {
      return;
    }
    // The description's line, centred on the view's middle.
    const auto named = [](const Shot& s) {
      return count_in(s, k_view_x - 100, k_view_y - 12, k_view_x + 100, k_view_y + 12, description_green) > 40;
    };
    if (!check("Lena named", pictures.stop("look", named).has_value())) return;

    // Lena, east of Ana: a secondary click greets her, and her shop fills her window.
    if (!check("greet Lena", click(k_view_x + k_tile, k_view_y, 3) && logged("npc shop of Lena: 4 goods", 1))) return;
    keys.point_at(left_ + 8, top_ + 8);
    // Its text line takes the keyboard; a click on another window's title bar (the inventory's, left
    // of its name's end) lets go of the line, so that the dump key works again.
    if (!check("npc window", logged("npc window Lena: the chat line has the keyboard", 1))) return;
    point(200, 59);
    keys.click(1, 100ms);
    // The window fits its height to the shop in the frame after the shop came, so the rows are
    // read from the second dump that shows them.
    before_buy = pictures.stop("shop", [](const Shot& s) { return first_buy_button(s).has_value(); });
    if (!check("shop window", before_buy.has_value())) return;
    // The first row's "Buy" (the apple), then the confirmation's "Yes", read off the screen: the
    // dialog holds the keys, so no dump shows it. The server's purchase marks the end; a "Yes" the
    // program has not acted on while the dialog stays is pressed again.
    const auto bought = [&] { return village_->gold() != village::k_start_gold; };
    for (int tries = 0; tries < 3 && !bought(); ++tries) {
      std::optional<Shot> asked = on_screen();
      if (!asked || !yes_button(*asked)) {
        if (!point_at_first_buy(pictures)) break;
        keys.click(1, 100ms);
        asked = until_on_screen([](const Shot& s) { return yes_button(s).has_value(); }, 10s);
        if (!asked) continue;
      }
      const Box yes = *yes_button(*asked);
      point(yes.middle_x(), yes.middle_y());
      keys.click(1, 100ms);
      wait_until(bought);
    }
    if (!check("bought", logged("npc shop of Lena: 4 goods", 2) && village_->gold() == village::k_start_gold - 5)) {
      return;
    }
    // The pointer leaves the "Yes": where it stood the shop's search field may now lie, lit.
    keys.point_at(left_ + 8, top_ + 8);
    // The apples in the backpack's second slot now count three, the coins in its fourth fifteen, the
    // shop's gold fell, and the inventory's capacity changed.
    const std::optional<Box> capacity = capacity_box(*before_buy);
    if (!check("capacity box and shop gold", capacity.has_value() && search_field(*before_buy).has_value())) return;
    after_buy = pictures.stop("bought", [&](const Shot& s) {
      return changed_in(*before_buy, s, backpack_slots[1]) > 4 && changed_in(*before_buy, s, backpack_slots[3]) > 4 &&
             changed_in(*before_buy, s, *capacity) > 4 && gold_changes(*before_buy, s) > 10;
    });
    if (!check("apple in the backpack", after_buy.has_value())) return;
    // While her window is open the keys do not walk: its close button, at the right end of its
    // title bar (active again after the purchase), closes it.
    const std::optional<Box> shop_title = npc_title(*after_buy);
    if (!check("shop title", shop_title.has_value())) return;
    point(shop_title->x1 - 12, shop_title->middle_y());
    if (!check("shop closed", next_dump() && (keys.click(1, 100ms), true) &&
                                  pictures.until([](const Shot& s) { return !first_buy_button(s); }).has_value())) {
      return;
    }

    // To the pond: south onto the road, east to the crossing, south-east across the grass to the
    // shore west of the water; a step south, into the water, is refused.
    keys.point_at(left_ + 8, top_ + 8);
    if (!check("to the pond", steps("s", 1) && steps("d", 4) && steps("c", 4) && steps("d", 1) &&
                                  village_->player_position() == test::FakePos{21, 16, 7})) {
      return;
    }
    const std::size_t refused = logged_now("move rejected by the server");
    if (!check("into the pond", step("s") && logged("move rejected by the server", refused + 1))) return;
    on_shore = pictures.stop("shore", [](const Shot& s) {
      // The water south of Ana, the grass under her.
      return water(s.at(k_view_x, k_view_y + k_tile)) && grass(s.at(k_view_x - 26, k_view_y + 26)) &&
             grass(s.at(k_view_x + 26, k_view_y + 26));
    });
    if (!check("on the shore", on_shore.has_value())) return;
    finished = true;
  });
  std::string requests;
  for (const test::ByteVec& r : village_->game().requests()) {
    for (std::uint8_t b : r) requests += fmt::format("{:02x}", b);
    requests += "\n";
  }
  ASSERT_TRUE(failed_at.empty() && finished) << "the road stopped at " << failed_at << "\n" << requests << err;

  // What the village sent on the road, in order: Ana's capacity and speed on arrival, her words, the
  // backpack opened (window 0) and closed, the chest (window 0) and the backpack (window 1), the
  // cheese out of the chest's third slot and into the backpack's first (Ana's capacity falls by its
  // weight), the chest closed as Ana left its reach, the look at Lena, the shop with the 20 coins
  // Ana carries, the apple joining the backpack's apples and 5 of the coins paid, the purchase's
  // text, her capacity and the shop's gold after it, and the refused step into the pond.
  using test::WireBuilder;
  const auto weight = [](std::uint16_t id, int count) {
    return static_cast<int>(test::demo_village_item_weight(id)) * count;
  };
  const int carried = weight(village::k_backpack, 1) + weight(village::k_sword, 1) + weight(village::k_shield, 1) +
                      weight(village::k_apple, 2) + weight(village::k_rope, 1) +
                      weight(village::k_coins, village::k_start_gold);
  const auto capacity = [](int weight_carried) {
    return static_cast<std::uint16_t>((village::k_max_capacity * 100 - weight_carried) / 100);
  };
  const int with_cheese = carried + weight(village::k_cheese, 1);
  const int with_apple = with_cheese + weight(village::k_apple, 1) - weight(village::k_coins, 5);
  const std::vector<test::ByteVec> road = {
      test::demo_village_stats(capacity(carried)),
      WireBuilder().u8(0x8F).u32(village::k_player_id).u16(village::k_player_speed).take(),
      test::demo_village_speech(5000, "Ana", 1, village::k_start, "good morning"),
      WireBuilder().u8(0x6F).u8(0).take(),
      WireBuilder().u8(0x72).u8(0).u8(2).take(),
      WireBuilder().u8(0x70).u8(1).u16(village::k_cheese).u8(1).u8(0).take(),
      test::demo_village_stats(capacity(with_cheese)),
      WireBuilder().u8(0x6F).u8(0).take(),
      WireBuilder().u8(0xB4).u8(22).str("You see Lena.").take(),
      test::demo_village_shop(village::k_start_gold),
      WireBuilder().u8(0x71).u8(1).u8(1).u16(village::k_apple).u8(3).u8(0).take(),
      WireBuilder().u8(0x71).u8(1).u8(3).u16(village::k_coins).u8(village::k_start_gold - 5).u8(0).take(),
      WireBuilder().u8(0xB4).u8(22).str("Bought 1x apple for 5 gold.").take(),
      test::demo_village_stats(capacity(with_apple)),
      test::demo_village_shop(village::k_start_gold - 5),
      WireBuilder().u8(0xB4).u8(23).str("Sorry, not possible.").take(),
      WireBuilder().u8(0xB5).u8(2).take(),
  };
  const std::vector<test::ByteVec> sent = village_->sent();
  auto at = sent.begin();
  for (std::size_t i = 0; i < road.size(); ++i) {
    const auto found = std::find(at, sent.end(), road[i]);
    ASSERT_NE(found, sent.end()) << "message " << i << " of the road missing or out of order";
    at = found + 1;
  }
  EXPECT_TRUE(has_text(sent, 0x6E, "backpack"));
  EXPECT_TRUE(has_text(sent, 0x6E, "chest"));
  EXPECT_EQ(village_->player_position(), (test::FakePos{21, 16, 7})) << "Ana stays on the shore";
  EXPECT_EQ(village_->gold(), village::k_start_gold - 5);
}

TEST_F(DemoVillage,
       a_character_created_in_the_form_plays_and_after_a_logout_the_list_comes_back_and_a_character_plays_again) {
  test::write_demo_world_files(root_ / "village" / "assets", root_ / "village" / "data");
  village_.emplace(std::chrono::minutes(10));
  accounts_.emplace(village_->port(), village_->village());
  login_.emplace([this](const test::LoginRequestSeen& seen) { return accounts_->answer(seen); },
                 std::chrono::minutes(10));
  // The program logs in with the demo's account and stays on the characters screen.
  ProgramOptions options = session_options("debug");
  options.env["PELMORA_AUTOLOGIN_NOSELECT"] = "1";
  options.env["KAVRA_ASSETS_DIR"] = (root_ / "village" / "assets").string();
  options.env["PELMORA_DATA_DIR"] = (root_ / "village" / "data").string();
  FakeKeyboard& keys = *keyboard_;
  RoadPictures pictures(keys, root_ / "work" / "frame-dumps", road_folder(root_));
  constexpr const char* k_created = "Mira";

  std::string failed_at;
  const auto check = [&](const std::string& stop, bool ok) {
    if (!ok && failed_at.empty()) {
      failed_at = stop;
      pictures.keep_newest("failed-" + stop);
    }
    return ok;
  };
  bool finished = false;
  std::vector<std::string> level_glyph;
  const auto entered = [&](std::size_t n) { return logged("entered world: ", n); };

  const std::string err = run_session(options, [&] {
    if (!check("login", wait_for_text(err_path(), "login succeeded: 1 character(s)", 60s))) return;
    keys.point_at_centre();
    // The characters screen lists "Ana"; "Create new character" opens the form.
    const std::optional<Shot> characters =
        pictures.stop("characters", [](const Shot& s) { return selected_row(s) && new_character_button(s); });
    if (!check("characters", characters.has_value())) return;
    width_ = characters->width;
    height_ = characters->height;
    left_ = (keys.screen_width() - width_) / 2;
    top_ = (keys.screen_height() - height_) / 2;
    const Box first_row = *selected_row(*characters);
    const std::optional<Shot> form = click_until(pictures, *new_character_button(*characters),
                                                 [](const Shot& s) { return text_fields(s).size() == 1; });
    if (!check("create form", form && create_character_button(*form))) return;
    // The name typed into the form's field (it has the keyboard), then "Create character".
    type_text(keys, k_created);
    const Box create = *create_character_button(*form);
    keys.point_at_centre();
    point(create.middle_x(), create.middle_y());
    keys.click(100ms);
    if (!check("creation request", login_->wait_for_requests(2, 30s))) return;
    // Back on the list, the new character is chosen: its row, the second, is the selected one.
    const auto created_chosen = [&](const Shot& s) {
      const std::optional<Box> row = selected_row(s);
      return row && row->y0 > first_row.y1;
    };
    keys.point_at(left_ + 8, top_ + 8);
    if (!check("created", pictures.until(created_chosen).has_value())) return;

    // Into the village as the new character.
    keys.tap("Return", 100ms);
    if (!check("entered", entered(1))) return;

    // "Skills" opens the Skills window: its "Level" row reads the new character's level, the list's
    // 1, not Ana's 8.
    const std::optional<Shot> world =
        pictures.until(hud_settled()).transform([](auto found) { return std::move(found.second); });
    if (!check("world", world && menu_bar_row(*world).size() >= 5)) return;
    keys.point_at(left_ + 8, top_ + 8);
    const std::optional<Shot> skills =
        click_until(pictures, menu_bar_row(*world)[1], [](const Shot& s) { return one_or_eight(level_value(s)) != 0; });
    if (!check("skills", skills.has_value())) return;
    pictures.stop("skills", [](const Shot& s) { return one_or_eight(level_value(s)) != 0; });
    level_glyph = level_value(*skills);

    // The logout: "Chat" brings the menu bar in front of the chat window, "Logout" ends the bar, its
    // confirmation's "Yes" sends the request, and the village closes the connection.
    const auto bar_in_front = [](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_row(shot);
      return !buttons.empty() && buttons.back().x1 >= shot.width - 20 && !any_held(shot, buttons);
    };
    const std::optional<Shot> bar = click_until(pictures, menu_bar_row(*world)[4], bar_in_front);
    if (!check("menu bar in front", bar.has_value())) return;
    const auto yes_in = [](const Shot& shot) {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      return button_in(shot, cx - 120, cy, cx - 2, cy + 60);
    };
    const std::optional<Shot> confirm =
        click_until(pictures, menu_bar_row(*bar).back(), [&](const Shot& s) { return yes_in(s).has_value(); });
    if (!check("logout confirmation", confirm.has_value())) return;
    const auto logged_out = [&] {
      const std::vector<test::ByteVec> requests = village_->game().requests();
      return std::ranges::count(requests, test::ByteVec{0x14}) > 0;
    };
    const Box yes = *yes_in(*confirm);
    for (int tries = 0; tries < 3 && !logged_out(); ++tries) {
      keys.point_at_centre();
      point(yes.middle_x(), yes.middle_y());
      keys.click(100ms);
      wait_until(logged_out, 10s);
    }
    if (!check("logout", logged_out())) return;
    if (!check("characters again", logged("left the game for the characters screen: ", 1))) return;
    // The list fetched again: the third request to the login server, answered with the list.
    if (!check("list fetched again", login_->wait_for_requests(3, 30s))) return;
    keys.point_at(left_ + 8, top_ + 8);
    if (!check("list again", pictures.until([](const Shot& s) { return selected_row(s).has_value(); }).has_value())) {
      return;
    }
    // And into the village again with the row chosen.
    keys.tap("Return", 100ms);
    if (!check("entered again", entered(2))) return;
    finished = true;
  });
  ASSERT_TRUE(failed_at.empty() && finished) << "the road stopped at " << failed_at << "\n" << err;

  // The login server saw the log-in with the e-mail, then the creation and the list's refresh under
  // the account's number, and accepted each.
  const std::vector<test::LoginRequestSeen> seen = login_->requests();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].marker, "CR");
  EXPECT_EQ(seen[0].email, test::k_demo_account);
  EXPECT_EQ(seen[1].marker, "DR");
  EXPECT_EQ(seen[1].name, std::optional<std::string>(k_created));
  EXPECT_EQ(seen[1].email, std::to_string(test::k_demo_account_id));
  EXPECT_EQ(seen[2].marker, "CR");
  EXPECT_EQ(seen[2].email, std::to_string(test::k_demo_account_id));
  for (const test::LoginRequestSeen& request : seen) EXPECT_TRUE(test::DemoLogin::account_matches(request));
  EXPECT_EQ(err.find(test::k_demo_login_refused), std::string::npos) << err;
  EXPECT_EQ(err.find("character list refresh failed"), std::string::npos) << err;
  // The new character entered the village, and after the logout a character entered again.
  const std::vector<std::string> log_road = {
      "connecting to game world 127.0.0.1:" + std::to_string(village_->port()) + " as " + k_created,
      "entered world: ",
      "left the game for the characters screen: ",
      "entered world: ",
  };
  std::size_t at = 0;
  for (const std::string& line : log_road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
  // The new character played as itself: the Skills window showed level 1, and the village gave it an
  // id of its own and a level-1 character's statistics.
  EXPECT_EQ(one_or_eight(level_glyph), 1) << joined_rows(level_glyph);
  const std::vector<test::ByteVec> sent = village_->sent();
  const auto first_of = [&sent](std::uint8_t opcode) {
    return std::ranges::find_if(sent, [opcode](const test::ByteVec& m) { return !m.empty() && m[0] == opcode; });
  };
  const auto self = first_of(0x0A);
  ASSERT_TRUE(self != sent.end() && self->size() >= 5);
  EXPECT_EQ(test::ByteVec(self->begin() + 1, self->begin() + 5),
            test::WireBuilder().u32(village::k_first_newcomer_id).take());
  const auto stats = first_of(0xA0);
  ASSERT_TRUE(stats != sent.end() && stats->size() >= 13);
  EXPECT_EQ((*stats)[11] | (*stats)[12] << 8, 1) << "the statistics' level";
  // The second time with the row the refreshed list chose: one of the account's two characters.
  ASSERT_TRUE(village_->game().login().has_value());
  EXPECT_TRUE(village_->game().login()->character == "Ana" || village_->game().login()->character == k_created);
}

}  // namespace village_road
}  // namespace
}  // namespace kavra::e2e
