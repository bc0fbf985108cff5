// The HUD frame's keys through the program's input path: bound keys taken before the toolkit,
// keyboard walking after the windows, and the Keyboard Shortcuts window's capture. The toolkit
// names held keys through SDL's key map, which needs SDL's video part; without it the tests lend
// the HUD the held keys themselves.
#include "app/hud/game_hud.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

// Runs the HUD's key handling frame by frame. The input taker passes each frame's events to
// take_hud_key_events before the body calls draw_game_hud, and both share hud and dead. Results
// show up as intents, which pile up over the whole test, and as flags on hud. The window lock is
// reset before and after each test because it lives outside the fixture and would carry over into
// other tests.
class HudKeys : public ::testing::Test {
 protected:
  HudKeys() {
    ui::set_windows_locked(false);
    driver.set_input_taker([this](ui::InputEvents& events) {
      take_hud_key_events(hud, events, dead, driver.io().WantTextInput);
      data.input_events = &events;
    });
    driver.set_body([this] { draw_game_hud(hud, data, intents, dead); });
  }
  ~HudKeys() override { ui::set_windows_locked(false); }

  void hold(int scancode, ui::BindableKey key, bool down = true) {
    if (down) {
      driver.key_down(scancode);
    } else {
      driver.key_up(scancode);
    }
    // A key is reported twice, as a driver event and as held state in the frame data. Updating
    // only one would leave the two disagreeing about what is down.
    held.set_held(key, down);
    data.held_keys = held;
  }

  std::vector<core::Direction> walks() const {
    std::vector<core::Direction> out;
    for (const auto& i : intents) {
      if (auto* w = std::get_if<intent::KeyboardWalk>(&i)) out.push_back(w->direction);
    }
    return out;
  }

  test::UiDriver driver;
  ui::GameHud hud;
  HudFrameData data;
  std::vector<UiIntent> intents;
  bool dead = false;
  ui::KeyInputState held;
};

TEST_F(HudKeys, HoldingAWalkKeyWalksOnceAndReleasingItStops) {
  driver.frame();
  hold(SDL_SCANCODE_W, ui::BindableKey::W);
  driver.frame(3);
  // Three frames with W down must still give one intent, so a held key is not a repeated walk
  // request.
  EXPECT_EQ(walks(), std::vector<core::Direction>{core::Direction::North});
  EXPECT_EQ(hud.held_walk_direction, static_cast<std::uint8_t>(core::Direction::North));
  hold(SDL_SCANCODE_W, ui::BindableKey::W, false);
  driver.frame();
  // 255 marks that no walk direction is held.
  EXPECT_EQ(hud.held_walk_direction, 255);
}

TEST_F(HudKeys, NoKeyActsWhileTheDeathDialogHoldsTheKeyboard) {
  dead = true;
  const bool hotkeys_open = hud.hotkeys.open;
  // Ctrl+K toggles the Hotkeys window when dead is false, as the next test shows, so an unchanged
  // flag here means that the key was held back.
  driver.press_key(SDL_SCANCODE_K, {.ctrl = true});
  hold(SDL_SCANCODE_W, ui::BindableKey::W);
  driver.frame(2);
  EXPECT_EQ(hud.hotkeys.open, hotkeys_open);
  EXPECT_TRUE(walks().empty());
  EXPECT_TRUE(intents.empty());
}

TEST_F(HudKeys, BoundKeyTogglesItsWindowOnceWhileHeld) {
  const bool hotkeys_open = hud.hotkeys.open;
  driver.key_down(SDL_SCANCODE_K, {.ctrl = true});
  driver.frame();
  driver.key_down(SDL_SCANCODE_K, {.ctrl = true}, true);
  driver.frame();
  // A second toggle from the repeated key press would bring the flag back to its first value and
  // fail this check.
  EXPECT_NE(hud.hotkeys.open, hotkeys_open);
}

TEST_F(HudKeys, BindingLToWalkEastInTheEditorMovesTheWalk) {
  hud.open_key_bindings = true;
  driver.frame(2);
  driver.click("Walk east primary");
  driver.frame();
  ASSERT_EQ(hud.capture_action, ui::KeyAction::WalkEast);
  ASSERT_EQ(hud.capture_slot, 0u);

  // The key just bound walks only once it has been let go and pressed again.
  hold(SDL_SCANCODE_L, ui::BindableKey::L);
  driver.frame(2);
  EXPECT_FALSE(hud.capture_action);
  EXPECT_TRUE(hud.bindings_dirty);
  EXPECT_TRUE(walks().empty());
  hold(SDL_SCANCODE_L, ui::BindableKey::L, false);
  driver.frame();

  hold(SDL_SCANCODE_D, ui::BindableKey::D);
  driver.frame(2);
  // Binding L replaced D in the primary slot (slot 0), so D no longer walks east.
  EXPECT_TRUE(walks().empty());
  hold(SDL_SCANCODE_D, ui::BindableKey::D, false);
  hold(SDL_SCANCODE_L, ui::BindableKey::L);
  driver.frame(2);
  EXPECT_EQ(walks(), std::vector<core::Direction>{core::Direction::East});
}

TEST_F(HudKeys, ClosingTheEditorMidCaptureChangesNoBinding) {
  hud.open_key_bindings = true;
  driver.frame(2);
  driver.click("Skills secondary");
  driver.frame();
  ASSERT_TRUE(hud.capture_action);
  // The editor closes before J arrives, so a capture still waiting would take J as the new Skills
  // key.
  hud.open_key_bindings = false;
  driver.press_key(SDL_SCANCODE_J);
  driver.frame(2);
  EXPECT_FALSE(hud.capture_action);
  EXPECT_EQ(hud.key_bindings, ui::default_key_bindings());
}

}  // namespace
}  // namespace kavra::app::hud
