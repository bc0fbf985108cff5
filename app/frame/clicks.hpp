#pragma once
// The map clicks and menu results of the UI pass, after the dialogs' answers: the pieces of the
// clicks phase besides the primary click and the map-preview keys (app/frame/player_walking_app).
// In phase order:
//   apply_targeting_results   a dropped use-with or trade-with, Escape, the secondary click;
//   (the primary click, the minimap's clicks)
//   apply_menu_results        the look click, the menu click, the chosen action, the closed and
//                             the new menu;
//   (the map-preview keys)
//   say_npc_lines             the lines typed into NPC windows.

#include <cstdint>

#include "app/frame/ui_handoff.hpp"

namespace kavra::app {

struct App;
struct FrameScratch;

// Ids from this one on are NPCs; a secondary click talks to them.
inline constexpr std::uint32_t k_first_npc_id = 0x80000000u;
// The farthest an NPC may stand (in either axis, same floor) and still be talked to.
inline constexpr std::int32_t k_talk_range = 3;

class SessionServices;

void apply_targeting_results(App& app, FrameScratch& scratch, SessionServices& services);
void apply_menu_results(App& app, FrameScratch& scratch, SessionServices& services);
void say_npc_lines(App& app, const UiResults& results);

}  // namespace kavra::app
