// A trade in the real program: against the fake game server, the two offers open the trade window
// (its slot fill shows in the next screen dump) and the server's close takes it away again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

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
int slot_fill_pixels(const fs::path& png_file) {
  const std::string text = read_all(png_file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()));
  if (!png) return -1;
  int n = 0;
  for (std::size_t at = 0; at + 3 < png->rgba.size(); at += 4) {
    if (png->rgba[at] == 0x28 && png->rgba[at + 1] == 0x28 && png->rgba[at + 2] == 0x28) ++n;
  }
  return n;
}

class TradeRun : public GameSessionRun {};

TEST_F(TradeRun, BothOffersOpenTheTradeWindowAndTheServersCloseEndsIt) {
  start_servers();
  // The windows are laid out before the frame applies the server's events: the second dump after
  // the marker is the first whose windows certainly saw them.
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    if (!frame_dump(1)) return;
    game_->send(offer(0x7D, "Ana"));
    game_->send(offer(0x7E, "Bo"));
    game_->send(trade_marker(1));
    if (!wait_for_count(err_path(), "0x6A at ", 1) || !frame_dump(2) || !frame_dump(3)) return;
    game_->send(test::WireBuilder().u8(0x7F).take());
    game_->send(trade_marker(2));
    if (!wait_for_count(err_path(), "0x6A at ", 2) || !frame_dump(4) || !frame_dump(5)) return;
    game_->close_connection();
  });

  const std::vector<fs::path> screen = dumps("screen");
  ASSERT_EQ(screen.size(), 5u) << err;
  const int before = slot_fill_pixels(screen[0]);
  const int open = slot_fill_pixels(screen[2]);
  const int closed = slot_fill_pixels(screen[4]);
  ASSERT_GE(before, 0);
  // Two offers of one item each, nine cells a side: at least eighteen 32-point cells of fill.
  EXPECT_GT(open, before + 18 * 28 * 28) << before << " -> " << open;
  // Closed: the fill is gone (a few pixels of the items added on the map may share its grey).
  EXPECT_LT(closed * 100, open) << open << " -> " << closed;
}

}  // namespace
}  // namespace kavra::e2e
