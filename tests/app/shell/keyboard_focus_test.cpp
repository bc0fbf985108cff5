// Taking the keyboard focus back for an active window that lost it.

#include <gtest/gtest.h>

#include "app/shell/keyboard_focus.hpp"
#include "core/log.hpp"

namespace kavra::app {
namespace {

class FakeFocus final : public FocusPlatform {
 public:
  bool is_foreground(SDL_Window*) override { return foreground; }
  bool has_keyboard_focus() override { return focused; }
  // Flips focused as a real take would, so a second call to take_keyboard_focus meets a window
  // that already has the focus.
  void take_focus(SDL_Window*) override {
    ++taken;
    focused = true;
  }
  bool foreground = false;
  bool focused = false;
  int taken = 0;
};

// The fake ignores its window argument, so the address only has to differ from nullptr to pass as
// a window.
SDL_Window* const k_window = reinterpret_cast<SDL_Window*>(0x1000);

TEST(TakeKeyboardFocus, an_active_window_without_focus_takes_it_once_and_says_so) {
  FakeFocus platform;
  platform.foreground = true;
  log::CaptureLog log;
  take_keyboard_focus(k_window, platform);
  take_keyboard_focus(k_window, platform);
  // Two calls but one take: the first leaves focused true, so the second finds nothing to do and
  // adds no log record either.
  EXPECT_EQ(platform.taken, 1);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Info);
  EXPECT_EQ(records[0].target, "kavra_app::keyboard_focus");
  EXPECT_EQ(records[0].message, "window active without keyboard focus; taking it");
}

TEST(TakeKeyboardFocus, does_nothing_in_every_other_case) {
  struct Case {
    bool foreground;
    bool focused;
    bool null_window;
  };
  // Focus is taken only with foreground true, focused false and a window. These rows break at
  // least one of those conditions, the last one by passing nullptr alone.
  for (const Case c :
       {Case{false, false, false}, Case{false, true, false}, Case{true, true, false}, Case{true, false, true}}) {
    FakeFocus platform;
    platform.foreground = c.foreground;
    platform.focused = c.focused;
    log::CaptureLog log;
    take_keyboard_focus(c.null_window ? nullptr : k_window, platform);
    EXPECT_EQ(platform.taken, 0);
    EXPECT_TRUE(log.records().empty());
  }
}

}  // namespace
}  // namespace kavra::app
