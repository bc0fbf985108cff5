/*
 * Checks how network events move the program between the login form, the characters screen and the
 * game. Each test puts a screen into a state, passes events to apply_login_event, which changes
 * the screen in place, and compares the result. The same event can act differently by screen: a
 * character list opens the characters screen from the login form, but is ignored on the characters
 * screen and in the game. Whole forms are compared where possible, so a field changed by accident
 * also fails the test.
 */
#include "app/screens/screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/events.hpp"
#include "tests/support/event_names.hpp"

namespace kavra::app {
namespace {

// All entries share one world, so two made with the same name compare equal and lists can be
// checked against freshly built ones.
net::CharacterEntry character(std::string name) {
  net::CharacterEntry entry;
  entry.name = std::move(name);
  entry.world = "Zoruvi";
  return entry;
}

net::NetEvent event(net::NetEventPayload payload) { return net::NetEvent{.payload = std::move(payload)}; }

TEST(ApplyLoginEvent, ACharacterListTurnsTheLoginFormIntoTheCharactersScreenWithACopy) {
  LoginForm form = new_login_form("ann@x.com");
  form.connecting = true;
  Screen screen = form;
  const net::NetEvent list = event(net::ev::CharacterList{{character("Ann"), character("Bob")}});

  apply_login_event(screen, list);

  const auto* characters = std::get_if<CharacterScreen>(&screen);
  ASSERT_NE(characters, nullptr);
  // Order counts in this comparison, since the selection is an index into the list.
  EXPECT_EQ(characters->characters, (std::vector{character("Ann"), character("Bob")}));
  EXPECT_EQ(characters->selected, 0u);
  EXPECT_FALSE(characters->create_form.has_value());
  EXPECT_FALSE(characters->error.has_value());
  // The event itself is only read.
  EXPECT_EQ(list.get_if<net::ev::CharacterList>()->characters.size(), 2u);
}

TEST(ApplyLoginEvent, ADisconnectionOnTheLoginFormShowsTheLatestTextAndEnablesTheForm) {
  LoginForm form = new_login_form("ann@x.com");
  form.password = "secret";
  form.connecting = true;
  form.remember = true;
  Screen screen = form;

  apply_login_event(screen, event(net::ev::Disconnected{"a"}));
  // The second text replaces the first instead of being added to it, so the form ends with "b".
  apply_login_event(screen, event(net::ev::Disconnected{"b"}));

  // Starting from a copy of the form means the e-mail and the remember choice are checked as
  // unchanged along with the fields set below.
  LoginForm expected = form;
  expected.connecting = false;
  expected.error = "b";
  // The failed login needs its password no more: the player types it again.
  expected.password.clear();
  ASSERT_TRUE(std::holds_alternative<LoginForm>(screen));
  EXPECT_EQ(std::get<LoginForm>(screen), expected);
}

TEST(ApplyLoginEvent, ADisconnectionInTheGameReturnsToAFreshLoginFormWithTheText) {
  Screen screen = GameScreen{};

  apply_login_event(screen, event(net::ev::Disconnected{"Connection lost."}));

  // Nothing of the game carries over: the e-mail is empty and the disconnection text is the only
  // difference from a new form.
  LoginForm expected = new_login_form("");
  expected.error = "Connection lost.";
  ASSERT_TRUE(std::holds_alternative<LoginForm>(screen));
  EXPECT_EQ(std::get<LoginForm>(screen), expected);
}

TEST(ApplyLoginEvent, EventsThatDoNotFitTheScreenChangeNothing) {
  const std::vector<net::NetEventPayload> login_screen_ignores = {
      net::ev::CharacterListRefreshed{{character("Ann")}}, net::ev::CharacterCreated{{character("Ann")}},
      net::ev::CharacterCreationFailed{"Name taken."},     net::ev::AccountId{7},
      net::ev::EnteredWorld{0x10000001, {100, 100, 7}},
  };
  for (const net::NetEventPayload& payload : login_screen_ignores) {
    LoginForm form = new_login_form("ann@x.com");
    // With connecting set and an error already present, an event that wrongly ended the attempt or
    // cleared the text would show up in the comparison.
    form.connecting = true;
    form.error = "earlier";
    Screen screen = form;
    apply_login_event(screen, event(payload));
    ASSERT_TRUE(std::holds_alternative<LoginForm>(screen)) << test::event_name(payload);
    EXPECT_EQ(std::get<LoginForm>(screen), form) << test::event_name(payload);
  }

  const std::vector<net::NetEventPayload> game_ignores = {
      net::ev::CharacterListRefreshed{{character("Ann")}},
      net::ev::CharacterCreated{{character("Ann")}},
      net::ev::CharacterList{{character("Ann")}},
      net::ev::TextMessage{"hello", 1},
  };
  for (const net::NetEventPayload& payload : game_ignores) {
    GameScreen game;
    // The chat state is set by hand so that it can be compared after the event; the game is then
    // moved into the screen and must be read through screen_hud.
    game.hud.chat.open = false;
    Screen screen = std::move(game);
    apply_login_event(screen, event(payload));
    ASSERT_TRUE(is_game_screen(screen)) << test::event_name(payload);
    EXPECT_FALSE(screen_hud(screen)->chat.open) << test::event_name(payload);
  }
}

// The steps build on one another: selection, creation form and list carry over from one event to
// the next, so their order matters.
TEST(ApplyLoginEvent, TheCharactersScreenTakesDisconnectionsCreationResultsAndRefreshes) {
  Screen screen = new_character_screen({character("Ann"), character("Bob")});
  // This reference points into the variant and stays valid only while the screen remains a
  // CharacterScreen. The events below must therefore change it in place.
  auto& characters = std::get<CharacterScreen>(screen);
  characters.selected = 1;
  characters.entering = true;

  // A list arriving while the characters screen is shown is not the login's answer.
  apply_login_event(screen, event(net::ev::CharacterList{{character("Cid")}}));
  EXPECT_EQ(characters.characters.size(), 2u);

  apply_login_event(screen, event(net::ev::Disconnected{"Game world is full."}));
  // Unlike in the game, a disconnection here keeps the screen and its list; it ends the attempt to
  // enter and shows the text.
  EXPECT_FALSE(characters.entering);
  EXPECT_EQ(characters.error, "Game world is full.");

  // Without an open creation form a failure text is dropped.
  apply_login_event(screen, event(net::ev::CharacterCreationFailed{"Name taken."}));
  EXPECT_FALSE(characters.create_form.has_value());
  characters.create_form.emplace();
  characters.create_form->creating = true;
  apply_login_event(screen, event(net::ev::CharacterCreationFailed{"Name taken."}));
  ASSERT_TRUE(characters.create_form.has_value());
  // The form stays open with the reason and is no longer waiting, so the player can try another
  // name.
  EXPECT_FALSE(characters.create_form->creating);
  EXPECT_EQ(characters.create_form->error, "Name taken.");

  // The selection follows Bob's name into the refreshed list.
  apply_login_event(screen, event(net::ev::CharacterListRefreshed{{character("Bob"), character("Ann")}}));
  // Bob was at index 1 in Ann, Bob and is at 0 in Bob, Ann; keeping the number would have selected
  // Ann.
  EXPECT_EQ(characters.selected, 0u);

  apply_login_event(screen, event(net::ev::CharacterCreated{{character("Bob"), character("Ann"), character("Cid")}}));
  // After a creation the selection does not stay with Bob at 0 but goes to the added character,
  // Cid at index 2, and the form closes.
  EXPECT_EQ(characters.selected, 2u);
  EXPECT_FALSE(characters.create_form.has_value());
}

}  // namespace
}  // namespace kavra::app
