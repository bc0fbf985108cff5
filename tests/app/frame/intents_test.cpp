// The intents phase: each intent's effect on the application state, the requests and the workers,
// in push order, and the in-game intents doing nothing outside the game.
#include "app/frame/intents.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "app/frame/player_walking_app.hpp"
#include "core/log.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using core::Direction;
using testing::SessionTest;

// Each test pushes intents through run and then looks at three places: the fields of app, the
// worker calls that services records as strings, and the commands from sent(). Reading sent() also
// empties it, so a later read holds only what was sent since the one before.
class Intents : public SessionTest {
 protected:
  // Hands the list to drain_intents with the fixture's own clock value, so time does not move
  // between intents of one run.
  void run(std::vector<UiIntent> intents) { drain_intents(app, services, intents, now); }
};

// Remember is off in the first login and on in the second, which shows that the flag alone decides
// whether login.dat is deleted.
TEST_F(Intents, LoginWithoutRememberDeletesTheFileBeforeTheOneWorkerStarts) {
  log::CaptureLog capture;
  services.endpoint = {"127.0.0.1", 7301};
  run({intent::Login{false, "ann@x.com", "secret"}});
  // Comparing the whole list checks both order and count: a login started before the deletion, or
  // a second worker, would fail here.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"forget login.dat", "login 127.0.0.1:7301 ann@x.com secret"}));
  EXPECT_TRUE(capture.contains("connecting to login server 127.0.0.1:7301"));
  EXPECT_EQ(app.login_email, "ann@x.com");
  EXPECT_EQ(app.pending_login, (std::pair<std::string, platform::SecretText>{"ann@x.com", "secret"}));
  EXPECT_FALSE(app.remember_login);

  services.calls.clear();
  run({intent::Login{true, "bob@x.com", "pw"}});
  // With remember on there is a login call and no "forget login.dat".
  EXPECT_EQ(services.calls, (std::vector<std::string>{"login 127.0.0.1:7301 bob@x.com pw"}));
  EXPECT_TRUE(app.remember_login);
  // Goes through the records of both logins, since the capture spans the whole test, and fails if
  // the first password reached the log.
  for (const log::Record& record : capture.records()) EXPECT_EQ(record.message.find("secret"), std::string::npos);
}

TEST_F(Intents, CancelAndBackToLoginForgetTheCredentials) {
  // Both intents go through in one drain, so the cancel must already see the credentials and the
  // attempt that the login before it has just set.
  run({intent::Login{true, "ann@x.com", "secret"}, intent::CancelLogin{}});
  EXPECT_EQ(app.pending_login, std::nullopt);
  // Cancelling also notes the number of the newest login attempt as the abandoned one.
  EXPECT_EQ(app.abandoned_login_attempt, app.net->latest_login_attempt(net::EventSource::LogIn));

  app.pending_login = std::pair{"7", "secret"};
  app.character_list = {character("Ana")};
  app.screen = new_character_screen(app.character_list);
  run({intent::BackToLogin{}});
  EXPECT_EQ(app.pending_login, std::nullopt);
  EXPECT_TRUE(app.character_list.empty());
  const LoginForm* form = std::get_if<LoginForm>(&app.screen);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(*form, new_login_form("ann@x.com"));
}

TEST_F(Intents, CreateCharacterNeedsStoredCredentials) {
  log::CaptureLog capture;
  // No login came first, so pending_login is empty: the intent must start no worker and leave only
  // a log line.
  run({intent::CreateCharacter{1, "Newbie"}});
  EXPECT_TRUE(services.calls.empty());
  EXPECT_TRUE(capture.contains("CreateCharacter with no stored credentials, ignoring"));

  app.pending_login = std::pair{"ann@x.com", "pw"};
  run({intent::CreateCharacter{1, "Newbie"}});
  // The call carries the stored account and password first, then the name and the number, which
  // stand the other way round in the intent. The endpoint is the fixture's, as this test sets
  // none.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"create 127.0.0.1:7171 ann@x.com pw Newbie 1"}));
}

