#pragma once
// The events that change the world and the player, as the event drain applies them: the player's
// confirmed position and refused steps, statistics, skills, inventory and state icons (kept back
// during the death hold), the creature table with its step animations, the creatures' outfits,
// skulls, shields and light, the targets, the target square, the map effects, single tiles, the
// world light and the latency.
//
// Each apply_world_event overload is one step of the drain; none has a result.

#include <array>
#include <chrono>

#include "app/frame/frame_state.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// The death hold begins (the chat's "You are dead." calls this): while the player plays on, the
// death dialog opens, the held values empty, the context menu closes, use-with and trade-with are
// dropped and the text and trade windows close. Nothing happens while a hold already runs.
void start_death_hold(App& app, Clock::time_point now);
// The death dialog was dismissed: the held position is applied as the kind it arrived as, the
// held statistics, skills, inventory and icons reach the HUD, and the player is live again.
void release_death_hold(App& app, Clock::time_point now);
// A lost session ends the hold without applying anything.
void end_death_hold(App& app);

void apply_world_event(App& app, const net::ev::MapChanged& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::WalkCancelled& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::PlayerTurned& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureSpeed& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::PlayerStats& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::PlayerSkills& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::InventorySlot& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::PlayerIcons& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreaturesUpdated& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureOutfit& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureSkull& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureShield& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureLight& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::TargetCancelled& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::CreatureSquare& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::AnimatedText& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::MagicEffect& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::DistanceEffect& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::TileItemsChanged& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::TilesDescribed& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::GroundItemChanged& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::WorldLight& event, Clock::time_point now);
void apply_world_event(App& app, const net::ev::Latency& event, Clock::time_point now);

// The events above, for the drain's dispatch.
template <class Event>
concept WorldEvent =
    requires(App& app, const Event& event, Clock::time_point now) { apply_world_event(app, event, now); };

// The world light's colour for a colour-cube byte at an intensity, each channel at most 255.
std::array<float, 3> world_light_colour(std::uint8_t intensity, std::uint8_t colour);

}  // namespace kavra::app
