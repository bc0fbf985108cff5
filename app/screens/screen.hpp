#pragma once
// The user interface's top-level state: the login form, the characters screen or the game with
// its HUD. The application state owns exactly one Screen; a change of variant replaces the whole
// state and drops the old payload. The login workers and the game session reach it only through
// the events the frame drains (apply_login_event); the screens themselves only edit their own
// state and push intents.

#include <functional>
#include <optional>
#include <variant>

#include "app/screens/character_screen.hpp"
#include "app/screens/login_form.hpp"
#include "ui/hud_state.hpp"

namespace kavra::net {
struct NetEvent;
}

namespace kavra::app {

// The game world with the in-game HUD.
struct GameScreen {
  ui::GameHud hud;
};

using Screen = std::variant<LoginForm, CharacterScreen, GameScreen>;

inline bool is_game_screen(const Screen& screen) { return std::holds_alternative<GameScreen>(screen); }

// The HUD of the game screen; null on the other screens.
inline ui::GameHud* screen_hud(Screen& screen) {
  GameScreen* game = std::get_if<GameScreen>(&screen);
  return game ? &game->hud : nullptr;
}

// Applies a login worker's or the session's answer to the screen, by screen first and event
// second: a character list turns the login form into the characters screen, a disconnection shows
// its text on the login form or the characters screen (and ends the game with a fresh login form),
// creation results and list refreshes reach the characters screen. Events that do not fit the
// current screen change nothing. Lists and texts are copied out of the event.
void apply_login_event(Screen& screen, const net::NetEvent& event);

// On the login screen, until its form has had it: loads the remembered login with `load` and
// applies it to the form, so that each form reads login.dat once.
void fill_login_form_once(Screen& screen, const std::function<std::optional<RememberedLogin>()>& load);

}  // namespace kavra::app
