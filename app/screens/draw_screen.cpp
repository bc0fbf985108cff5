/*
 * Checks which alternative the screen variant holds and passes its state to the matching draw
 * function, together with the shared intents list.
 */
#include "app/screens/draw_screen.hpp"

#include "app/screens/changelog_window.hpp"
#include "app/screens/characters_window.hpp"
#include "app/screens/login_window.hpp"
#include "app/screens/update_window.hpp"

namespace kavra::app {

void draw_screen(Screen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents, GameScreenFrame game) {
  if (auto* form = std::get_if<LoginForm>(&screen)) {
    draw_login_window(*form, fonts, intents);
  } else if (auto* characters = std::get_if<CharacterScreen>(&screen)) {
    draw_characters_window(*characters, fonts, intents);
  } else if (auto* in_game = std::get_if<GameScreen>(&screen)) {
    // Stands in when no data was lent; both arms below are lvalues, so choosing makes no copy.
    hud::HudFrameData empty;
    hud::draw_game_hud(in_game->hud, game.data ? *game.data : empty, intents, game.death_dialog_open);
  }
}

}  // namespace kavra::app
