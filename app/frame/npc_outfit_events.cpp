/*
 * Feeds network events and speech into the NPC conversations and the outfit window. Shop events
 * and trade answers find their window through last_greeted_npc, while speech finds it through the
 * speaker's name or, for the player's own lines, through expected_npc. apply_npc_outfit_event
 * passes each event to both kinds of window and then derives the preview request from the
 * resulting outfit state.
 */
#include "app/frame/npc_outfit_events.hpp"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/frame/interaction_state.hpp"
#include "app/hud/chat_model.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "app/windows/outfit_window_state.hpp"
#include "core/log.hpp"
#include "render/outfit_icon.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_npc_outfit_events_log = "kavra_app";

// Keeps an absent depot distinct from one that is present but has no items.
std::optional<windows::DepotStock> depot_stock(const std::optional<net::DepotItems>& depot) {
  if (!depot) return std::nullopt;
  return windows::DepotStock{depot->items, depot->value};
}

// The shop events go to the window of the NPC last spoken to; none before any.
struct ShopEventRunner {
  InteractionState& interaction;

  std::vector<windows::NpcWindow>& list() { return interaction.npc_windows; }
  const std::string& npc() const { return interaction.last_greeted_npc; }

  void operator()(const net::ev::NpcShopOpened& opened) {
    if (npc().empty()) return;
    log::debug("kavra_app", "npc shop of {}: {} goods", npc(), opened.items.size());
    windows::apply_npc_shop_opened(list(), npc(), opened.items, opened.value);
  }
  void operator()(const net::ev::NpcShopClosed&) {
    if (!npc().empty()) windows::apply_npc_shop_closed(list(), npc());
  }
  void operator()(const net::ev::NpcShopDepotItems& depot) {
    if (!npc().empty()) windows::apply_npc_depot_items(list(), npc(), depot_stock(depot.depot));
  }
  void operator()(const net::ev::Disconnected&) { list().clear(); }
  // std::visit needs a handler for every payload type; the exact overloads above win over this
  // template, which ignores the rest.
  template <class Other>
  void operator()(const Other&) {}
};

}  // namespace

bool route_speech_to_npc_window(InteractionState& interaction, std::string_view own_name, std::string_view speaker,
                                std::string_view text) {
  std::vector<windows::NpcWindow>& list = interaction.npc_windows;
  if (speaker == own_name) {
    // Taking the name also empties it, so one sent line claims one echo; the player's next speech
    // returns false here unless the name was set again.
    const std::string echo = std::exchange(interaction.expected_npc, std::string());
    if (echo.empty()) return false;
    windows::append_npc_line(list, echo, hud::chat_display("You", text));
    return true;
  }
  windows::NpcWindow* window = windows::find_npc_window(list, speaker);
  // A closed window does not take the line: returning false leaves it to the chat.
  if (window == nullptr || !window->open) return false;
  // The window shows what the chat shows of a line; the chat keeps it whole.
  window->lines.push_back(hud::chat_display(speaker, text));
  return true;
}

void route_npc_trade_answer(InteractionState& interaction, std::string_view text) {
  // Needs both a greeted NPC and a text recognised as a shop message; other server texts leave the
  // windows unchanged.
  if (interaction.last_greeted_npc.empty() || !windows::is_npc_shop_message(text)) return;
  windows::NpcWindow* window = windows::find_npc_window(interaction.npc_windows, interaction.last_greeted_npc);
  if (window != nullptr && window->open) window->lines.push_back(ui::shown_text(text, hud::kChatLineChars));
}

void apply_npc_outfit_event(App& app, const net::NetEventPayload& event) {
  std::visit(ShopEventRunner{app.interaction}, event);
  windows::OutfitWindowState& outfit = app.window_states.outfit_window;
  if (std::holds_alternative<net::ev::OutfitWindow>(event)) {
    log::info(k_npc_outfit_events_log, "outfit window: look {} of {} to {}", outfit.look_type, outfit.first_look_type,
              outfit.last_look_type);
  }
  windows::apply_outfit_window_event(outfit, event, app.game_frame.player_id);
  // Rebuilt after the event has been applied, so a changed look or colour reaches the preview at
  // once and a closed window clears the request.
  app.outfit_preview = outfit_preview_request(outfit);
}

std::optional<OutfitPreviewRequest> outfit_preview_request(const windows::OutfitWindowState& state) {
  if (state.phase == windows::OutfitPhase::Closed) return std::nullopt;
  const auto& c = state.colours;
  return OutfitPreviewRequest{state.look_type, render::outfit_colour_word(c[0], c[1], c[2], c[3])};
}

}  // namespace kavra::app
