#pragma once
// The right-click menu's body: the entries the frame built for a clicked tile, creature or item,
// top to bottom, every button as wide as the widest label. A click reports the entry's action.

#include <optional>
#include <span>

#include "app/frame/context_menu.hpp"

namespace kavra::app {

// Draws the entries inside the current window (the menu's area). A click on a labelled entry puts
// its action into `chosen` and sets `entry_chosen`. Entries are told apart by their index: a label
// (a creature's name among them) is drawn as it is and never becomes part of a widget id.
void context_menu_body(std::span<const ContextMenuEntry> entries, std::optional<ContextAction>& chosen,
                       bool& entry_chosen);

// The menu's width: the widest label plus twice the button padding (the padding alone when every
// entry is a separator).
float context_menu_body_width(std::span<const ContextMenuEntry> entries);

// The menu's area opening at its screen point (upward or leftward from it where it would leave the
// screen, menu_place.hpp), with the body inside; the entry-chosen flag closes it. The
// game view's window layer stands in its place once it shows the menu itself.
void show_context_menu(const ContextMenu& menu, std::optional<ContextAction>& chosen, bool& entry_chosen);

}  // namespace kavra::app
