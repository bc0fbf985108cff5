// The chat in the real program: in a game session against the fake servers, a creature's speech
// shows in the chat window in its colour, a status text shows white over the game view, and a
// line typed after Enter reaches the server as one say request.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "default_view.hpp"
#include "game_session_run.hpp"
#include "net/protocol_types.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

std::uint8_t wire(net::SpeakType kind) { return net::speak_type_wire_byte(kind); }

// A dump shows the speech when more speech-coloured pixels than these lie in the chat window, and
// the status text when more white ones than these lie over the game view.
constexpr int k_speech_pixels = 40;
constexpr int k_status_pixels = 20;

// Pixels of the shot inside [x0, x1) × [y0, y1) that pass `test`.
template <class Test>
int chat_pixels(const Shot& shot, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += test(shot.at(x, y)) ? 1 : 0;
  }
  return n;
}

class Chat : public GameSessionRun {};

TEST_F(Chat, speech_and_a_status_text_show_and_a_typed_line_is_said) {
  start_servers();
  const ProgramOptions o = session_options();
  const fs::path err_path = this->err_path();
  test::FakeGameServer& game = *game_;
  FakeKeyboard& keyboard = *keyboard_;
  // What a screen dump shows: speech-coloured pixels in the chat window, outside the game view
  // (the HUD's default viewport, default_view.hpp: the "Game" window below its strip, from (20, 36)
  // to (980, 682), one point a pixel; speech bubbles over the world stay inside it), and white ones
  // on the middle of the game view left of the player, where the ground is green, so that white
  // comes from the status text.
  struct Seen {
    int yellow = 0;
    int white = 0;
  };
  const auto look = [](const Shot& shot) {
    const int w = shot.width;
    const int h = shot.height;
    Seen seen;
    const auto speech = [](const Rgb& c) { return c[0] >= 230 && c[1] >= 230 && c[2] <= 40; };
    seen.yellow = chat_pixels(shot, 0, 0, w, h, speech) -
                  chat_pixels(shot, 20, k_view_top, std::min(w, 980), std::min(h, k_view_top + k_view_height), speech);
    constexpr int k_view_x = k_view_centre_x;
    constexpr int k_view_y = k_view_centre_y;
    seen.white = chat_pixels(shot, k_view_x - 150, k_view_y - 14, k_view_x - 40, k_view_y + 14,
                             [](const Rgb& c) { return c[0] >= 240 && c[1] >= 240 && c[2] >= 240; });
    return seen;
  };
  Seen seen;
  std::vector<test::ByteVec> says;
  const std::string err = run_session(o, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    game.send(test::WireBuilder()
                  .u8(0xAA)
                  .u32(1)
                  .str("Rat Catcher")
                  .u8(wire(net::SpeakType::Say))
                  .pos(6, 5, 7)
                  .str("Mind the sewers, friend, they are deep")
                  .take());
    game.send(test::WireBuilder().u8(0xAA).u32(2).str("Bo").u8(wire(net::SpeakType::PrivateTo)).str("psst").take());
    game.send(test::WireBuilder()
                  .u8(0xB4)
                  .u8(19)
                  .str("Welcome to the chat test world, Ana. Mind the rats below the old town square.")
                  .take());
    // Dumps until both texts have shown (the session and the frame apply them in their own time, and
    // the status text leaves after its time).
    keyboard.point_at_centre();
    ScreenDumps(keyboard, root_ / "work" / "frame-dumps").until([&](const Shot& shot) {
      const Seen now = look(shot);
      seen.yellow = std::max(seen.yellow, now.yellow);
      seen.white = std::max(seen.white, now.white);
      return seen.yellow > k_speech_pixels && seen.white > k_status_pixels;
    });

    keyboard.tap("Return", 100ms);
    for (const char* letter : {"h", "e", "l", "l", "o"}) keyboard.tap(letter, 60ms);
    keyboard.tap("Return", 100ms);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (says.empty() && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game.requests()) {
        if (!request.empty() && request[0] == 0x96) says.push_back(request);
      }
      std::this_thread::sleep_for(20ms);
    }
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  EXPECT_GT(seen.yellow, k_speech_pixels) << "no speech-coloured text in the chat window";
  EXPECT_GT(seen.white, k_status_pixels) << "no white status text over the game view";

  // One say request: kind Say, the text "hello".
  const test::ByteVec hello = test::WireBuilder().u8(0x96).u8(wire(net::SpeakType::Say)).str("hello").take();
  std::size_t said = 0;
  for (const test::ByteVec& request : game.requests()) {
    if (!request.empty() && request[0] == 0x96) {
      EXPECT_EQ(request, hello);
      ++said;
    }
  }
  EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace kavra::e2e
