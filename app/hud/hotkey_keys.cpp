#include "app/hud/hotkey_keys.hpp"

#include <utility>

#include "core/text.hpp"

namespace kavra::app::hud {

namespace {

constexpr std::uint8_t k_no_direction = 255;

std::optional<std::size_t> function_key_index(ui::BindableKey key) {
  const auto k = static_cast<int>(key);
  const auto f1 = static_cast<int>(ui::BindableKey::F1);
  if (k < f1 || k > f1 + 11) return std::nullopt;
  return static_cast<std::size_t>(k - f1);
}

bool is_fresh_press(const ui::KeyInput& key) { return key.pressed && !key.repeat; }

void push_sent(HotkeyChat& chat, std::vector<UiIntent>& intents) {
  if (!chat.send) return;
  if (auto request = chat.send()) intents.push_back(std::move(*request));
}

void run_hotkeys(const ui::InputEvents& events, HotkeyChat& chat, const ui::HotkeyBar& hotkeys,
                 std::vector<UiIntent>& intents) {
  for (const std::size_t slot : collect_hotkey_slots(events)) {
    const std::string_view text = core::trim(hotkeys[slot].text);
    if (text.empty()) continue;
    chat.window_open = true;
    if (!hotkeys[slot].flag) {
      // The line takes no more than it can send where its shown tab sends: the start that fits.
      chat.draft = std::string(chat.line_limit ? core::cut_to_bytes(text, chat.line_limit()) : text);
      chat.chat_on = true;
      continue;
    }
    std::string kept_draft = std::exchange(chat.draft, std::string(text));
    const std::size_t kept_tab = std::exchange(chat.selected_tab, 0);
    push_sent(chat, intents);
    chat.draft = std::move(kept_draft);
    chat.selected_tab = kept_tab;
  }
}

bool walk_still_held(const ui::KeyCombo& combo, const ui::KeyInputState& keys, std::optional<ui::BindableKey> skip) {
  if (!keys.is_held(combo.key) || (skip && *skip == combo.key)) return false;
  return combo.ctrl == keys.ctrl && combo.alt == keys.alt && combo.shift == keys.shift;
}

// Whether the frame's events show `key` let go: its release, or a fresh press, which follows a
// release that came while the matcher was not looking (the chat line on, the keyboard held elsewhere).
bool let_go_in(const ui::InputEvents& events, ui::BindableKey key) {
  for (const ui::InputEvent& event : events.events()) {
    const auto* k = std::get_if<ui::KeyInput>(&event);
    if (k != nullptr && k->key == key && (!k->pressed || !k->repeat)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::size_t> collect_hotkey_slots(const ui::InputEvents& events) {
  std::vector<std::size_t> slots;
  for (const ui::InputEvent& event : events.events()) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key == nullptr || !is_fresh_press(*key) || !key->key) continue;
    const auto n = function_key_index(*key->key);
    if (!n) continue;
    const ui::KeyModifiers& m = key->modifiers;
    // Ctrl only: the Super key never stands in for it.
    if (m.ctrl) {
      if (!m.shift && !m.alt) slots.push_back(24 + *n);
    } else if (!m.alt) {
      slots.push_back(m.shift ? 12 + *n : *n);
    }
  }
  return slots;
}

void drop_held_walk(ui::KeyboardPlay& play, std::uint8_t& held_walk_direction) {
  play.held_walk_combo.reset();
  held_walk_direction = k_no_direction;
}

void match_hud_hotkey(const HotkeyFrameInput& input, HotkeyChat& chat, const ui::HotkeyBar& hotkeys,
                      const ui::KeyBindings& bindings, ui::KeyboardPlay& play, std::uint8_t& held_walk_direction,
                      std::vector<UiIntent>& intents) {
  run_hotkeys(input.events, chat, hotkeys, intents);
  if (chat.chat_on) return drop_held_walk(play, held_walk_direction);

  // The capture took the key's press away from the toolkit, so the toolkit's held state does not
  // know the key is down: only its release, or a later fresh press, ends the suppression.
  if (play.suppressed_key && let_go_in(input.events, *play.suppressed_key)) play.suppressed_key.reset();
  const std::optional<ui::BindableKey> skip = play.suppressed_key;

  if (auto turn = ui::match_turn_binding(bindings, input.keys, skip)) {
    drop_held_walk(play, held_walk_direction);
    const auto d = static_cast<std::uint8_t>(turn->second);
    if (d != play.last_turn_direction) {
      intents.push_back(intent::KeyboardTurn{turn->second});
      play.last_turn_direction = d;
    }
    return;
  }
  play.last_turn_direction = k_no_direction;
  if (play.held_walk_combo) {
    if (walk_still_held(*play.held_walk_combo, input.keys, skip)) return;
    drop_held_walk(play, held_walk_direction);
  }
  if (auto walk = ui::match_walk_binding(bindings, input.keys, skip)) {
    play.held_walk_combo = walk->first;
    held_walk_direction = static_cast<std::uint8_t>(walk->second);
    intents.push_back(intent::KeyboardWalk{walk->second});
  }
}

}  // namespace kavra::app::hud
