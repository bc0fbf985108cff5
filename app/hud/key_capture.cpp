#include "app/hud/key_capture.hpp"

#include <fmt/format.h>

#include <variant>

namespace kavra::app::hud {

namespace {

using K = ui::BindableKey;

bool is_low_function_key(K key) {
  const auto k = static_cast<int>(key);
  const auto f1 = static_cast<int>(K::F1);
  return k >= f1 && k <= f1 + 11;
}

// Ctrl, Alt and Shift themselves: the system reports a modifier's own press with that modifier
// held, so the press that starts a combination would otherwise be bound alone ("Ctrl+ControlLeft").
bool is_modifier_key(K key) {
  return key == K::ControlLeft || key == K::ControlRight || key == K::AltLeft || key == K::AltRight ||
         key == K::ShiftLeft || key == K::ShiftRight;
}

std::optional<std::string_view> refusal_reason(const ui::KeyCombo& c) {
  if (c.key == K::Escape) return "Escape stops the current action";
  if (c.key == K::Enter) return "Enter opens the chat";
  if (c.key == K::F4 && c.alt) return "Alt+F4 closes the game";
  if (c.key == K::F10) return "F10 is reserved";
  if (is_low_function_key(c.key) && !c.alt && !(c.ctrl && c.shift)) {
    return "F1 to F12, also with Shift or Ctrl, belong to the Hotkeys window";
  }
  return std::nullopt;
}

// Binds the armed cell to `combo` and ends the capture. A key still held when the frame ends
// does not act on its new binding until it is let go.
void bind_captured(ui::GameHud& hud, const ui::KeyCombo& combo, bool released) {
  const ui::KeyAction action = *hud.capture_action;
  const std::size_t slot = hud.capture_slot;
  cancel_key_capture(hud);
  if (auto lost = ui::assign_key_binding(hud.key_bindings, action, slot, combo)) {
    hud.binding_message =
        fmt::format("{} no longer has a key: {} took it.", ui::key_action_label(*lost), ui::key_action_label(action));
  } else {
    hud.binding_message.reset();
  }
  hud.bindings_dirty = true;
  if (!released) hud.keyboard_play.suppressed_key = combo.key;
}

}  // namespace

CapturedKeys capture_key_event(ui::InputEvents& events) {
  CapturedKeys captured;
  events.take_if([&](const ui::InputEvent& event) {
    if (std::holds_alternative<ui::ClipboardInput>(event)) {
      captured.clipboard = true;
      return true;
    }
    if (std::holds_alternative<ui::TextInput>(event)) return true;
    const auto& key = std::get<ui::KeyInput>(event);
    if (key.repeat) return true;
    // A later press or release of a key settles whether its earlier presses are still held.
    for (CapturedPress& earlier : captured.presses) {
      if (earlier.key.key == key.key) earlier.released = !key.pressed;
    }
    if (key.pressed) captured.presses.push_back({key});
    return true;
  });
  return captured;
}

std::optional<std::string> capture_refusal(const ui::KeyCombo& combo) {
  if (auto reason = refusal_reason(combo)) return fmt::format("{}. Try another key.", *reason);
  return std::nullopt;
}

void arm_key_capture(ui::GameHud& hud, ui::KeyAction action, std::size_t slot) {
  hud.capture_action = action;
  hud.capture_slot = slot;
  hud.binding_message.reset();
}

void cancel_key_capture(ui::GameHud& hud) {
  hud.capture_action.reset();
  hud.capture_slot = 0;
}

void unbind_key_cell(ui::GameHud& hud, ui::KeyAction action, std::size_t slot) {
  hud.key_bindings[action][slot].reset();
  cancel_key_capture(hud);
  hud.binding_message.reset();
  hud.bindings_dirty = true;
}

void reset_key_bindings(ui::GameHud& hud) {
  hud.key_bindings = ui::default_key_bindings();
  cancel_key_capture(hud);
  hud.binding_message.reset();
  hud.bindings_dirty = true;
}

void run_key_capture(ui::GameHud& hud, ui::InputEvents& events) {
  if (!hud.capture_action) return;
  const CapturedKeys captured = capture_key_event(events);
  if (captured.clipboard) hud.binding_message = "Ctrl+C, Ctrl+X and Ctrl+V belong to text boxes.";
  // Clipboard presses come as their own events, so a key here is never the clipboard's.
  for (const CapturedPress& press : captured.presses) {
    // A modifier pressed first waits for the key that it goes with.
    if (!press.key.key || is_modifier_key(*press.key.key)) continue;
    const ui::KeyModifiers& m = press.key.modifiers;
    const ui::KeyCombo combo{m.ctrl, m.alt, m.shift, *press.key.key};
    if (combo.key == K::Escape && !m.ctrl && !m.alt && !m.shift) {
      cancel_key_capture(hud);
      hud.binding_message.reset();
      return;
    }
    if (auto refusal = capture_refusal(combo)) {
      hud.binding_message = std::move(*refusal);
      continue;
    }
    bind_captured(hud, combo, press.released);
    return;
  }
}

}  // namespace kavra::app::hud
