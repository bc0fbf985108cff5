#pragma once
// The bottom bar of the game screen: the panel along the bottom edge and the menu bar in it, whose
// buttons open and close the HUD's side windows, ask the frame for the battle list, the VIP list,
// the cyclopedia, the guild and the store, offer the "Layouts" menu, lock the windows and log out.

#include <vector>

#include "app/frame/ui_intent.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app::hud {

inline constexpr const char* k_lock_hover_locked = "Windows locked: click to unlock";
inline constexpr const char* k_lock_hover_unlocked = "Lock windows in place";

// The panel "game_hud_bottom_bar" along the bottom edge with the menu bar in one row, and its height.
float bottom_bar_height();
void draw_bottom_bar(ui::GameHud& hud, bool death_dialog_open, std::vector<UiIntent>& intents);

// The whole bar, left to right, into the current row. While the death dialog is shown only
// "Battle", "VIP" and "Minimap" act. A row too short for the toolkit's usual gaps closes them up,
// then the room beside the labels; on a row too short even then the buttons at the end of its left
// part go, in their order, into a menu opened by a last button "…" of that part, whose entries do
// what the buttons do. "Store" and "Logout" always stay on the bar.
void draw_menu_bar(ui::GameHud& hud, bool death_dialog_open, std::vector<UiIntent>& intents);

// The rest of the row from the right edge: "Logout" at the edge, "Store" to its left.
void draw_menu_bar_right(bool death_dialog_open, std::vector<UiIntent>& intents);

}  // namespace kavra::app::hud
