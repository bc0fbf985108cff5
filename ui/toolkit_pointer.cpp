#include "ui/toolkit_pointer.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kavra::ui {

namespace {

bool is_pointer_input(const std::variant<PointerInput, InputEvent>& entry) {
  return std::holds_alternative<PointerInput>(entry);
}

bool is_button_change(const std::variant<PointerInput, InputEvent>& entry) {
  const auto* pointer = std::get_if<PointerInput>(&entry);
  return pointer != nullptr && pointer->kind != PointerInput::Kind::Move;
}

// The key behind keyboard input; none for typed text.
const KeyInput* key_behind(const InputEvent& event) {
  if (const auto* command = std::get_if<ClipboardInput>(&event)) return &command->key;
  return std::get_if<KeyInput>(&event);
}

// A press of the key `scancode` that the system repeats while the key is held.
bool is_repeat_of(const InputEvent& event, std::int32_t scancode) {
  const KeyInput* key = key_behind(event);
  return key != nullptr && key->pressed && key->repeat && key->scancode == scancode;
}

// A repeat of the key `scancode` that waits in the queue.
bool is_waiting_repeat(const std::variant<PointerInput, InputEvent>& entry, std::int32_t scancode) {
  const auto* waiting = std::get_if<InputEvent>(&entry);
  return waiting != nullptr && is_repeat_of(*waiting, scancode);
}

}  // namespace

void ToolkitPointerFeed::push(const PointerInput& input) {
  // Only the newest place of a run of moves matters to the toolkit.
  if (input.kind == PointerInput::Kind::Move && !queue_.empty()) {
    auto* back = std::get_if<PointerInput>(&queue_.back());
    if (back != nullptr && back->kind == PointerInput::Kind::Move) {
      *back = input;
      return;
    }
  }
  queue_.emplace_back(input);
}

void ToolkitPointerFeed::push_key(InputEvent event, InputEvents& handed) {
  // The text a dropped repeat typed goes with it.
  if (std::exchange(drop_next_text_, false) && std::holds_alternative<TextInput>(event)) return;
  if (auto* text = std::get_if<TextInput>(&event)) text->modifiers = typed_with_;
  if (const KeyInput* key = key_behind(event)) typed_with_ = key->modifiers;
  if (const KeyInput* key = key_behind(event); key != nullptr && is_editing_press(*key)) {
    if (key->pressed && key->repeat &&
        std::ranges::any_of(queue_, [&](const Entry& entry) { return is_waiting_repeat(entry, key->scancode); })) {
      // A held key's repeats tell that it is still down: one waiting is enough.
      drop_next_text_ = true;
      return;
    }
    // Let go: the key acts no more, also in the frame its last repeat was handed to.
    if (!key->pressed) {
      drop_waiting_repeats(key->scancode);
      take_back_repeats(key->scancode, handed);
    }
  }
  queue_.emplace_back(std::move(event));
}

void ToolkitPointerFeed::take_back_repeats(std::int32_t scancode, InputEvents& handed) {
  bool taken = false;
  handed.take_if([&](const InputEvent& event) {
    const bool repeat = is_repeat_of(event, scancode);
    taken = taken || repeat;
    return repeat;
  });
  if (!taken) return;
  // Without the repeat, the frame may take what was refused behind it (an Enter pressed as the key
  // was let go).
  keys_.clear();
  for (const InputEvent& kept : handed.events()) keys_.admit(kept);
}

void ToolkitPointerFeed::drop_waiting_repeats(std::int32_t scancode) {
  for (auto entry = queue_.begin(); entry != queue_.end();) {
    if (!is_waiting_repeat(*entry, scancode)) {
      ++entry;
      continue;
    }
    entry = queue_.erase(entry);
    // With the text it typed.
    if (entry != queue_.end()) {
      const auto* text = std::get_if<InputEvent>(&*entry);
      if (text != nullptr && std::holds_alternative<TextInput>(*text)) entry = queue_.erase(entry);
    }
  }
}

void ToolkitPointerFeed::take_keys(InputEvents& into) {
  auto end = queue_.begin();
  // Of the moves among the keys only the newest place matters.
  std::optional<PointerInput> move;
  for (; end != queue_.end() && !is_button_change(*end); ++end) {
    if (auto* key = std::get_if<InputEvent>(&*end)) {
      if (!keys_.admit(*key)) break;
      into.push(std::move(*key));
    } else {
      move = std::get<PointerInput>(*end);
    }
  }
  queue_.erase(queue_.begin(), end);
  if (move) queue_.emplace_front(*move);
}

