// The forge in the real program: against the fake game server, a forge result opens the forge
// window over the game (its slot panel shows in the next screen dump), and the server's close
// message takes it away again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

test::ByteVec forge_result(std::uint8_t kind) {
  test::WireBuilder out;
  out.u8(0xEE);
  test::ByteVec message = out.take();
  const test::ByteVec body = test::forge_result_body(kind);
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

// A tile change the log names: once it is read, every message sent before it has been read too.
test::ByteVec marker(int x) {
  test::WireBuilder out;
  out.u8(0x6A).pos(x, 2, 7);
  test::FakeMap::write_thing(out, test::FakeItem{.id = 101, .count = std::nullopt});
  return out.take();
}

// The pixels of the forge's slot panel fill (0x20, 0x20, 0x20) in a screen dump.
int panel_fill_pixels(const fs::path& png_file) {
  const std::string text = read_all(png_file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()));
  if (!png) return -1;
  int n = 0;
  for (std::size_t at = 0; at + 3 < png->rgba.size(); at += 4) {
    if (png->rgba[at] == 0x20 && png->rgba[at + 1] == 0x20 && png->rgba[at + 2] == 0x20) ++n;
  }
  return n;
}

class ForgeRun : public GameSessionRun {};

TEST_F(ForgeRun, AForgeResultOpensTheForgeWindowAndTheServersCloseEndsIt) {
  start_servers();
  // The windows are laid out before the frame applies the server's events: the second dump after
  // the marker is the first whose windows certainly saw them.
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    if (!frame_dump(1)) return;
    game_->send(forge_result(2));
    game_->send(marker(1));
    if (!wait_for_count(err_path(), "0x6A at ", 1) || !frame_dump(2) || !frame_dump(3)) return;
    game_->send(forge_result(0));
    game_->send(marker(2));
    if (!wait_for_count(err_path(), "0x6A at ", 2) || !frame_dump(4) || !frame_dump(5)) return;
    game_->close_connection();
  });

  // The log tells the result and then the close, in that order, after entering the world.
  const std::string log = read_all(err_path());
  const std::size_t entered = log.find("entered world: ");
  const std::size_t result = log.find("forge result: tab 4, outcome 1, 2 rows");
  const std::size_t closed = log.find("forge closed by the server");
  ASSERT_NE(result, std::string::npos) << err;
  ASSERT_NE(closed, std::string::npos) << err;
  EXPECT_LT(entered, result);
  EXPECT_LT(result, closed);

  const std::vector<fs::path> screen = dumps("screen");
  ASSERT_EQ(screen.size(), 5u) << err;
  const int before = panel_fill_pixels(screen[0]);
  const int open = panel_fill_pixels(screen[2]);
  const int gone = panel_fill_pixels(screen[4]);
  ASSERT_GE(before, 0);
  // The slot panel is 720 × 200 points, less its slot and the corners.
  EXPECT_GT(open, before + 100000) << before << " -> " << open;
  EXPECT_LT(gone * 10, open) << open << " -> " << gone;
}

}  // namespace
}  // namespace kavra::e2e
