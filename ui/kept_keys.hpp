#pragma once
// Keys typed for a text field that does not hold the keyboard yet.
//
// The rule: every key acts once, in the order typed, where the keyboard is when its turn comes. A
// text field that is about to take the keyboard has it from the moment that is decided: the action
// that opens its window, the Tab that moves to it, the click that takes it away for as long as the
// pointer is busy. A key typed after that moment acts in the field, after the keys typed before it,
// and what is typed after it follows it, whatever it is: a modifier with the shortcut it modifies, a
// hotkey after the letters before it. A key that already acted where it was typed (a walk, a hotkey,
// a window that took it in an earlier frame) stays there and is not typed into the field too.
//
// Why it takes keeping: the toolkit hands the keyboard to a field that asks for it only when the
// field is drawn in the next frame, and a field that lost it to a click takes it back only once the
// pointer is done; what is typed until then reaches no field, and the toolkit drops the text typed in
// the very frame the focus arrives. So a field says that it waits for the keyboard, and from then on
// the keys that act in a text field (typed text, Backspace, Delete, the arrows, Home, End, Enter, Tab,
// the Ctrl shortcuts, the clipboard commands) are kept for it, in the order typed, with the modifier
// keys pressed and let go among them (which still reach the toolkit at once: Ctrl held while a drag
// ends is Ctrl held). Once one is kept, every key typed after it is kept behind it, unless a pop-up
// stands between the field and the keyboard (a later key may be the one that closes it). Once the
// field holds the keyboard, what was kept goes back in front of the toolkit's input queue and acts,
// frame by frame as the toolkit takes keys (ui/toolkit_input.hpp), exactly as if the field had held
// the keyboard all along: typed text with the modifiers it was typed with (ui/input_events.hpp), not
// with a Ctrl the toolkit was handed since; what was kept behind acts after it where it acts (the
// HUD's hotkey).
//
// Ways to wait:
// - ask_keyboard: a field as its window opens. It waits from this frame until it holds the keyboard;
//   the wait ends without it when its window is gone, when another item takes the pointer's press
//   meanwhile, or when the focus does not come within a few frames. It also takes what was typed since
//   the action that opened the window and acted nowhere: the keys of the frame it asks in, taken back
//   from the toolkit and from the frame's presses before anything later in the frame reads them, and
//   those of the frame before that reached no field (an Enter or a Tab handed to the toolkit then went
//   to the window, and stays there). Repeats of a key held since before are not the field's.
// - ask_keyboard_back: a field taking back the keyboard it had (the chat line after a click). Its
//   edit goes on (cursor, selection, undo) while its text is what it left.
// - wait_for_keyboard: the field waits in this frame without asking (the chat line while a button is
//   held on the world); it says so every frame it waits.
// - KeptKeys::expect_ask: between frames, a window is opened that asks for the keyboard for one of
//   its fields as it is first drawn (a letter a server's message opens): the keys of the frames from
//   then on are kept for that field before anything reads them, also while another field holds the
//   keyboard, and the field takes them as it asks. The wait ends when the window is not drawn in the
//   next frame or does not ask.
// - A Tab (or Shift+Tab) that moves the keyboard to another text field makes that field wait for it,
//   as one that asked.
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
#include <string_view>
#include <vector>

#include "ui/input_events.hpp"

namespace kavra::ui {

// Asks the keyboard for the text field drawn next, whose id is `field` (ImGui::GetID of its label
// in the current window), as ImGui::SetKeyboardFocusHere() does, as its window opens: the field takes
// the keyboard as a new edit, its text selected, and the keys typed since the action that opened the
// window, and from now until it holds the keyboard, are kept for it.
void ask_keyboard(ImGuiID field);
// The same for a field taking back the keyboard it had: it takes nothing typed before it asked, and
// its edit goes on (cursor, selection, undo) when `text` is the text it left; a new edit otherwise.
void ask_keyboard_back(ImGuiID field, std::string_view text);
// The text field `field` waits for the keyboard in this frame without asking for it.
void wait_for_keyboard(ImGuiID field);
// Another text field than `field` asked for the keyboard as its window opened, or a Tab moves the
// keyboard to it, and it waits for it: a field that would take the keyboard back leaves it be until
// that one holds it or its wait is over.
bool keyboard_asked_elsewhere(ImGuiID field);

class KeptKeys {
 public:
  // Between frames, on the toolkit's state as the last frame left it: the keys kept for a field that
  // now holds the keyboard, or whose wait ended, are appended to `back` (in the order typed) for the
  // caller to put in front of what waits for the toolkit. A Tab the last frame handed to a text field
  // that moves the keyboard to another one makes that one wait for it.
  void settle(std::vector<InputEvent>& back);
  // Between frames, before anything else reads the frame's keys: takes the keys kept for the field
  // that waits for the keyboard out of `events`, when one does and (unless it asked) no other field
  // holds it; the modifier keys among them stay in `events` too.
  void keep(InputEvents& events);
  // As the frame's keys are handed to the toolkit, once every other consumer (the HUD's bound keys)
  // took its own: with no field holding or waiting for the keyboard, notes the keys that reach the
  // toolkit for a field that asks for the keyboard in this frame or the next.
  void note_unclaimed(const InputEvents& events);
  // The frame is over: its presses taken back for a field are forgotten.
  void end_frame() { taken_back_.reset(); }
  // A press of the key (an SDL scancode) in this frame's input was taken back for a field that asked
  // for the keyboard: the frame no longer presses it.
  bool taken_back(int scancode) const;

  // While the toolkit's frame is built: see ask_keyboard and wait_for_keyboard. `claim`: the field
  // takes what was typed before it asked.
  void ask(ImGuiID field, bool claim);
  void wait(ImGuiID field);
  // Between frames, with the window of that name about to be drawn for the first time and to ask for
  // the keyboard for one of its fields: see the ways to wait above.
  void expect_ask(const char* window_name);

  // Some field waits for the keyboard: the frame then notes again which keys it presses.
  bool waiting() const { return !waiters_.empty(); }
  // See keyboard_asked_elsewhere.
  bool asked_elsewhere(ImGuiID field) const;

 private:
  static constexpr std::size_t k_keys = 512;
  struct Waiter {
    // None while the window is expected to ask for one of its fields (expect_ask).
    ImGuiID field = 0;
    // The window the field is drawn in: the wait ends when it is gone.
    ImGuiID window = 0;
    std::vector<InputEvent> kept;
    // Keys whose press is kept: their releases go with them.
    std::bitset<k_keys> kept_down;
    // A key for the field is kept: what is typed after it is kept behind it.
    bool typed = false;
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
  // Moves what was typed before `waiter` asked, and acted nowhere, in front of what it keeps.
  void claim_typed_before(Waiter& waiter);

  std::vector<Waiter> waiters_;
  // The frame's keys went to a waiting field.
  bool kept_this_frame_ = false;
  // Keys that reached the toolkit with no field holding or waiting for the keyboard: in this frame
  // and the one before.
  std::vector<InputEvent> unclaimed_;
  std::vector<InputEvent> unclaimed_before_;
  // This frame's presses taken back for a field that asked.
  std::bitset<k_keys> taken_back_;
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
