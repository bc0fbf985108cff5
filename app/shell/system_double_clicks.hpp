#pragma once
// Double clicks as the system counts them. The toolkit counts a second press as a double click only
// when it lands in a later frame than the first, after a frame that saw the button up; at a few
// frames a second both presses of a quick double click come in one frame and the toolkit sees a
// single click. The system counts the presses by the time they came: a press it counts as the
// second (or later) of a run makes the toolkit's click of that frame a double click. The notes are
// the window's one pointer's, kept for the main thread between a frame's events and its UI pass.

union SDL_Event;
struct ImGuiIO;

namespace kavra::app {

// Notes a press the system counts as a repeated click (primary, secondary or middle button).
void note_system_double_click(const SDL_Event& event);

// Right after the toolkit's NewFrame: the click of this frame that came with such a press (also
// one the toolkit missed, the button having been let go and pressed again between two frames)
// becomes a double click. The notes are then forgotten.
void apply_system_double_clicks(ImGuiIO& io);

}  // namespace kavra::app