void ToolkitPointerFeed::push_front_keys(std::vector<InputEvent>& keys) {
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) queue_.emplace_front(std::move(*it));
  keys.clear();
}

bool ToolkitPointerFeed::second_of_double(const PointerInput& press, const ImGuiIO& io) const {
  const std::optional<LastPress>& first = last_press_[static_cast<std::size_t>(press.button)];
  return first && press.earliest - first->read_at < static_cast<double>(io.MouseDoubleClickTime);
}

void ToolkitPointerFeed::feed(ImGuiIO& io, bool keys_first) {
  if (!std::ranges::any_of(queue_, is_pointer_input)) {
    // Everything read of the pointer has been handed over: the adapter's sampled buttons are the
    // pointer's own (this also mends a release the window never reported). The extra buttons it
    // does not sample.
    for (std::size_t b = 0; b < 3; ++b) down_[b] = io.MouseDown[b];
    for (std::size_t b = 3; b < down_.size(); ++b) io.MouseDown[b] = down_[b];
    last_handed_.reset();
    note_shown(io);
    return;
  }
  while (true) {
    // Keys that wait hold back the presses and releases read after them, not the pointer's moves.
    const auto next = std::ranges::find_if(queue_, is_pointer_input);
    if (next == queue_.end()) break;
    const PointerInput input = std::get<PointerInput>(*next);
    // Keys read before what follows go to the toolkit first.
    const bool keys_before = keys_first || next != queue_.begin();
    if (keys_before && input.kind != PointerInput::Kind::Move) break;
    if (input.kind == PointerInput::Kind::Release && input.button >= 0 && input.button < k_pointer_buttons &&
        down_[static_cast<std::size_t>(input.button)] &&
        (shown_at_ != std::array<float, 2>{input.x, input.y} || (moved_while_held_ && frames_held_here_ < 2))) {
      // The held button goes up where the toolkit saw it held: this frame takes the release's
      // place with the button down, so a moved window or a dragged item follows the pointer to
      // its end, and the release waits.
      last_handed_ = PointerInput{.kind = PointerInput::Kind::Move, .x = input.x, .y = input.y};
      break;
    }
    queue_.erase(next);
    last_handed_ = input;
    if (input.kind == PointerInput::Kind::Move || input.button < 0 || input.button >= k_pointer_buttons) continue;
    const auto b = static_cast<std::size_t>(input.button);
    const bool press = input.kind == PointerInput::Kind::Press;
    if (down_[b] == press) continue;
    down_[b] = press;
    if (press) {
      // The toolkit tells a double click by its own clock, which at a low frame rate runs in
      // steps of whole frames: the decision made here is handed to it through the time of the
      // previous click (the distance it still checks itself).
      if (second_of_double(input, io)) {
        io.MouseClickedTime[b] = ImGui::GetTime() + static_cast<double>(io.DeltaTime);
        last_press_[b].reset();
      } else {
        // Long enough ago for any clock the toolkit keeps, yet a finite single-precision span.
        io.MouseClickedTime[b] = -1.0e6;
        last_press_[b] = LastPress{input.read_at};
      }
    }
    // One press or release a frame: what follows waits.
    break;
  }
  if (last_handed_) io.MousePos = ImVec2(last_handed_->x, last_handed_->y);
  for (std::size_t b = 0; b < down_.size(); ++b) io.MouseDown[b] = down_[b];
  note_shown(io);
}

void ToolkitPointerFeed::note_shown(const ImGuiIO& io) {
  const std::array<float, 2> place{io.MousePos.x, io.MousePos.y};
  const bool held = std::ranges::any_of(down_, [](bool down) { return down; });
  const bool same_place = shown_at_ == place;
  if (!held) {
    frames_held_here_ = 0;
    moved_while_held_ = false;
  } else if (same_place && frames_held_here_ > 0) {
    frames_held_here_ = std::min(frames_held_here_ + 1, 2);
  } else {
    // The first frame of a press counts as held at its place; a later new place is a move.
    if (frames_held_here_ > 0) moved_while_held_ = true;
    frames_held_here_ = 1;
  }
  shown_at_ = place;
}

}  // namespace kavra::ui
