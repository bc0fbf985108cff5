// The outfit window in the running program: against the fake game server, the server's outfit
// message opens "Select Outfit", whose palette shows in the screen dump, and a click on "Ok"
// reaches the server as one set-outfit request with the offered look and colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

// The box of the pixels of one colour (within 3 per channel) that the earlier dump did not have
// there (the HUD's bars may show the same colours).
Box new_colour_box(const Shot& earlier, const Shot& image, Rgb rgb) {
  Box box{INT32_MAX, INT32_MAX, -1, -1, 0};
  if (earlier.width != image.width || earlier.height != image.height) return box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!near(image.at(x, y), rgb, 3) || near(earlier.at(x, y), rgb, 3)) continue;
      ++box.pixels;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
    }
  }
  return box;
}

// Two swatches of the palette no other part of the screen shows: pure blue (row 4, column 12) and
// the dark red of the last swatch (row 6, column 18).
constexpr Rgb k_blue = {0x00, 0x00, 0xFF};
constexpr Rgb k_dark_red = {0x7F, 0x00, 0x00};

bool palette_shown(const Shot& earlier, const Shot& image) {
  const Box blue = new_colour_box(earlier, image, k_blue);
  const Box red = new_colour_box(earlier, image, k_dark_red);
  return blue.pixels >= 100 && red.pixels >= 100 && blue.x1 - blue.x0 < 40 && red.x0 > blue.x1 && red.y0 > blue.y1;
}

// Below the palette's last row at its left edge: the first band of at least 8 rows of one colour
// that is not the window's background is the "Ok" button; the middle of its height, near its left edge.
std::optional<std::array<int, 2>> ok_button(const Shot& earlier, const Shot& image) {
  const Box blue = new_colour_box(earlier, image, k_blue);
  const Box red = new_colour_box(earlier, image, k_dark_red);
  const int pitch = (red.x0 - blue.x0) / 6;
  // Two pixels in from the button's left edge, clear of the letters of "Ok".
  const int x = blue.x0 - 12 * pitch + 2;
  const Rgb background = image.at(x, red.y1 + 2);
  int run_start = -1;
  Rgb run_colour{};
  for (int y = red.y1 + 2; y < std::min(image.height, red.y1 + 120); ++y) {
    const Rgb p = image.at(x, y);
    if (p == background) {
      run_start = -1;
      continue;
    }
    if (run_start < 0 || p != run_colour) {
      run_start = y;
      run_colour = p;
      continue;
    }
    if (y - run_start >= 8) return std::array<int, 2>{x + 2, run_start + 4};
  }
  return std::nullopt;
}

std::vector<test::ByteVec> outfit_requests(const test::FakeGameServer& game) {
  std::vector<test::ByteVec> found;
  for (const test::ByteVec& request : game.requests()) {
    if (!request.empty() && request[0] == 0xD3) found.push_back(request);
  }
  return found;
}

class OutfitWindowRun : public GameSessionRun {};

TEST_F(OutfitWindowRun, TheServersOfferOpensTheWindowAndOkSendsOneChoice) {
  start_servers();
  std::optional<Shot> before;
  std::optional<Shot> shown;
  std::optional<Shot> after;
  std::size_t requests_seen = 0;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    // The pointer rests in a corner, away from the window.
    keyboard_->point_at(5, 5);
    ScreenDumps dumps(*keyboard_, root_ / "work" / "frame-dumps");
    before = dumps.until(hud_settled());
    if (!before) return;
    // Look type 128 in the colours 10, 20, 30, 40, look types 128 to 134 allowed.
    game_->send(test::WireBuilder().u8(0xC8).u16(128).u8(10).u8(20).u8(30).u8(40).u16(128).u16(134).take());
    if (!wait_for_text(err_path(), "outfit window: look 128 of 128 to 134", 30s)) return;
    // The window sizes itself to its contents and shows from its second frame on.
    shown = dumps.until([&](const Shot& now) { return palette_shown(*before, now); });
    if (!shown) return;
    const std::optional<std::array<int, 2>> ok = ok_button(*before, *shown);
    if (!ok) return;
    const int left = (keyboard_->screen_width() - shown->width) / 2;
    const int top = (keyboard_->screen_height() - shown->height) / 2;
    keyboard_->point_at(left + (*ok)[0], top + (*ok)[1]);
    keyboard_->click(100ms);
    if (!wait_for_text(err_path(), "outfit sent: look 128", 30s)) return;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (outfit_requests(*game_).empty() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    keyboard_->point_at(5, 5);
    // Sent: the window waits hidden for the server's answer.
    after = dumps.until([&](const Shot& now) { return !palette_shown(*before, now); });
    requests_seen = outfit_requests(*game_).size();
    game_->close_connection();
    wait_for_text(err_path(), "left the game for the ", 30s);
  });

  ASSERT_TRUE(before) << err;
  ASSERT_TRUE(shown) << "no dump showed the outfit window\n" << err;
  EXPECT_TRUE(after) << "the outfit window stayed after Ok\n" << err;
  const std::size_t opened = err.find("outfit window: look 128 of 128 to 134");
  const std::size_t sent = err.find("outfit sent: look 128");
  ASSERT_NE(sent, std::string::npos) << err;
  EXPECT_LT(opened, sent);
  EXPECT_EQ(requests_seen, 1u);
  const std::vector<test::ByteVec> requests = outfit_requests(*game_);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], (test::ByteVec{0xD3, 128, 0, 10, 20, 30, 40}));
}

}  // namespace
}  // namespace kavra::e2e
