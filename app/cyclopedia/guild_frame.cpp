/*
 * Takes network events into the guild window's state and draws the window inside the game HUD. The
 * event step works on the state alone and returns its requests, while the functions taking the App
 * supply the environment text and the connection. Both work on app.guild, so what an event stores
 * is what the next drawing reads.
 */
#include "app/cyclopedia/guild_frame.hpp"

#include <variant>

#include "app/cyclopedia/guild_window.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"
#include "core/log.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_guild_log = "kavra_app";
constexpr std::string_view k_autoopen_word = "guild";

// What arrived, by ids and counts only: names and the message of the day are the server's.
void log_guild_arrival(const ui::GuildInfo& info) {
  if (const auto* guild = std::get_if<ui::InGuild>(&info)) {
    log::debug(k_guild_log, "guild state: in guild {} with {} members, rank {}", guild->value, guild->members.size(),
               guild->own_rank);
  } else {
    // std::get throws unless the variant holds NotInGuild, so a further kind of guild state would
    // need its own branch.
    log::debug(k_guild_log, "guild state: in no guild, {} invitations",
               std::get<ui::NotInGuild>(info).invitations.size());
  }
}

}  // namespace

std::vector<GuildAction> apply_guild_window_event(GuildWindowState& state, const net::NetEventPayload& event,
                                                  const GuildAutoopenText& autoopen) {
  if (const auto* arrived = std::get_if<net::ev::GuildInfo>(&event)) {
    log_guild_arrival(arrived->info);
    apply_guild_info(state, arrived->info);
    return {};
  }
  if (std::holds_alternative<net::ev::EnteredWorld>(event)) {
    // Closing comes before the list is read, so that the toggle below starts from a closed window.
    state.open = false;
    const std::optional<std::string> words = autoopen ? autoopen() : std::nullopt;
    // A case-sensitive search anywhere in the text: "chat,guild" matches, "Guild" does not.
    if (words && words->find(k_autoopen_word) != std::string::npos) return toggle_guild_window(state);
  }
  return {};
}

void apply_guild_event(App& app, const net::NetEventPayload& event) {
  std::vector<GuildAction> requests =
      apply_guild_window_event(app.guild, event, [] { return env_text("PELMORA_AUTOOPEN"); });
  if (!requests.empty() && app.net) send_guild_requests(*app.net, requests);
}

void show_guild_window_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net) return;
  // The lookup holds a plain pointer to the HUD, so it must not outlive it.
  const ItemIconLookup icons = [hud](std::uint16_t item_id) {
    return ui::item_sprite_for(hud->item_first_sprites, hud->item_patterns, item_id, false, 0);
  };
  std::vector<GuildAction> requests = show_guild_window(app.guild, icons);
  send_guild_requests(*app.net, requests);
}

}  // namespace kavra::app
