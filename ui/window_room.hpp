#pragma once
// The room above the menu bar, and the one rule that puts every ordinary window in it.
//
// In the game every ordinary window (not a menu, pop-up, hover text or child) lies wholly in the
// room above the menu bar, in every frame: its size is at most the room's (its content scrolls, as
// the toolkit does when a window is smaller than its content) and it gets its own size back when the
// room allows; it stands at the place the player chose where that fits, else moved in by as little
// as needed. Whatever put the window somewhere (a layout applied at entry or from a preset, a change
// of the client area or the interface size, a drag, a snap) only wrote its wish, the chosen place;
// begin_window turns it into the shown place just before the toolkit lays the window out, so no path
// can leave a window across an edge or over the bar.
//
// The chosen places are kept at the size of the reference screen (the screen the world was entered
// on) and carried to the current screen by the factors new / old per axis, so growing the screen back
// brings every window back to its place. A window the player drags is kept in the room while it
// moves, and where it is dropped becomes its chosen place. A resize grip stops at the room's edges and
// never moves its window.
//
// The places in use are handed over for the toolkit's frame with WindowPlacesScope (main thread
// only); without one, or outside the game (no room), begin_window is the toolkit's own Begin.

#include <imgui.h>

#include <optional>
#include <string_view>
#include <unordered_map>

#include "ui/window_layout.hpp"

namespace kavra::ui {

using WindowId = ImGuiID;

// What the rule keeps from one frame to the next.
struct WindowPlaces {
  // The toolkit's screen size in points at the last pass; none before the first.
  std::optional<Vec2f> screen;
  // The screen the chosen places are kept at: the one the world was entered on. None outside the game.
  std::optional<Vec2f> reference;
  // The room above the menu bar in this frame, in points; none outside the game, where windows stand
  // where they are put.
  std::optional<Rect> room;
  struct Place {
    // Where the player (or a layout) put the window, at the size of the reference screen.
    Vec2f chosen;
    // Where the rule showed it last: a window still there has not been moved since. For a window
    // that waits to be shown, the position it waits at on this screen.
    Vec2f placed;
    // The window's own size while the room squeezes it (none for a window that fits its content);
    // for a window that waits to be shown, the size its layout gives it, if any.
    std::optional<Vec2f> own_size;
    // The room squeezes the window across, or down: on that axis it keeps its own size.
    bool squeezed_x = false;
    bool squeezed_y = false;
    bool squeezed() const { return squeezed_x || squeezed_y; }
    // A resize grip or border of the window was held in its last frame.
    bool resizing = false;
    // Not shown yet in this game session: its place (a layout's, or one kept from an earlier session
    // of the run) waits for it, also when the toolkit still keeps the window from an earlier session.
    bool waiting = false;

    static Place at(Vec2f chosen, Vec2f placed) {
      Place place;
      place.chosen = chosen;
      place.placed = placed;
      return place;
    }
  };
  // Window id -> its places.
  std::unordered_map<WindowId, Place> windows;
  // Places kept from one game session to the next within the run for windows no layout keeps, as
  // shares of the reference screen they were chosen on: window id -> place / reference screen.
  std::unordered_map<WindowId, Vec2f> kept_in_run;
};

// Hands `places` to begin_window for as long as it lives (one toolkit frame).
class WindowPlacesScope {
 public:
  explicit WindowPlacesScope(WindowPlaces& places);
  ~WindowPlacesScope();
  WindowPlacesScope(const WindowPlacesScope&) = delete;
  WindowPlacesScope& operator=(const WindowPlacesScope&) = delete;

 private:
  WindowPlaces* previous_;
};

// The room of the toolkit frame being built, for a window that sizes itself after its content is laid
// out; none outside the game or outside a WindowPlacesScope.
std::optional<Rect> current_window_room();

// Whether the rule keeps a chosen place for window `id` in this game session (none before the
// window is first shown after an entry into the world, also while a place waits for it). A window
// the toolkit still keeps from an earlier session is first shown anew: the place its layout gives is
// its chosen one.
bool has_chosen_place(WindowId id);
// The same question of `places`, outside the toolkit's frame.
bool has_chosen_place(const WindowPlaces& places, WindowId id);

// Whether window `id`, which the toolkit keeps from an earlier session (or from before the entry), is
// shown for the first time in this game session: the place and size it is given then are to be given
// over the toolkit's memory of it. False outside the game or outside a WindowPlacesScope.
bool shown_again_after_entry(WindowId id);

// The position a place waiting for window `id` stands at on this screen; none when no place waits
// for it (it has been shown in this session, or nothing placed it).
std::optional<Vec2f> waiting_place(const WindowPlaces& places, WindowId id);

// The place the player chose for window `id` standing at `pos` on a screen of size `screen`, at the
// size of the reference screen: a window still where the rule put it keeps its chosen place, any
// other is taken where it stands.
Vec2f chosen_place(const WindowPlaces& places, WindowId id, Vec2f pos, Vec2f screen);

// The chosen place `chosen` (at the reference screen's size) carried to the current screen.
Vec2f carried_place(const WindowPlaces& places, Vec2f chosen);

// The size a window shows in a room of `room_size`: its own size, at most the room's on each axis.
Vec2f size_in_room(Vec2f own_size, Vec2f room_size);

// ImGui::Begin for an ordinary window, after the rule has put the window's next place and size
// constraints in the room (over what the caller asked for with SetNextWindowPos, SetNextWindowSize
// and SetNextWindowSizeConstraints). The title is drawn in its drawn form (drawn_window_name), and the
// window never folds.
bool begin_window(const char* name, bool* open = nullptr, ImGuiWindowFlags flags = 0);

}  // namespace kavra::ui
