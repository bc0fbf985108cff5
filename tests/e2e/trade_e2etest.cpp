// A trade in the real program: against the fake game server, the two offers open the trade window
// (its slot fill shows in the screen dumps after them) and the server's close takes it away again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::e2e {
namespace {

// An offer of one item of the demo assets: 0x7D the player's own, 0x7E the other side's.
test::ByteVec offer(std::uint8_t opcode, std::string_view name) {
  test::WireBuilder out;
  out.u8(opcode).str(std::string(name)).u8(1);
  test::FakeMap::write_thing(out, test::FakeItem{.id = 101, .count = std::nullopt});
  return out.take();
}

// A tile change the log names: once it is read, every message sent before it has been read too.
test::ByteVec trade_marker(int x) {
  test::WireBuilder out;
  out.u8(0x6A).pos(x, 2, 7);
  test::FakeMap::write_thing(out, test::FakeItem{.id = 101, .count = std::nullopt});
  return out.take();
}

// The pixels of the trade window's slot fill (0x28, 0x28, 0x28) in a screen dump.
int slot_fill_pixels(const Shot& shot) {
  int n = 0;
  for (std::size_t at = 0; at + 3 < shot.rgba.size(); at += 4) {
    if (shot.rgba[at] == 0x28 && shot.rgba[at + 1] == 0x28 && shot.rgba[at + 2] == 0x28) ++n;
  }
  return n;
}

class TradeRun : public GameSessionRun {};

TEST_F(TradeRun, BothOffersOpenTheTradeWindowAndTheServersCloseEndsIt) {
  start_servers();
  // Two offers of one item each, nine cells a side: at least eighteen 32-point cells of fill.
  constexpr int k_offers = 18 * 28 * 28;
  // The screen before the offers, then the first dump after the offers' marker that shows their
  // cells, then the first after the close's marker without them. The window shows some frames after
  // the server's messages, and F10 held dumps every frame: the dumps are looked at, never counted.
  std::optional<Shot> before;
  std::optional<Shot> open;
  std::optional<Shot> closed;
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps shots(*keyboard_, root_ / "work" / "frame-dumps");
    before = shots.until(hud_settled());
    if (!before) return;
    const int closed_fill = slot_fill_pixels(*before);
    game_->send(offer(0x7D, "Ana"));
    game_->send(offer(0x7E, "Bo"));
    game_->send(trade_marker(1));
    if (!wait_for_count(err_path(), "0x6A at ", 1)) return;
    open = shots.until([&](const Shot& shot) { return slot_fill_pixels(shot) > closed_fill + k_offers; });
    if (!open) return;
    const int open_fill = slot_fill_pixels(*open);
    game_->send(test::WireBuilder().u8(0x7F).take());
    game_->send(trade_marker(2));
    if (!wait_for_count(err_path(), "0x6A at ", 2)) return;
    // The fill is gone (a few pixels of the items added on the map may share its grey).
    closed = shots.until([&](const Shot& shot) { return slot_fill_pixels(shot) * 100 < open_fill; });
    game_->close_connection();
  });

  ASSERT_TRUE(before) << "no screen dump in the world\n" << err;
  ASSERT_TRUE(open) << "no dump showed both offers' cells\n" << err;
  EXPECT_TRUE(closed) << "the trade window stayed after the server's close\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
