// The portrait pass over a whole application state: it renders once for a new character list,
// not again while the list stands, and again after the list is replaced.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/frame/character_portraits.hpp"
#include "app/screens/character_screen.hpp"
#include "tests/app/demo_app_fixture.hpp"

namespace kavra::app {
namespace {

net::CharacterEntry dressed(std::string name) {
  net::CharacterEntry entry;
  entry.name = std::move(name);
  entry.world = "Zoruvi";
  entry.details.emplace();
  entry.details->looktype = 1;
  return entry;
}

class PortraitPass : public testing::DemoAppGlTest {};

TEST_F(PortraitPass, RendersOnlyWhileThePortraitsAreStale) {
  App app = demo_app();
  app.screen = new_character_screen({dressed("Ana"), dressed("Bo")});

  int passes = 0;
  const auto frame = [&] { passes += character_portraits_phase(app) ? 1 : 0; };
  frame();
  frame();
  frame();
  EXPECT_EQ(passes, 1);
  const auto& shown = std::get<CharacterScreen>(app.screen);
  EXPECT_FALSE(shown.portraits_dirty);
  EXPECT_EQ(shown.portraits.size(), 2u);

  replace_character_list(std::get<CharacterScreen>(app.screen), {dressed("Ana"), dressed("Bo"), dressed("Cy")});
  frame();
  frame();
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(std::get<CharacterScreen>(app.screen).portraits.size(), 3u);

  // Off the characters screen nothing is drawn.
  app.screen = LoginForm{};
  frame();
  EXPECT_EQ(passes, 2);
}

}  // namespace
}  // namespace kavra::app
