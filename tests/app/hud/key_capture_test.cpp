// The key-binding editor's capture: refused keys, bound keys, Escape, the clipboard and the grid's text.
#include "app/hud/key_capture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/hud/keybindings_grid.hpp"

namespace kavra::app::hud {
namespace {

using ui::BindableKey;
using ui::KeyAction;

// A key going down, with the modifiers held at that moment; repeat marks the further presses of a
// held key.
ui::KeyInput press(BindableKey key, ui::KeyModifiers mods = {}, bool repeat = false) {
  ui::KeyInput k;
  k.key = key;
  k.pressed = true;
  k.repeat = repeat;
  k.modifiers = mods;
  return k;
}

// The same key let go: pressed keeps its default value.
ui::KeyInput release(BindableKey key) {
  ui::KeyInput k;
  k.key = key;
  return k;
}

class KeyCapture : public ::testing::Test {
 protected:
  // Plays one frame: leftovers of the last frame are dropped, the events are queued in order and
  // the capture runs once over them. The hud lives on between calls, so a capture armed in one
  // frame can end in a later one.
  void capture(std::vector<ui::InputEvent> list) {
    events.clear();
    for (auto& e : list) events.push(std::move(e));
    run_key_capture(hud, events);
  }
  ui::GameHud hud;
  ui::InputEvents events;
};

// A refused key leaves the capture armed on the same action, gives its reason and still uses up
// its events, the typed text included. After all the cases the bindings must be as before and not
// marked for saving.
TEST_F(KeyCapture, RefusedKeysKeepItArmedWithTheReason) {
  struct Case {
    ui::KeyInput key;
    std::string reason;
  };
  // Modifiers decide between refusal and other outcomes: Shift+Escape is refused, whereas plain
  // Escape cancels. Alt+F4 has a reason of its own, while Ctrl+F4 falls under the rule for the
  // function keys.
  const std::vector<Case> cases = {
      {press(BindableKey::Escape, {.shift = true}), "Escape stops the current action"},
      {press(BindableKey::Enter), "Enter opens the chat"},
      {press(BindableKey::Enter, {.ctrl = true}), "Enter opens the chat"},
      {press(BindableKey::F4, {.alt = true}), "Alt+F4 closes the game"},
      {press(BindableKey::F10, {.alt = true}), "F10 is reserved"},
      {press(BindableKey::F5), "F1 to F12, also with Shift or Ctrl, belong to the Hotkeys window"},
      {press(BindableKey::F4, {.ctrl = true}), "F1 to F12, also with Shift or Ctrl, belong to the Hotkeys window"},
  };
  const ui::KeyBindings before = hud.key_bindings;
  for (const Case& c : cases) {
    arm_key_capture(hud, KeyAction::Skills, 1);
    capture({c.key, ui::TextInput{"x"}});
    EXPECT_EQ(hud.capture_action, KeyAction::Skills) << c.reason;
    EXPECT_EQ(hud.binding_message, c.reason + ". Try another key.");
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(hud.key_bindings, before);
  EXPECT_FALSE(hud.bindings_dirty);
}

// The function keys are kept back only when plain or with Shift or Ctrl alone, so Alt+F5 and
// Ctrl+Shift+F5 can be bound.
TEST_F(KeyCapture, KeysTheGameDoesNotKeepAreBound) {
  const std::vector<ui::KeyInput> keys = {press(BindableKey::F5, {.alt = true}),
                                          press(BindableKey::F5, {.ctrl = true, .shift = true}),
                                          press(BindableKey::PageUp)};
  for (const ui::KeyInput& key : keys) {
    // The case before has set this flag, so without the reset its check below would prove nothing
    // from the second key on.
    hud.bindings_dirty = false;
    arm_key_capture(hud, KeyAction::Skills, 1);
    // The repeat of J comes from a key that was already held when the capture was armed. It must
    // be passed over, or J would be bound in place of the key that follows.
    capture({press(BindableKey::J, {}, true), key});
    const ui::KeyCombo combo{key.modifiers.ctrl, key.modifiers.alt, key.modifiers.shift, *key.key};
    EXPECT_EQ(hud.key_bindings[KeyAction::Skills][1], ui::KeySlot{combo});
    EXPECT_FALSE(hud.capture_action);
    EXPECT_FALSE(hud.binding_message);
    EXPECT_TRUE(hud.bindings_dirty);
    // The bound key is still down as the frame ends, so it is noted as suppressed and does not
    // also act in the game.
    EXPECT_EQ(hud.keyboard_play.suppressed_key, key.key);
  }
}

// At a low frame rate several presses come in one frame: one the game keeps (or one without a
// name) does not use up the frame, the capture goes on to the presses after it.
TEST_F(KeyCapture, APressAfterARefusedOneInTheSameFrameIsStillTaken) {
  // A press that carries a scancode but no key, so there is nothing to bind.
  ui::KeyInput unnamed;
  unnamed.scancode = 300;
  unnamed.pressed = true;
  struct Case {
    const char* what;
    std::vector<ui::InputEvent> frame;
    std::optional<BindableKey> bound;       // none: the capture gave up, the cell kept D
    std::optional<BindableKey> suppressed;  // a key still held as the frame ends
  };
  const std::vector<Case> cases = {
      {"F10 held for a while and let go, then L pressed",
       {press(BindableKey::F10), press(BindableKey::F10, {}, true), release(BindableKey::F10), press(BindableKey::L),
        ui::TextInput{"l"}},
       BindableKey::L,
       BindableKey::L},
      {"Enter, then L tapped",
       {press(BindableKey::Enter), press(BindableKey::L), release(BindableKey::L)},
       BindableKey::L,
       std::nullopt},
      {"a key without a name, then L tapped and pressed again",
       {unnamed, press(BindableKey::L), release(BindableKey::L), press(BindableKey::L)},
       BindableKey::L,
       BindableKey::L},
      {"F5, then Escape, then L",
       {press(BindableKey::F5), press(BindableKey::Escape), press(BindableKey::L)},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new hud for each case, so that no binding, flag or suppressed key is carried over.
    hud = ui::GameHud{};
    arm_key_capture(hud, KeyAction::WalkEast, 0);
    capture(c.frame);
    EXPECT_FALSE(hud.capture_action);
    // The refusal of F10, Enter or F5 earlier in the frame must leave no message once a later
    // press has ended the capture.
    EXPECT_FALSE(hud.binding_message);
    EXPECT_TRUE(events.empty());
    // D is the default first key of WalkEast and remains when Escape ends the capture; the L after
    // that Escape is not bound.
    const BindableKey wanted = c.bound.value_or(BindableKey::D);
    EXPECT_EQ(hud.key_bindings[KeyAction::WalkEast][0], (ui::KeySlot{ui::KeyCombo{false, false, false, wanted}}));
    EXPECT_EQ(hud.bindings_dirty, c.bound.has_value());
    // What counts is whether the bound key is down at the end of the frame. L pressed and released
    // leaves nothing to suppress, but L pressed, released and pressed again does.
    EXPECT_EQ(hud.keyboard_play.suppressed_key, c.suppressed);
  }
}

// The system reports a modifier's own press with that modifier already held ("Ctrl" down gives
// ControlLeft with Ctrl set): holding it before the key of a combination must not bind it alone.
TEST_F(KeyCapture, AModifierPressedFirstWaitsForTheKeyOfTheCombination) {
  struct Case {
    BindableKey modifier;
    ui::KeyModifiers held;
  };
  const std::vector<Case> cases = {
      {BindableKey::ControlLeft, {.ctrl = true}}, {BindableKey::ControlRight, {.ctrl = true}},
      {BindableKey::ShiftLeft, {.shift = true}},  {BindableKey::ShiftRight, {.shift = true}},
      {BindableKey::AltLeft, {.alt = true}},      {BindableKey::AltRight, {.alt = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ui::key_name(c.modifier)));
    hud = ui::GameHud{};
    arm_key_capture(hud, KeyAction::Skills, 0);
    // First frame: the modifier alone. Its event is used up, but the capture stays armed and the
    // cell stays empty.
    capture({press(c.modifier, c.held)});
    EXPECT_EQ(hud.capture_action, KeyAction::Skills);
    EXPECT_FALSE(hud.key_bindings[KeyAction::Skills][0]);
    EXPECT_FALSE(hud.bindings_dirty);
    EXPECT_TRUE(events.empty());

    // Second frame: the modifier repeats while held and then K arrives. Only K ends the capture,
    // so holding Ctrl gives Ctrl+K, and K, not the modifier, is the suppressed key.
    capture({press(c.modifier, c.held, true), press(BindableKey::K, c.held)});
    EXPECT_FALSE(hud.capture_action);
    const ui::KeyCombo combo{c.held.ctrl, c.held.alt, c.held.shift, BindableKey::K};
    EXPECT_EQ(hud.key_bindings[KeyAction::Skills][0], ui::KeySlot{combo});
    EXPECT_EQ(hud.keyboard_play.suppressed_key, BindableKey::K);
  }
}

// Enter is refused first, only to put a message on screen. Escape must then end the capture and
// remove that message without touching the bindings.
TEST_F(KeyCapture, PlainEscapeCancelsAndClearsTheMessage) {
  const ui::KeyBindings before = hud.key_bindings;
  arm_key_capture(hud, KeyAction::Chat, 0);
  capture({press(BindableKey::Enter)});
  ASSERT_TRUE(hud.binding_message);
  capture({press(BindableKey::Escape)});
  EXPECT_FALSE(hud.capture_action);
  EXPECT_FALSE(hud.binding_message);
  EXPECT_EQ(hud.key_bindings, before);
  EXPECT_FALSE(hud.bindings_dirty);
}

// Ctrl+V arrives as a clipboard command that wraps the key press, not as a plain key event, so the
// capture has to handle it separately. It is refused like a kept key, and Alt+G in the next frame
// is bound as usual.
TEST_F(KeyCapture, ClipboardCommandIsRefusedAndTheNextKeyStillCaptured) {
  arm_key_capture(hud, KeyAction::Chat, 1);
  capture({ui::ClipboardInput{ui::ClipboardCommand::Paste, press(BindableKey::V, {.ctrl = true})}});
  EXPECT_EQ(hud.binding_message, "Ctrl+C, Ctrl+X and Ctrl+V belong to text boxes.");
  EXPECT_EQ(hud.capture_action, KeyAction::Chat);
  capture({press(BindableKey::G, {.alt = true})});
  EXPECT_FALSE(hud.capture_action);
  EXPECT_EQ(hud.key_bindings[KeyAction::Chat][1], (ui::KeySlot{ui::KeyCombo{false, true, false, BindableKey::G}}));
}

// A combination belongs to one action at a time. W is the default first key of Walk north, so
// giving it to Turn north empties that cell. The message here goes with a successful binding, so a
// message alone does not mean that the key was refused.
TEST_F(KeyCapture, TakingAKeyFromAnotherActionSaysSo) {
  arm_key_capture(hud, KeyAction::TurnNorth, 1);
  capture({press(BindableKey::W)});
  EXPECT_EQ(hud.binding_message, "Walk north no longer has a key: Turn north took it.");
  EXPECT_FALSE(hud.key_bindings[KeyAction::WalkNorth][0]);
  EXPECT_TRUE(hud.bindings_dirty);
  EXPECT_EQ(hud.keyboard_play.suppressed_key, BindableKey::W);
}

TEST_F(KeyCapture, UnbindingTheCapturingCellEndsTheCaptureAndResetRestoresDefaults) {
  arm_key_capture(hud, KeyAction::WalkEast, 0);
  // Only the cell being captured shows the prompt; the second cell of the same action is unbound
  // and shows no text.
  EXPECT_EQ(key_binding_button_text(hud, KeyAction::WalkEast, 0).view(), "Press a key...");
  EXPECT_EQ(key_binding_button_text(hud, KeyAction::WalkEast, 1).view(), "");
  unbind_key_cell(hud, KeyAction::WalkEast, 0);
  EXPECT_FALSE(hud.capture_action);
  EXPECT_FALSE(hud.key_bindings[KeyAction::WalkEast][0]);
  EXPECT_TRUE(hud.bindings_dirty);

  // Unbinding has set the flag, so it is cleared to show that the reset sets it too. A capture is
  // armed again because the reset must end it as well.
  hud.bindings_dirty = false;
  arm_key_capture(hud, KeyAction::Quit, 1);
  reset_key_bindings(hud);
  EXPECT_EQ(hud.key_bindings, ui::default_key_bindings());
  EXPECT_FALSE(hud.capture_action);
  EXPECT_TRUE(hud.bindings_dirty);
}

// The sections must follow the order of the actions without gaps or overlaps, since each covers a
// run of count actions from its first one. The sizes place the starts at 0, 8, 12, 22, 29 and 31
// and add up to 33. A new action therefore needs a place in a section and a new size here.
TEST(KeyBindingGrid, SixBlocksListEveryActionOnce) {
  std::vector<std::size_t> sizes;
  std::set<std::size_t> seen;
  std::size_t next = 0;
  for (const KeyBindingSection& section : k_key_binding_sections) {
    sizes.push_back(section.count);
    // The start of each section must equal the sum of the sizes before it.
    EXPECT_EQ(static_cast<std::size_t>(section.first), next) << section.heading;
    for (std::size_t i = 0; i < section.count; ++i) seen.insert(next + i);
    next += section.count;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 4, 10, 7, 2, 2}));
  EXPECT_EQ(seen.size(), ui::kKeyActionCount);
  EXPECT_EQ(next, ui::kKeyActionCount);
}

// Modifiers are written as Ctrl, Alt, Shift, in the order of the fields of KeyCombo, and joined to
// the key's name by plus signs. A key without modifiers shows its name alone.
TEST(KeyBindingGrid, ButtonTextUsesTheKeyNames) {
  ui::GameHud hud;
  hud.key_bindings[KeyAction::Logout][1] = ui::KeyCombo{true, true, true, BindableKey::F5};
  hud.key_bindings[KeyAction::Options][0] = ui::KeyCombo{false, false, false, BindableKey::Up};
  EXPECT_EQ(key_binding_button_text(hud, KeyAction::Logout, 1).view(), "Ctrl+Alt+Shift+F5");
  EXPECT_EQ(key_binding_button_text(hud, KeyAction::Options, 0).view(), "Up");
}

}  // namespace
}  // namespace kavra::app::hud
