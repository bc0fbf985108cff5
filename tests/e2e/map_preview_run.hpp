#pragma once
// A run of the map preview (PELMORA_MAP_PREVIEW: the demo grid, no server, a local echo answering
// the steps) on a private display, played through the fake keyboard and pointer, with the steps it
// logs read back in order.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {

inline const std::filesystem::path k_pelmora_program = std::filesystem::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

// The x of every "step East confirmed" the preview's echo logged in `log`, in order (the player
// starts at (5, 5, 7) and stays on row 5).
inline std::vector<int> east_steps(std::string_view log) {
  constexpr std::string_view confirmed = "map preview echo: step East confirmed at Position { x: ";
  std::vector<int> steps;
  for (std::size_t at = log.find(confirmed); at != std::string_view::npos; at = log.find(confirmed, at + 1)) {
    const std::size_t x = at + confirmed.size();
    const std::size_t comma = log.find(',', x);
    if (comma == std::string_view::npos) break;
    steps.push_back(std::stoi(std::string(log.substr(x, comma - x))));
  }
  return steps;
}

class MapPreviewRun : public ClientRunTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
    display_.emplace();
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    keyboard_.emplace(display_->name());
    if (!keyboard_->ready()) GTEST_SKIP() << "no X test extension";
  }

  // Runs the preview while `script` acts on it, once the echo is ready and the pointer rests on the
  // window; the script's end ends the program. Its standard error.
  template <class Script>
  std::string run_preview(Script&& script) {
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display_->name();
    o.env["PELMORA_LOG"] = "info,kavra_app=debug";
    o.env["PELMORA_MAP_PREVIEW"] = "1";
    return run_while(k_pelmora_program, o, root_, [&] {
      if (!wait_for_text(err_path(), "a local echo answers", std::chrono::seconds(60))) return;
      keyboard_->point_at_centre();
      script();
    });
  }

  std::filesystem::path err_path() const { return root_ / "stderr.txt"; }
  ScreenDumps screen_dumps() { return ScreenDumps(*keyboard_, root_ / "work" / "frame-dumps"); }
  // Where the program's window (centred on the screen) puts a point of a dump.
  int screen_x(const Shot& shot, int x) const { return (keyboard_->screen_width() - shot.width) / 2 + x; }
  int screen_y(const Shot& shot, int y) const { return (keyboard_->screen_height() - shot.height) / 2 + y; }
  // A primary click on a point of a dump: the pointer arrives in a frame of its own first, and stays
  // until the frames of the press and the release have run (two dumps later: the toolkit takes the
  // pointer's latest position with each button change).
  bool click_on(ScreenDumps& dumps, const Shot& shot, int x, int y) {
    keyboard_->point_at(screen_x(shot, x), screen_y(shot, y));
    if (!dumps.next()) return false;
    keyboard_->click(std::chrono::milliseconds(100));
    return dumps.next() && dumps.next();
  }

  std::optional<PrivateDisplay> display_;
  std::optional<FakeKeyboard> keyboard_;
};

}  // namespace kavra::e2e
