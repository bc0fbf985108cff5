/*
 * Routes one drained network event through std::visit to the overload for its type, which updates
 * the window states or the HUD text; types without an overload fall to the empty template.
 */
#include "app/frame/window_state_events.hpp"

#include <variant>

#include "app/commerce/forge_frame.hpp"
#include "app/frame/container_events.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

struct WindowStateRunner {
  App& app;
  Clock::time_point now;

  WindowStates& states() { return app.window_states; }
  bool in_game() const { return is_game_screen(app.screen); }

  void operator()(const net::ev::ContainersChanged& changed) {
    log::debug("kavra_app", "containers: {} open", changed.containers.size());
    apply_containers_changed(states().containers, app.interaction.pending_container_open, changed.containers, now);
    // Runs after the container records are updated, so the refresh works on the app's new state.
    refresh_forge_items(app);
  }
  void operator()(const net::ev::OutfitWindow& outfit) { windows::open_outfit_window(states().outfit_window, outfit); }
  void operator()(const net::ev::VipListChanged& vips) { states().vip_list = vips.entries; }
  void operator()(const net::ev::CustomA8& text) {
    // On a screen without a HUD the text is dropped, not kept for later.
    if (ui::GameHud* hud = screen_hud(app.screen)) hud->hud_text = text.text;
  }
  void operator()(const net::ev::CustomE0& stats) {
    if (in_game()) states().equipment = EquipmentStats{stats.bonuses, stats.attack, stats.defense, stats.armor};
  }
  void operator()(const net::ev::CustomDE& values) {
    // Entries are merged: a repeated id takes the last value, and ids not named keep theirs.
    for (const net::IdByte& entry : values.entries) states().id_values[entry.id] = entry.value;
  }
  template <class Other>
  void operator()(const Other&) {}
};

}  // namespace

void apply_window_state_event(App& app, const net::NetEventPayload& event, Clock::time_point now) {
  std::visit(WindowStateRunner{app, now}, event);
}

}  // namespace kavra::app
