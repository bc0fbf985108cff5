#include "app/screens/draw_screen.hpp"

#include "app/screens/login_window.hpp"

namespace kavra::app {

void draw_screen(Screen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents) {
  if (auto* form = std::get_if<LoginForm>(&screen)) draw_login_window(*form, fonts, intents);
}

}  // namespace kavra::app
