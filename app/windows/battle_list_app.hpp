#pragma once
// The battle list in the running client: the game-view layer's step shows the window from the
// application's records and carries out what the player did in it right after it.

#include <cstdint>
#include <optional>

#include "app/frame/interaction_state.hpp"
#include "app/windows/battle_list.hpp"
#include "net/client.hpp"

namespace kavra::app {

struct App;
struct FrameScratch;

// At most this many ids go out in one vocation request.
inline constexpr std::size_t k_vocation_request_limit = 100;

// What the answers of the battle list change.
struct BattleTargets {
  std::optional<std::uint32_t>& attack_target;
  std::optional<std::uint32_t>& follow_target;
  std::optional<PendingThing>& pending_use_with;
  const ForgeState* forge = nullptr;
  // The HUD's chase mode.
  bool chase = false;
  // The player's own creature: its row attacks nothing.
  std::uint32_t player_id = 0;
};

// In this order: a monster row clicked during a use-with completes it on the creature (unless the
// forge holds the item; a player row leaves the use-with waiting); a row clicked otherwise starts
// attacking the creature, or stops when it is the attack target already; the players whose
// vocation is unknown are asked for, at most 100 a frame, and only those are marked asked.
void act_on_battle_list(const BattleListOutputs& out, BattleTargets& targets, AskedIds& asked, net::NetClient& net);

// The layer's battle-list step, in the game.
void show_battle_list_of(App& app, const FrameScratch& scratch);

}  // namespace kavra::app
