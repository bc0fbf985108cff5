#pragma once
// FIXME: stand-in for the screens' state (login form, character list, game screen), until the
// pre-game screens and the HUD exist. Same names as the real ones, which replace this file:
// Screen with its three variants, LoginForm as the start-up makes it, GameScreen holding the HUD.

#include <optional>
#include <string>
#include <variant>

#include "ui/hud_state.hpp"

namespace kavra::app::stand_in {

// The login screen: all empty and every flag off at start.
struct LoginForm {
  std::string email;
  std::string password;
  std::optional<std::string> error;
  bool connecting = false;
  bool show_password = false;
  bool remember = false;
  bool remembered_loaded = false;
};

// The character list after a successful login.
struct CharacterListScreen {};

// The game world with the in-game HUD.
struct GameScreen {
  ui::GameHud hud;
};

using Screen = std::variant<LoginForm, CharacterListScreen, GameScreen>;

inline bool is_game_screen(const Screen& screen) { return std::holds_alternative<GameScreen>(screen); }

// The HUD of the game screen; null on the other screens.
inline ui::GameHud* screen_hud(Screen& screen) {
  GameScreen* game = std::get_if<GameScreen>(&screen);
  return game ? &game->hud : nullptr;
}

}  // namespace kavra::app::stand_in

namespace kavra::app {
using stand_in::CharacterListScreen;
using stand_in::GameScreen;
using stand_in::is_game_screen;
using stand_in::LoginForm;
using stand_in::Screen;
using stand_in::screen_hud;
}  // namespace kavra::app
