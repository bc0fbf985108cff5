#pragma once
// Hands the pointer's moves, presses and releases to the toolkit, once per frame, before the
// toolkit starts the frame.
//
// The toolkit samples the buttons and the pointer's place once per frame, so presses and releases
// that come within one frame would merge: a click's press and release, two clicks of a double
// click, or a click at one place followed by a press at another. The feed keeps them apart: a
// frame takes the queued input up to and including its first press or release, at the place where
// that happened, and the rest waits for the following frames.
//
// It is the toolkit's one input queue: keyboard input waits in it too, in the order read, and keeps
// its place among the pointer's presses and releases. Keys read after a press or release that still
// waits here wait behind it, and come out for the frame after the one that handed it over; keys of
// a frame, and keys that wait, hand over before a press that was read after them. So a click
// followed by typing reaches the field clicked, and typing followed by a click the field that had
// the focus. Keys wait for the toolkit's own sake as well: a frame takes only the keys that fit into
// it (ui/toolkit_input.hpp, ToolkitKeyShare), the rest follows in the next frames. The pointer's
// moves never wait for keys.
//
// A button is let go only at a place the toolkit has already seen with the button held: when the
// release comes elsewhere (the pointer's last moves and the release read within one frame), the
// frame takes the release's place with the button still down and the release waits. After a
// pointer that moved while held, the toolkit sees that place held for two frames before the
// release: a window move or a drag of an item that starts in the first of them (all of the
// pointer's moves read together with the release) is carried out in the second. The toolkit ends a
// window move in the frame whose button is up without taking that frame's place, and delivers a
// drag's payload only to a target it hovered a frame before; so a drag ends where the pointer ends
// at any frame rate. A click whose pointer did not move is not held back.
//
// Whether a press is the second of a double click is decided from when the events were read,
// not from how many frames they took: a press counts as the second when it may have come within
// the toolkit's double-click time of the first (a frame that runs long delays the reading of what
// came meanwhile); the toolkit still checks the distance between the two.
//
// Plain toolkit state; no SDL header is needed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "ui/input_events.hpp"
#include "ui/toolkit_input.hpp"

struct ImGuiIO;

namespace kavra::ui {

// The toolkit's pointer buttons: 0 primary, 1 secondary, 2 middle, 3 and 4 the extra ones.
inline constexpr int k_pointer_buttons = 5;

struct PointerInput {
  enum class Kind : std::uint8_t { Move, Press, Release };
  Kind kind = Kind::Move;
  int button = 0;  // for presses and releases
  // Where it happened, in window coordinates.
  float x = 0.0f;
  float y = 0.0f;
  // Seconds on one clock: when the program read the event, and the earliest it can have come.
  double read_at = 0.0;
  double earliest = 0.0;
};

class ToolkitPointerFeed {
 public:
  // Queues one event; consecutive moves keep only the last place.
  void push(const PointerInput& input);

  // Queues keyboard input behind everything read before it; take_keys hands it on. The system's
  // repeats of a held editing key (Backspace, an arrow, ...) are the key's state, not presses to
  // catch up on: at most one of them waits (a further one is dropped) and the key's release drops
  // the one that waits, and takes back out of `handed` (the input take_keys has moved into the
  // coming frame) the one already handed over; what was refused for the frame behind it may then
  // fit. So a held key acts at most once a frame and stops in the frame of its release, and nothing
  // piles up for other keys to wait behind. Repeats of keys that only type keep their text. Typed
  // text takes the modifiers of the key read last before it: those it was typed with.
  void push_key(InputEvent event, InputEvents& handed);

  // Applies this frame's share of the queue to the toolkit's pointer state. Call after the
  // platform adapter's NewFrame (whose sampled buttons it replaces, and whose sampled place it
  // keeps only once no pointer input waits) and before the toolkit's NewFrame. `keys_first`: the
  // frame's keyboard input was read before what waits here, so a press or release waits for the
  // next frame and only the moves before it are handed over.
  void feed(ImGuiIO& io, bool keys_first = false);

  // Moves the keyboard input at the front of the queue that the coming frame can take into `into`,
  // in the order it was read: up to a press or release of the pointer, or up to the first key that
  // does not fit into the frame. Call after each push_key and, for the next frame, after
  // next_frame.
  void take_keys(InputEvents& into);
  // Puts keyboard input read earlier back in front of everything that waits (keys kept for a text
  // field until it held the keyboard, ui/kept_keys.hpp), in the order given.
  void push_front_keys(std::vector<InputEvent>& keys);
  // The frame has taken its keyboard input: what take_keys moves from now on is the next frame's.
  void next_frame() { keys_.clear(); }

 private:
  struct LastPress {
    double read_at = 0.0;
  };
  bool second_of_double(const PointerInput& press, const ImGuiIO& io) const;
  // Drops the waiting repeats of the key `scancode`, with the text they typed.
  void drop_waiting_repeats(std::int32_t scancode);
  // Takes the repeats of the key `scancode` out of the coming frame's input `handed`, and counts
  // what is left there as all that frame has taken.
  void take_back_repeats(std::int32_t scancode, InputEvents& handed);
  // Records the place and buttons handed to the toolkit for this frame.
  void note_shown(const ImGuiIO& io);

  using Entry = std::variant<PointerInput, InputEvent>;
  std::deque<Entry> queue_;
  // A repeat was just dropped: the text it typed, read next, goes too.
  bool drop_next_text_ = false;
  // The modifiers of the key read last: those held as text read now was typed.
  KeyModifiers typed_with_;
  // The keyboard input the coming frame has taken.
  ToolkitKeyShare keys_;
  // The last pointer input handed over, for its place.
  std::optional<PointerInput> last_handed_;
  // The place the toolkit took in the last frame fed.
  std::optional<std::array<float, 2>> shown_at_;
  // Frames in a row (up to two) in which the toolkit took `shown_at_` with a button held, and
  // whether the pointer has moved since the toolkit first saw a button held.
  int frames_held_here_ = 0;
  bool moved_while_held_ = false;
  std::array<bool, k_pointer_buttons> down_{};
  // The press that a next press could make a double click with, one per button.
  std::array<std::optional<LastPress>, k_pointer_buttons> last_press_{};
};

}  // namespace kavra::ui
