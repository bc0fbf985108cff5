#pragma once
// The hints: the panel the HUD keeps (the hint store and whether the "Hints" window is open), the
// round hint button over the game view that announces unread hints, and the "Hints" window where
// each unread hint has an "OK" button. Neither sends anything: the window returns the ids the
// player marked read, and act_on_hints_read sends the hint-read requests for them.
//
// Colours in these files are the toolkit's own 32-bit values (red in the lowest byte, alpha
// premultiplied): 0xff3cb4f0 is red 0xf0, green 0xb4, blue 0x3c.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/hint_store.hpp"
#include "net/events.hpp"
#include "ui/window_layout.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

struct HintsPanel {
  core::HintStore hints;
  bool window_open = false;  // the "Hints" window is shown
  friend bool operator==(const HintsPanel&, const HintsPanel&) = default;
};

inline constexpr const char* k_hint_window_name = "Hints###hint_window";
inline constexpr const char* k_hint_button_area_name = "###hint_button_area";

// Empties the store and closes the window (entering the world, the session's end).
void reset_hints(HintsPanel& panel);

// Applies one event: a shown hint is stored (replacing one with its id, which becomes unread
// again), a removed one taken out; entering the world and the session's end reset the panel.
void apply_hint_event(HintsPanel& panel, const net::NetEventPayload& event);

// Where the hint button lies for `unread` unread hints, from the HUD's anchor rectangle (only its
// right and top edges count): the 22 × 22 button 8 points inside the anchor's top-right corner; with
// two or more unread hints a count badge 16 high (16 wide below 10 unread, 24 from 10 on) ending 4
// points left of it; the clickable area holds both.
struct HintButtonLayout {
  ui::Rect button;
  std::optional<ui::Rect> badge;
  ui::Rect area;
};
HintButtonLayout hint_button_layout(std::size_t unread, const ui::Rect& anchor);

// The clickable area with the widest count badge, relative to the anchor's top-right corner: what
// the HUD keeps clear where it puts the anchor.
ui::Rect hint_button_reach();

// The four halo circles' colours at `seconds` of the toolkit's clock: 0xff3cb4f0 with every byte
// scaled by the circle's strength and the pulse 0.75 + 0.25 sin(2π t / 1.8).
std::array<std::uint32_t, 4> hint_halo_colours(double seconds);

// The hint button over the game view; a click flips the window's open flag. Draws nothing while
// no hint is unread and the window is closed.
void draw_hint_button(HintsPanel& panel, const ui::Rect& anchor);

// The window's contents, 300 points wide: the HUD title bar "Hints" (its close button sets
// `close`), then "No hints." or the hints in a scroll area, unread first; "OK" adds the hint's id
// to `clicked`.
void hint_window_body(bool& close, const core::HintStore& hints, std::vector<std::uint16_t>& clicked);

// The "Hints" window while it is open: its top-right corner 8 points left of the anchor's right
// edge and 36 below its top, or centred on the screen without an anchor. Returns the ids that
// became read in this frame, in click order, each at most once.
std::vector<std::uint16_t> draw_hint_window(HintsPanel& panel, const std::optional<ui::Rect>& anchor);

// Marks the clicked hints read, in click order, and returns the ids that were still unread; so an id
// clicked twice in one frame is returned once.
std::vector<std::uint16_t> mark_clicked_hints(HintsPanel& panel, const std::vector<std::uint16_t>& clicked);

// One hint-read request per id, in order.
void act_on_hints_read(const std::vector<std::uint16_t>& read, net::NetClient& client);

}  // namespace kavra::app
