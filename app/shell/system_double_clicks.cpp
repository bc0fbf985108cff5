#include "app/shell/system_double_clicks.hpp"

#include <SDL.h>
#include <imgui.h>

#include <array>

namespace kavra::app {

namespace {

// Per toolkit button (primary, secondary, middle): a repeated press came since the last frame.
std::array<bool, 3> repeated_presses{};

}  // namespace

void note_system_double_click(const SDL_Event& event) {
  if (event.type != SDL_MOUSEBUTTONDOWN || event.button.clicks < 2) return;
  switch (event.button.button) {
    case SDL_BUTTON_LEFT:
      repeated_presses[ImGuiMouseButton_Left] = true;
      break;
    case SDL_BUTTON_RIGHT:
      repeated_presses[ImGuiMouseButton_Right] = true;
      break;
    case SDL_BUTTON_MIDDLE:
      repeated_presses[ImGuiMouseButton_Middle] = true;
      break;
    default:
      break;
  }
}

void apply_system_double_clicks(ImGuiIO& io) {
  for (std::size_t b = 0; b < repeated_presses.size(); ++b) {
    // A release and the repeated press between two frames leave the button down throughout, and
    // the toolkit sees no new press: the press is still this frame's click.
    if (repeated_presses[b] && (io.MouseClicked[b] || io.MouseDown[b])) {
      if (!io.MouseClicked[b]) io.MouseClickedPos[b] = io.MousePos;
      io.MouseClicked[b] = true;
      io.MouseDoubleClicked[b] = true;
    }
    repeated_presses[b] = false;
  }
}

}  // namespace kavra::app
