#pragma once
// Keys typed for a text field that does not hold the keyboard yet.
//
// The toolkit hands the keyboard to a field that asks for it only when the field is drawn in the
// next frame, and a field that lost it to a click takes it back only once the pointer is done; what
// is typed until then reaches no field, and the toolkit drops the text typed in the very frame the
// focus arrives. So a field says that it waits for the keyboard, and from then on every key that
// would act in a text field (typed text, Backspace, Delete, the arrows, Home, End, Enter, Tab, the
// Ctrl shortcuts and their releases, the clipboard commands) is kept for it, in the order typed.
// Once the field holds the keyboard, what was kept goes back in front of the toolkit's input queue
// and acts in it, frame by frame as the toolkit takes keys (ui/toolkit_input.hpp), exactly as if the
// field had held the keyboard all along: a text the field selects as it takes the keyboard is
// replaced by what was typed, and the line says what the keys made.
//
// Two ways to wait:
// - ask_keyboard: the field asks for the keyboard (a window's field as the window opens). It waits
//   from this frame until it holds the keyboard; the wait ends without it when its window is gone,
//   when another item takes the pointer's press meanwhile, or when the focus does not come within a
//   few frames. What was typed as the window opened (in the frame of the action that opened it, and
//   in the frame it asks in) and no field took can be claimed for it too: the text and the editing
//   keys, but Enter and Tab, which may have acted elsewhere.
// - wait_for_keyboard: the field waits in this frame without asking (the chat line while a button is
//   held on the world); it says so every frame it waits.
// A field that asked comes first; a field that holds the keyboard keeps its keys from one that only
// waits. When a wait ends without the field taking the keyboard, what was kept for it goes back to
// the toolkit, as if it had never been kept.
//
// The keys are kept between frames (KeptKeys, owned with the frame's input); the fields say what
// they wait for while the toolkit's frame is built, through the KeptKeysScope of that frame.

#include <imgui.h>

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/input_events.hpp"

namespace kavra::ui {

// Whether a field that asks for the keyboard also takes the text typed just before it asked, that no
// field took (the frame of the click that opened its window, and the frame it asks in).
enum class TypedBefore : std::uint8_t { Claim, Leave };

// Asks the keyboard for the text field drawn next, whose id is `field` (ImGui::GetID of its label
// in the current window), as ImGui::SetKeyboardFocusHere() does; the keys typed from now until it
// holds the keyboard are kept for it. The field takes the keyboard as a new edit, its text selected.
void ask_keyboard(ImGuiID field, TypedBefore typed_before = TypedBefore::Claim);
// The text field `field` waits for the keyboard in this frame without asking for it.
void wait_for_keyboard(ImGuiID field);

class KeptKeys {
 public:
  // Between frames, on the toolkit's state as the last frame left it: the keys kept for a field that
  // now holds the keyboard, or whose wait ended, are appended to `back` (in the order typed) for the
  // caller to put in front of what waits for the toolkit.
  void settle(std::vector<InputEvent>& back);
  // Between frames, before anything else reads the frame's keys: takes the keys that act in a text
  // field out of `events` and keeps them for the field that waits for the keyboard, when one does
  // and (unless it asked) no other field holds it.
  void keep(InputEvents& events);
  // As the frame's keys are handed to the toolkit, once every other consumer (the HUD's bound keys)
  // took its own: with no field holding or waiting for the keyboard, notes the text and the editing
  // keys that reach the toolkit and act nowhere, for a field that asks for the keyboard in this frame
  // or the next.
  void note_unclaimed(const InputEvents& events);

  // While the toolkit's frame is built: see ask_keyboard and wait_for_keyboard.
  void ask(ImGuiID field, TypedBefore typed_before);
  void wait(ImGuiID field);

  // Some field waits for the keyboard: the frame then notes again which keys it presses.
  bool waiting() const { return !waiters_.empty(); }

 private:
  static constexpr std::size_t k_keys = 512;
  struct Waiter {
    ImGuiID field = 0;
    // The window the field is drawn in: the wait ends when it is gone.
    ImGuiID window = 0;
    std::vector<InputEvent> kept;
    // Keys whose press is kept: their releases go with them.
    std::bitset<k_keys> kept_down;
    // It asked and has not held the keyboard since; the frame it asked in, and the item that was
    // active then (which does not end the wait).
    bool asked = false;
    int asked_at = 0;
    ImGuiID active_at_ask = 0;
    // It said it waits in the last frame.
    bool seen = false;
  };
  Waiter& waiter_for(ImGuiID field);
  // The waiter the frame's keys are kept for; none when they go to the toolkit.
  Waiter* keeper();

  std::vector<Waiter> waiters_;
  // The frame's keys went to a waiting field.
  bool kept_this_frame_ = false;
  // Text and editing keys that reached the toolkit with no field holding or waiting for the
  // keyboard: in this frame and the one before.
  std::vector<InputEvent> unclaimed_;
  std::vector<InputEvent> unclaimed_before_;
};

// Makes `kept` the one the toolkit's frame being built reports to (main thread only). Without a
// scope, ask_keyboard only asks for the focus.
class KeptKeysScope {
 public:
  explicit KeptKeysScope(KeptKeys& kept);
  ~KeptKeysScope();
  KeptKeysScope(const KeptKeysScope&) = delete;
  KeptKeysScope& operator=(const KeptKeysScope&) = delete;

 private:
  KeptKeys* previous_;
};

}  // namespace kavra::ui
