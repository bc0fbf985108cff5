/*
 * Turns a chosen menu action into its effect: a server request, a change of local state or a
 * clipboard copy. Dispatch first works out whether the action takes an item, drops it if the forge
 * holds that item, and otherwise runs it through a visitor with one overload per action type.
 * Attack and follow targets change locally at once, without waiting for a reply. Saying a line to
 * an NPC is a separate path that also notes who is addressed. The app's network client must exist
 * before either path sends anything.
 */
#include "app/frame/context_actions.hpp"

#include <algorithm>
#include <variant>

#include "app/frame/player_walking_app.hpp"
#include "app/shell/app_state.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

namespace ca = context_action;

bool forge_holds(const App& app, const net::ItemLocation& location) {
  return app.interaction.forge && forge_holds_item(*app.interaction.forge, location);
}

const net::CreatureInfo* creature(const App& app, std::uint32_t id) {
  const auto found = app.world_map.creatures.find(id);
  return found == app.world_map.creatures.end() ? nullptr : &found->second;
}

// The location of the item an action takes, for those that the forge blocks.
std::optional<net::ItemLocation> item_location(const ContextAction& action) {
  return std::visit(
      [](const auto& a) -> std::optional<net::ItemLocation> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, ca::UseWith> || std::is_same_v<A, ca::UseAt> ||
                      std::is_same_v<A, ca::TradeWith>) {
          return a.location;
        } else if constexpr (std::is_same_v<A, ca::OpenInSameWindow> || std::is_same_v<A, ca::MoveInContainer>) {
          return net::ItemLocation::container(a.container, a.slot);
        } else {
          // The remaining actions are not blocked, looking included. A new action that takes an
          // item needs its own case above, or the forge check will let it through.
          return std::nullopt;
        }
      },
      action);
}

// Holds references and one instant, so it is built for a single visit. An action type added to the
// variant without an overload here does not compile.
struct ActionRunner {
  App& app;
  SessionServices& services;
  Clock::time_point now;

  net::NetClient& net() const { return *app.net; }

  void operator()(const ca::LookOnGround& a) { net().look_on_ground(a.position, a.item_id, a.stackpos); }
  void operator()(const ca::UseOnGround& a) { net().use_ground_item(a.position, a.item_id, a.stackpos); }
  void operator()(const ca::RotateItem& a) { net().rotate_item(a.position, a.item_id, a.stackpos); }
  // Only remembers the thing; no request goes out at this step. Trading below works the same way.
  void operator()(const ca::UseWith& a) { app.interaction.pending_use_with = PendingThing{a.location, a.item_id}; }
  void operator()(const ca::TradeWith& a) { app.interaction.pending_trade_with = PendingThing{a.location, a.item_id}; }

  void operator()(const ca::Attack& a) {
    net().attack(a.creature_id);
    app.attack_target = a.creature_id;
    const ui::GameHud* hud = screen_hud(app.screen);
    // With chase on, attacking also follows the same creature. Without it, or on a screen with no
    // HUD, an earlier follow target is cleared.
    if (hud != nullptr && hud->chase) {
      app.follow_target = a.creature_id;
    } else {
      app.follow_target.reset();
    }
  }

  void operator()(const ca::Follow& a) {
    net().follow(a.creature_id);
    app.follow_target = a.creature_id;
    app.attack_target.reset();
  }

  // One request cancels both attack and follow, so both local targets are cleared whichever stop
  // entry was chosen.
  void stop() {
    app_walk(app).walk_stopped_by_user = true;
    net().cancel_attack_follow();
    app.attack_target.reset();
    app.follow_target.reset();
  }
  void operator()(const ca::StopAttack&) { stop(); }
  void operator()(const ca::StopFollow&) { stop(); }

  void operator()(const ca::CopyName& a) {
    // The entry carries only an id, so the name is looked up now; if the creature has left the map
    // meanwhile, nothing is copied.
    if (const net::CreatureInfo* c = creature(app, a.creature_id)) services.copy_to_clipboard(c->name);
  }

  void operator()(const ca::SetOutfit&) { net().request_outfit(); }
  void operator()(const ca::LookAt& a) { net().look(a.location, a.item_id); }

  void operator()(const ca::UseAt& a) {
    // Recorded for whatever item is used, as its type is not tested here.
    record_container_open(app, a.location, a.item_id, now);
    net().use_item(a.location, a.item_id);
  }

  void operator()(const ca::OpenInSameWindow& a) {
    // The leading true marks an opening in the same window, where record_container_open stores
    // false. The instant is always set because the source is a container slot.
    app.interaction.pending_container_open =
        PendingContainerOpen{true, net::ItemLocation::container(a.container, a.slot), a.item_id, now};
    net().open_container_in_window(a.container, a.slot, a.item_id);
  }

  void operator()(const ca::MoveInContainer& a) { net().move_in_container(a.container, a.slot, a.item_id, a.count); }

  void operator()(const ca::MessageTo& a) {
    if (const net::CreatureInfo* c = creature(app, a.creature_id)) net().open_private_chat(c->name);
  }

  void operator()(const ca::InviteToParty& a) { net().invite_to_party(a.creature_id); }
  void operator()(const ca::JoinParty& a) { net().join_party(a.creature_id); }
  void operator()(const ca::RevokeInvitation& a) { net().revoke_party_invitation(a.creature_id); }
  void operator()(const ca::PassLeadership& a) { net().pass_party_leadership(a.creature_id); }
  void operator()(const ca::LeaveParty&) { net().leave_party(); }
  void operator()(const ca::SetSharedExperience& a) { net().set_shared_experience(a.on); }
};

}  // namespace

// Replaces any opening still pending, so only the latest one is remembered.
void record_container_open(App& app, const net::ItemLocation& location, std::uint16_t item_id, Clock::time_point now) {
  const bool slot = std::holds_alternative<net::ItemLocation::Inventory>(location.where) ||
                    std::holds_alternative<net::ItemLocation::Container>(location.where);
  app.interaction.pending_container_open =
      PendingContainerOpen{false, location, item_id, slot ? std::optional{now} : std::nullopt};
}

void dispatch_context_action(App& app, SessionServices& services, const ContextAction& action, Clock::time_point now) {
  // Checked when the action runs, since the forge may have taken the item after the menu was
  // built.
  if (const auto location = item_location(action); location && forge_holds(app, *location)) return;
  std::visit(ActionRunner{app, services, now}, action);
}

void say_text(App& app, std::string_view npc, std::string_view text) {
  // The trimmed copy serves only the tests: " Bye " closes the window, yet is sent with its
  // spaces.
  const std::string_view trimmed = core::trim(text);
  if (trimmed.empty()) return;
  app.interaction.expected_npc = std::string(npc);
  app.interaction.last_greeted_npc = std::string(npc);
  const std::string lower = core::ascii_lower(trimmed);
  if (lower == "farewell" || lower == "bye") {
    if (windows::NpcWindow* window = windows::find_npc_window(app.interaction.npc_windows, npc)) window->open = false;
  }
  app.net->say(net::SpeakType::Say, std::nullopt, std::string(text));
}

}  // namespace kavra::app
