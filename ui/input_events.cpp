/*
 * Finds the press inside an event variant; the returned pointer refers into the event and lives no
 * longer than it.
 */
#include "ui/input_events.hpp"

namespace kavra::ui {

const KeyInput* key_press_of(const InputEvent& event) {
  if (const auto* key = std::get_if<KeyInput>(&event)) return key->pressed ? key : nullptr;
  if (const auto* command = std::get_if<ClipboardInput>(&event)) return &command->key;
  return nullptr;
}

}  // namespace kavra::ui
