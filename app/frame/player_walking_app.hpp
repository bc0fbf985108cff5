#pragma once
// The walking, clicks, network-event and frame-tail phases of the frame over the application
// state: the player's walking (app/player_walking), the creatures' step animations
// (app/creature_steps) and, in the map preview, the echo that answers walking requests
// (app/preview_echo).
//
// The event drain itself is app/frame/net_events; it calls the walking operations here.

#include "app/frame/frame_update.hpp"
#include "app/frame/player_walking.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

// The walking rules over the application state: the map store, the item types, the creatures,
// the player's speed and the screen.
class AppWalkWorld final : public WalkWorld {
 public:
  explicit AppWalkWorld(App& app) : app_(app) {}
  bool in_game() const override;
  bool tile_exists(core::Position position) const override;
  bool can_step_to(core::Position from, core::Direction direction) const override;
  Clock::duration step_duration(core::Direction direction, core::Position decider) const override;
  bool leads_to_other_floor(core::Position position) const override;
  std::expected<core::Route, core::PathError> find_path(core::Position from, core::Position goal,
                                                        bool goal_from_minimap) const override;
  void show_status(std::string_view text) override;
  // A pending use-with or trade-with is carried out on the clicked tile; otherwise a chase ends
  // when "Auto Chase Off" is on and the click walks.
  bool primary_click_taken(core::Position position) override;

 private:
  App& app_;
};

// Takes the start position, camera and floors into the walking state on the first call.
PlayerWalk& app_walk(App& app);
// Copies the walking state's position, camera, direction, glide and floors to the App.
void publish_walk(App& app);

// Clicks, in order: a dropped use-with or trade-with, Escape and the secondary click
// (app/frame/clicks); the primary click walks; the minimap's clicks; the look and menu clicks and
// the menu's results (app/frame/clicks); in the map preview, M starts an effect and N a missile on
// the player's tile, and Space copies the preview texts to the clipboard; last the lines typed
// into NPC windows are said.
void clicks_phase(App& app, FrameScratch& scratch);
// Keyboard walking with the held walking direction of the UI pass (game screen only).
void walking_phase(App& app, FrameScratch& scratch);
// The preview echo answers, then the queued events are applied (app/frame/net_events); the
// player's glide advances after the last one.
void network_events_phase(App& app, FrameScratch& scratch);
// The frame tail (app/frame/frame_tail).
void frame_tail_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
