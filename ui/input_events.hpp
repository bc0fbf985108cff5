#pragma once
// One frame's keyboard input as an ordered list: key presses and releases (with the repeat flag
// and the state of Ctrl, Alt and Shift), typed text, and the clipboard commands (copy, cut,
// paste) that a key press asked for. The window shell fills it from the system's events; before
// the toolkit sees the frame, consumers (the HUD's bound keys, the key-binding capture) take out
// what they act on, and only the rest reaches the toolkit (ui/toolkit_input.hpp).
//
// Plain value types; no SDL or toolkit header is needed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/keybindings.hpp"

namespace kavra::ui {

struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct KeyInput {
  // The physical key (an SDL scancode); the toolkit's key index.
  std::int32_t scancode = 0;
  // The key by its symbol, when it has a name.
  std::optional<BindableKey> key;
  bool pressed = false;  // false: released
  bool repeat = false;   // a press the system repeats while the key is held
  KeyModifiers modifiers;
  friend bool operator==(const KeyInput&, const KeyInput&) = default;
};

struct TextInput {
  TextInput() = default;
  explicit TextInput(std::string typed, KeyModifiers with = {}) : text(std::move(typed)), modifiers(with) {}

  std::string text;  // UTF-8
  // The modifiers held as it was typed: those of the key read last before it (the system reports a
  // key's press before the text it types). The toolkit's text fields ignore text typed with Ctrl, so
  // text that reaches the toolkit later than it was typed (kept for a field that waited for the
  // keyboard) acts with these, not with those of a modifier pressed since.
  KeyModifiers modifiers;
  friend bool operator==(const TextInput&, const TextInput&) = default;
};

enum class ClipboardCommand : std::uint8_t { Copy, Cut, Paste };

// A key press that asks for a clipboard command (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Delete,
// Shift+Insert); `key` is that press.
struct ClipboardInput {
  ClipboardCommand command = ClipboardCommand::Copy;
  KeyInput key;
  friend bool operator==(const ClipboardInput&, const ClipboardInput&) = default;
};

using InputEvent = std::variant<KeyInput, TextInput, ClipboardInput>;

// The key press behind an event: the key event itself when it is a press, the press of a
// clipboard command; none for releases and typed text.
const KeyInput* key_press_of(const InputEvent& event);

class InputEvents {
 public:
  void push(InputEvent event) { events_.push_back(std::move(event)); }
  std::span<const InputEvent> events() const { return events_; }
  bool empty() const { return events_.empty(); }
  std::size_t size() const { return events_.size(); }
  // Empties the list, keeping its storage.
  void clear() { events_.clear(); }

  // Takes out, in order, every event for which `take(event)` returns true. A key press that is
  // taken takes the text it typed with it (a text event right after it), so that a taken letter
  // is not typed; `take` is not asked about that text.
  template <class Take>
  void take_if(Take&& take) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events_.size(); ++i) {
      if (!take(std::as_const(events_[i]))) {
        if (kept != i) events_[kept] = std::move(events_[i]);
        ++kept;
        continue;
      }
      const bool typed_press = std::holds_alternative<KeyInput>(events_[i]) && std::get<KeyInput>(events_[i]).pressed;
      if (typed_press && i + 1 < events_.size() && std::holds_alternative<TextInput>(events_[i + 1])) ++i;
    }
    events_.resize(kept);
  }

 private:
  std::vector<InputEvent> events_;
};

}  // namespace kavra::ui