// The scheme decides: http and https open, also with a local host and a port, while a bare path or
// another scheme is refused with a log line.
TEST_F(Intents, TheAccountPageOpensOnlyAWebAddress) {
  struct Case {
    std::string site;
    bool opened;
  };
  const Case cases[] = {
      {"https://pelmora.example/en/conta/criar", true},
      {"http://localhost:8080/en/conta/criar", true},
      {"/en/conta/criar", false},  // an empty site setting
      {"file:///x", false},
      {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    // A new capture and an empty call list for each case keep an earlier case's log line or call
    // from satisfying this one.
    log::CaptureLog capture;
    services.calls.clear();
    services.site = c.site;
    run({intent::OpenAccountPage{}});
    if (c.opened) {
      EXPECT_EQ(services.calls, (std::vector<std::string>{"open " + c.site})) << c.site;
    } else {
      EXPECT_TRUE(services.calls.empty()) << c.site;
      EXPECT_TRUE(capture.contains("not opening the account page")) << c.site;
    }
  }
}

// Each of the two intents closes the other's question, so the last in the list wins. Running both
// orders shows that the position decides and not the kind of intent.
TEST_F(Intents, RunInPushOrder) {
  enter_game();
  run({intent::Logout{}, intent::Quit{}});
  EXPECT_TRUE(app.quit_confirm_open);
  EXPECT_FALSE(app.logout_confirm_open);
  run({intent::Quit{}, intent::Logout{}});
  EXPECT_FALSE(app.quit_confirm_open);
  EXPECT_TRUE(app.logout_confirm_open);
}

TEST_F(Intents, MinimapZoomAndFloorStayInTheirRanges) {
  struct Case {
    std::int32_t start;
    std::int32_t delta;
    std::int32_t zoom;
    std::int32_t floor;
  };
  // Zoom is held to -5..5 and floor to 0..15. From 3 with a delta of 10 both reach 13: zoom is cut
  // to 5 and the floor stays 13. From 1 with -3 both reach -2: zoom keeps it and the floor is cut
  // to 0. The last two cases use the ends of the 32-bit range; the lowest is written as a
  // subtraction because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {3, 10, 5, 13}, {1, -3, -2, 0}, {-5, -1, -5, 0}, {0, 2147483647, 5, 15}, {2, -2147483647 - 1, -5, 0}};
  for (const Case& c : cases) {
    app.minimap_zoom = c.start;
    // The floor is an unsigned byte, so a negative start must become 0 first; -5 would otherwise
    // wrap to 251.
    app_walk(app).minimap_floor = static_cast<std::uint8_t>(c.start < 0 ? 0 : c.start);
    run({intent::MinimapZoom{c.delta}, intent::MinimapFloor{c.delta}});
    EXPECT_EQ(app.minimap_zoom, c.zoom) << c.start << " " << c.delta;
    EXPECT_EQ(app.minimap_floor, c.floor) << c.start << " " << c.delta;
  }
}

TEST_F(Intents, AKeyPressWithTheSameKeyHeldIsOneWalkAndATurnIsOneTurn) {
  enter_game();
  FrameScratch scratch;
  scratch.now = now;
  // The press and the held key arrive in the same frame. The intents are drained first and the
  // walking phase runs after them on the same scratch, so it must see that this step has already
  // been asked for and not send a second one.
  scratch.results.intents.push_back(intent::KeyboardWalk{Direction::East});
  scratch.game_view.held_walk_direction = Direction::East;
  drain_intents(app, services, scratch.results.intents, now);
  walking_phase(app, scratch);
  std::vector<net::ClientCommand> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<net::cmd::Walk>(commands[0]));
  EXPECT_EQ(std::get<net::cmd::Walk>(commands[0]).direction, Direction::East);

  run({intent::KeyboardTurn{Direction::West}});
  commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<net::cmd::Turn>(commands[0]));
  EXPECT_EQ(std::get<net::cmd::Turn>(commands[0]).direction, Direction::West);
  // The turn changes the direction kept in the application as well as sending the command.
  EXPECT_EQ(app.frame.player.direction, Direction::West);
}

