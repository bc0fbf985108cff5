// The forge in the real program: against the fake game server, a forge result opens the forge
// window over the game (its slot panel shows in the screen dumps after it), and the server's close
// message takes it away again.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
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
int panel_fill_pixels(const Shot& shot) {
  int n = 0;
  for (std::size_t at = 0; at + 3 < shot.rgba.size(); at += 4) {
    if (shot.rgba[at] == 0x20 && shot.rgba[at + 1] == 0x20 && shot.rgba[at + 2] == 0x20) ++n;
  }
  return n;
}

class ForgeRun : public GameSessionRun {};

TEST_F(ForgeRun, AForgeResultOpensTheForgeWindowAndTheServersCloseEndsIt) {
  start_servers();
  // The slot panel is 720 × 200 points, less its slot and the corners.
  constexpr int k_panel = 100000;
  // The screen before the result, then the first dump after the result's marker that shows the
  // panel, then the first after the close's marker without it. The window shows some frames after
  // the server's message, and F10 held dumps every frame: the dumps are looked at, never counted.
  std::optional<Shot> before;
  std::optional<Shot> open;
  std::optional<Shot> gone;
  const std::string err = run_session(session_options("debug"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    ScreenDumps shots(*keyboard_, root_ / "work" / "frame-dumps");
    before = shots.until(hud_settled());
    if (!before) return;
    const int closed_fill = panel_fill_pixels(*before);
    game_->send(forge_result(2));
    game_->send(marker(1));
    if (!wait_for_count(err_path(), "0x6A at ", 1)) return;
    open = shots.until([&](const Shot& shot) { return panel_fill_pixels(shot) > closed_fill + k_panel; });
    if (!open) return;
    const int open_fill = panel_fill_pixels(*open);
    game_->send(forge_result(0));
    game_->send(marker(2));
    if (!wait_for_count(err_path(), "0x6A at ", 2)) return;
    gone = shots.until([&](const Shot& shot) { return panel_fill_pixels(shot) * 10 < open_fill; });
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

  ASSERT_TRUE(before) << "no screen dump in the world\n" << err;
  ASSERT_TRUE(open) << "no dump showed the forge's slot panel after the result\n" << err;
  EXPECT_TRUE(gone) << "the slot panel stayed after the server's close\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
