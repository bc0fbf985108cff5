#include "ui/toolkit_pointer.hpp"

#include <imgui.h>

namespace kavra::ui {

void ToolkitPointerFeed::push(const PointerInput& input) {
  // Only the newest place of a run of moves matters to the toolkit.
  if (input.kind == PointerInput::Kind::Move && !queue_.empty() && queue_.back().kind == PointerInput::Kind::Move) {
    queue_.back() = input;
    return;
  }
  queue_.push_back(input);
}

bool ToolkitPointerFeed::second_of_double(const PointerInput& press, const ImGuiIO& io) const {
  const std::optional<LastPress>& first = last_press_[static_cast<std::size_t>(press.button)];
  return first && press.earliest - first->read_at < static_cast<double>(io.MouseDoubleClickTime);
}

void ToolkitPointerFeed::feed(ImGuiIO& io) {
  if (queue_.empty()) {
    // Everything read has been handed over: the adapter's sampled buttons are the pointer's own
    // (this also mends a release the window never reported). The extra buttons it does not sample.
    for (std::size_t b = 0; b < 3; ++b) down_[b] = io.MouseDown[b];
    for (std::size_t b = 3; b < down_.size(); ++b) io.MouseDown[b] = down_[b];
    return;
  }
  PointerInput last = queue_.front();
  while (!queue_.empty()) {
    last = queue_.front();
    queue_.pop_front();
    if (last.kind == PointerInput::Kind::Move || last.button < 0 || last.button >= k_pointer_buttons) continue;
    const auto b = static_cast<std::size_t>(last.button);
    const bool press = last.kind == PointerInput::Kind::Press;
    if (down_[b] == press) continue;
    down_[b] = press;
    if (press) {
      // The toolkit tells a double click by its own clock, which at a low frame rate runs in
      // steps of whole frames: the decision made here is handed to it through the time of the
      // previous click (the distance it still checks itself).
      if (second_of_double(last, io)) {
        io.MouseClickedTime[b] = ImGui::GetTime() + static_cast<double>(io.DeltaTime);
        last_press_[b].reset();
      } else {
        // Long enough ago for any clock the toolkit keeps, yet a finite single-precision span.
        io.MouseClickedTime[b] = -1.0e6;
        last_press_[b] = LastPress{last.read_at};
      }
    }
    // One press or release a frame: what follows waits.
    break;
  }
  io.MousePos = ImVec2(last.x, last.y);
  for (std::size_t b = 0; b < down_.size(); ++b) io.MouseDown[b] = down_[b];
}

}  // namespace kavra::ui
