/*
 * Starts a game session from a row of the character screen. The choice passes a chain of checks,
 * each of which logs a warning and leaves the state untouched; only then are the character's name
 * and the starting flag set and the session spawned with the stored login and the shared tables.
 */
#include "app/frame/character_select.hpp"

#include <memory>
#include <variant>

#include "app/frame/keyed_tables.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view k_character_select_log = "kavra_app";
}  // namespace

SessionData session_data_for(const App& app) {
  SessionData data;
  // The pointer leads to the table's item list but shares ownership of the whole table, so the
  // list lives as long as the session data holds it. The fallback types below work the same way.
  if (app.thing_types)
    data.item_types = std::shared_ptr<const net::ItemTypeList>(app.thing_types, &app.thing_types->items);
  if (app.augment_thing_types) {
    data.fallback_item_types =
        std::shared_ptr<const net::ItemTypeList>(app.augment_thing_types, &app.augment_thing_types->items);
  }
  data.items_kvx = app.items_kvx;
  // Built once per world at start: a choice of character never walks the whole map.
  data.initial_tiles = app.session_tables.initial_tiles;
  return data;
}

void select_character(App& app, SessionServices& services, std::uint64_t index) {
  const CharacterScreen* screen = std::get_if<CharacterScreen>(&app.screen);
  if (screen == nullptr) {
    log::warn(k_character_select_log, "SelectCharacter intent outside the character-select screen, ignoring");
    return;
  }
  // Compared in 64 bits before the index is narrowed to size_t, so a huge value cannot wrap to a
  // valid row.
  if (index >= screen->characters.size()) {
    log::warn(k_character_select_log, "SelectCharacter({}) out of range, ignoring", index);
    return;
  }
  if (!app.pending_login) {
    log::warn(k_character_select_log, "SelectCharacter with no stored credentials, ignoring");
    return;
  }
  // One session at a time: a second one would replace the command channel of the first while it
  // still logs in.
  if (app.session_starting) {
    log::warn(k_character_select_log, "SelectCharacter while a game session is starting, ignoring");
    return;
  }
  const net::CharacterEntry& character = screen->characters[static_cast<std::size_t>(index)];
  const std::string host = character.address_text();
  log::info(k_character_select_log, "connecting to game world {}:{} as {}", host, character.port, character.name);
  app.character_name = character.name;
  // Raised before the spawn, so another choice is refused from here on; this function never lowers
  // it.
  app.session_starting = true;
  services.spawn_session(*app.net, host, character.port, app.pending_login->first, app.pending_login->second,
                         character.name, session_data_for(app));
}

}  // namespace kavra::app