TEST_F(Intents, InGameIntentsSendNothingOnTheLoginScreen) {
  // A live session is given on purpose: with it, an empty sent() shows that the login screen holds
  // the commands back and not the lack of a connection.
  game_session = app.net->start_session();
  // The store starts open so that the toggle in the list has something to close.
  app.store = new_store_state(now);
  const std::vector<UiIntent> in_game = {
      intent::KeyboardWalk{Direction::North},
      intent::KeyboardTurn{Direction::South},
      intent::Say{net::SpeakType::Say, std::nullopt, "hi"},
      intent::SayOnChannel{net::SpeakType::ChannelYellow, 5, "hi"},
      intent::RequestChannels{},
      intent::OpenChannel{5},
      intent::CloseChannel{5},
      intent::OpenPrivateChat{"Bo"},
      intent::CreatePrivateChannel{},
      intent::InviteToChannel{"Bo"},
      intent::ExcludeFromChannel{"Bo"},
      intent::ProcessReport{"Bo"},
      intent::CloseReport{"Bo"},
      intent::CancelReport{},
      intent::Logout{},
      intent::LookItem{},
      intent::ToggleStore{},
      intent::ToggleCyclopedia{},
      intent::ToggleGuild{},
      intent::Attack{7},
      intent::StopActions{},
      intent::SetFightModes{1, true, false},
  };
  run(in_game);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(app.logout_confirm_open);
  EXPECT_EQ(app.attack_target, std::nullopt);
  // The store toggle still closes an open store, and opens none.
  EXPECT_FALSE(app.store.has_value());
  run({intent::ToggleStore{}});
  EXPECT_FALSE(app.store.has_value());
  EXPECT_TRUE(std::holds_alternative<LoginForm>(app.screen));
}

TEST_F(Intents, TheStoreOpensInTheGameWithItsCoinPackagesAndTheKnownBalance) {
  enter_game();
  // The balance is known before the store opens, and the new store state must take it over at
  // once.
  app.coin_balances = CoinBalances{250, 100};
  run({intent::ToggleStore{}});
  ASSERT_TRUE(app.store.has_value());
  EXPECT_EQ(app.store->balances, (CoinBalances{250, 100}));
  std::vector<net::ClientCommand> commands = sent();
  // Opening sends two requests in this order, the store itself and then the packages with kind 0.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<net::cmd::OpenStore>(commands[0]));
  ASSERT_TRUE(std::holds_alternative<net::cmd::PixRequest>(commands[1]));
  EXPECT_EQ(std::get<net::cmd::PixRequest>(commands[1]).kind, 0);

  run({intent::ToggleStore{}});
  EXPECT_FALSE(app.store.has_value());
  // Closing the store asks the server for nothing.
  EXPECT_TRUE(sent().empty());
}

TEST_F(Intents, FightModesAttackAndStopInTheGame) {
  enter_game();
  // The values change on their way to the command: 2 is sent as stance 3, the first true as chase
  // 1 and the second true as secure false, so the last flag has the opposite sense in the command.
  run({intent::SetFightModes{2, true, true}, intent::Attack{42}});
  EXPECT_EQ(app.attack_target, std::optional<std::uint32_t>{42});
  // Set by hand so that StopActions has both targets to clear; one CancelAttackFollow covers the
  // two.
  app.follow_target = 9;
  run({intent::StopActions{}});
  std::vector<net::ClientCommand> commands = sent();
  ASSERT_EQ(commands.size(), 3u);
  ASSERT_TRUE(std::holds_alternative<net::cmd::SetFightModes>(commands[0]));
  const auto& modes = std::get<net::cmd::SetFightModes>(commands[0]);
  EXPECT_EQ(modes.stance, 3);
  EXPECT_EQ(modes.chase, 1);
  EXPECT_FALSE(modes.secure);
  EXPECT_TRUE(std::holds_alternative<net::cmd::Attack>(commands[1]));
  EXPECT_TRUE(std::holds_alternative<net::cmd::CancelAttackFollow>(commands[2]));
  EXPECT_EQ(app.attack_target, std::nullopt);
  EXPECT_EQ(app.follow_target, std::nullopt);
  // Stopping also marks the walk as ended by the player.
  EXPECT_TRUE(app_walk(app).walk_stopped_by_user);
}

TEST_F(Intents, OwnPrivateAndReportMessagesAreEchoedAfterBeingSent) {
  enter_game();
  app.character_name = "Ana";
  // Three kinds of speech go out together: the private and the report message must be echoed
  // locally, the ordinary one must not.
  run({intent::Say{net::SpeakType::PrivateTo, "Bo", "psst"}, intent::Say{net::SpeakType::Say, std::nullopt, "hello"},
       intent::Say{net::SpeakType::ReportChannel, std::nullopt, "help"}});
  EXPECT_EQ(sent().size(), 3u);
  const ui::ChatState& chat = screen_hud(app.screen)->chat_state;
  ASSERT_EQ(chat.tabs.size(), 2u);
  EXPECT_EQ(chat.tabs[0].name, "Bo");
  ASSERT_EQ(chat.tabs[0].lines.size(), 1u);
  EXPECT_EQ(chat.tabs[0].lines[0].display, "Ana: psst");
  EXPECT_EQ(chat.tabs[1].name, "Report Rule");
  // The report tab has a line of its own before the echo, so the sent text is the second line.
  ASSERT_EQ(chat.tabs[1].lines.size(), 2u);
  EXPECT_EQ(chat.tabs[1].lines[1].display, "Ana: help");
  // "hello" is sent like the others, yet no local line appears for it.
  EXPECT_TRUE(chat.local_lines.empty());
}

TEST_F(Intents, WindowTogglesAndTheOldestSpeechAnywhere) {
  // The later text stands first in the list, so the oldest must be found by its time and not by
  // its position. The game is never entered here, so these intents also have to work outside it.
  app.speech_texts = {{"Bo", "later", now + std::chrono::seconds(1), {}, 0}, {"Ann", "first", now, {}, 0}};
  run({intent::ToggleBattleList{}, intent::ToggleVipList{}, intent::ToggleVipList{}, intent::ToggleIgnoreList{},
       intent::DismissOldestSpeech{}});
  EXPECT_TRUE(app.panels.battle_list.open);
  // Toggled twice in one run, so it ends closed as it began.
  EXPECT_FALSE(app.side_windows.vip_list_open);
  EXPECT_TRUE(app.side_windows.ignore_list_open);
  ASSERT_EQ(app.speech_texts.size(), 1u);
  EXPECT_EQ(app.speech_texts[0].text, "later");
  // The second dismissal meets an empty list and must simply do nothing.
  run({intent::DismissOldestSpeech{}, intent::DismissOldestSpeech{}});
  EXPECT_TRUE(app.speech_texts.empty());
}

TEST_F(Intents, TheCyclopediaAndGuildTogglesAskForTheirDataOnOpening) {
  enter_game();
  run({intent::ToggleCyclopedia{}, intent::ToggleGuild{}});
  EXPECT_TRUE(app.cyclopedia.open);
  EXPECT_TRUE(app.guild.open);
  // The four requests are the total for both windows.
  EXPECT_EQ(sent().size(), 4u);
  run({intent::ToggleCyclopedia{}, intent::ToggleGuild{}});
  EXPECT_FALSE(app.cyclopedia.open);
  EXPECT_FALSE(app.guild.open);
  // The earlier sent() took the opening requests, so this shows that closing sends none.
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace kavra::app
