// The event drain: login results of current, superseded and abandoned attempts, the automatic
// character choice, the end of a session and the entry into the world.
#include "app/frame/net_events.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "app/frame/container_restore.hpp"
#include "app/frame/intents.hpp"
#include "app/shell/character_files.hpp"
#include "core/log.hpp"
#include "net/login.hpp"
#include "net/session.hpp"
#include "platform/socket.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

using testing::SessionTest;

// Two tiles: one with a ground, one with an item.
assets::TileMap grassy_tiles() {
  assets::TileMap tiles;
  tiles[{1, 1, 7}] = assets::Tile{{}, std::uint16_t{100}, 0};
  tiles[{2, 1, 7}] = assets::Tile{{{200, std::nullopt, 0}}, std::nullopt, 0};
  return tiles;
}

// Plays both sides of the drain. run() feeds in the player's intents, each login or session they
// start leaves its event sink in services.logins or services.sessions, and a test answers as the
// server by sending through that sink. What is sent takes effect only when drain() runs, so a test
// can queue several events first and choose their order.
class EventDrain : public SessionTest {
 protected:
  // All intents of one call are handled at the same `now` with no drain between them, which is how
  // a test makes a second choice arrive while the first is still pending.
  void run(std::vector<UiIntent> intents) { drain_intents(app, services, intents, now); }

  // The order of the names is kept, so a name's position here is the index that SelectCharacter
  // takes.
  static net::ev::CharacterList list(std::vector<std::string> names) {
    net::ev::CharacterList out;
    for (std::string& name : names) out.characters.push_back(character(std::move(name)));
    return out;
  }
  // Both getters point into app.screen and give null while another screen is up. Assert the
  // pointer before using it, and fetch it again after a step that may replace the screen.
  const CharacterScreen* characters() const { return std::get_if<CharacterScreen>(&app.screen); }
  const LoginForm* login_form() const { return std::get_if<LoginForm>(&app.screen); }

  // Logged in with a list, the account number known, as the character screen shows it.
  void at_character_screen(std::vector<std::string> names = {"Ana", "Bo", "Cyd"}) {
    // back() rather than [0] picks the attempt just started, since some tests log in several times
    // and the older sinks stay in services.logins. The account number goes first, so that 7 is
    // known when the list brings up the screen. Clearing the calls at the end leaves a test only
    // those of its own steps; recorded logins and sessions are kept.
    run({intent::Login{false, "ann@x.com", "pw"}});
    services.logins.back().send(net::ev::AccountId{7});
    services.logins.back().send(list(std::move(names)));
    drain();
    services.calls.clear();
  }
};

// [Login attempts] ------------------------------------------------------------------------------

TEST_F(EventDrain, ACancelledAttemptsLateAnswersDropInAnyOrderWhileTheLiveOnesApply) {
  // The numbers pick the events of attempt A in send_a: 0 its account number, 1 its list, 2 its
  // failure. Three orders, each sent before and after B's answers, make six runs.
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}};
  for (const std::vector<int>& order : orders) {
    for (const bool before_b : {true, false}) {
      // The loop stays within one fixture, so each run needs a fresh App with its own NetClient
      // and fresh recordings; otherwise logins[0] and logins[1] would still be the sinks of the
      // first run.
      app = App{};
      app.net = std::make_unique<net::NetClient>();
      services = testing::RecordingServices{};
      // Both attempts start before anything is drained, so A is already superseded when its first
      // answer is read. These references hold as long as no further login is recorded.
      run({intent::Login{true, "a@x.com", "pa"}, intent::CancelLogin{}, intent::Login{true, "b@x.com", "pb"}});
      net::EventSink& a = services.logins[0];
      net::EventSink& b = services.logins[1];
      const auto send_a = [&] {
        for (int i : order) {
          if (i == 0) a.send(net::ev::AccountId{1});
          if (i == 1) a.send(list({"FromA"}));
          if (i == 2) a.send(net::ev::Disconnected{"a failed"});
        }
      };
      // Only the place in the queue differs: A's three events go ahead of B's two or behind them,
      // and a single drain then meets all five.
      if (before_b) send_a();
      b.send(net::ev::AccountId{2});
      b.send(list({"FromB"}));
      if (!before_b) send_a();
      // Drops what the intents themselves recorded, so the list compared below holds only what the
      // drain caused.
      services.calls.clear();
      drain();
      ASSERT_NE(characters(), nullptr);
      EXPECT_EQ(characters()->characters[0].name, "FromB");
      EXPECT_EQ(characters()->error, std::nullopt);
      // A leak from A would show here as account "1" or password "pa". The number 2 is kept as
      // text beside the password typed for B, while the saved login below uses B's e-mail and not
      // the number.
      EXPECT_EQ(app.pending_login, (std::pair<std::string, platform::SecretText>{"2", "pb"}));
      EXPECT_EQ(app.character_list.size(), 1u);
      EXPECT_EQ(services.calls, (std::vector<std::string>{"save login.dat b@x.com pb"}));
    }
  }
}

TEST_F(EventDrain, ALoneCancelledAttemptsListIsDroppedUnsavedAndTheNextApplies) {
  run({intent::Login{true, "a@x.com", "pa"}, intent::CancelLogin{}});
  // Here no newer attempt is live, so the cancellation alone must be enough to turn the answers
  // away.
  services.logins[0].send(net::ev::AccountId{1});
  services.logins[0].send(list({"FromA"}));
  services.calls.clear();
  drain();
  EXPECT_NE(login_form(), nullptr);
  EXPECT_TRUE(app.character_list.empty());
  EXPECT_TRUE(services.calls.empty());

  // The same credentials again, but a new attempt with its own sink, logins[1]. No account number
  // is sent this time: the list alone is enough to show the characters and save the login.
  run({intent::Login{true, "a@x.com", "pa"}});
  services.logins[1].send(list({"Again"}));
  services.calls.clear();
  drain();
  ASSERT_NE(characters(), nullptr);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"save login.dat a@x.com pa"}));
}

TEST_F(EventDrain, AFailedLoginShowsItsReasonAndSavesNothing) {
  run({intent::Login{true, "a@x.com", "pa"}});
  // Cleared before the failure is drained, so an entry found below could come only from handling
  // the failure.
  services.calls.clear();
  services.logins[0].send(net::ev::Disconnected{"Account name or password is not correct."});
  drain();
  ASSERT_NE(login_form(), nullptr);
  EXPECT_EQ(login_form()->error, std::optional<std::string>{"Account name or password is not correct."});
  EXPECT_TRUE(services.calls.empty());
}

// The login worker and the game session, run for real against a port nothing listens on: what the
// player reads is the system's own word for the failure, with the login's "Connection failed: ".
TEST_F(EventDrain, AConnectionRefusedReachesTheFormAndTheCharacterScreenInTheSystemsWords) {
  std::uint16_t closed = 0;
  {
    // Binding picks a port that was free, and the end of the block closes the listener again. The
    // connections below then reach a loopback port with nobody behind it and are refused at once
    // instead of timing out.
    auto listener = platform::TcpListener::bind_loopback();
    ASSERT_TRUE(listener);
    closed = listener->port();
  }
  run({intent::Login{false, "1", "pw"}});
  net::LoginServer login_server;
  login_server.host = "127.0.0.1";
  login_server.port = closed;
  // Called directly instead of on a thread of its own, so its events are queued by the time it
  // returns and one drain is enough. It gets the sink of the attempt started above, which ties its
  // failure to the live login.
  net::login_thread(net::LoginRequest{std::move(services.logins[0]), login_server, "1", "pw"});
  drain();
  ASSERT_NE(login_form(), nullptr);
  EXPECT_EQ(login_form()->error, std::optional<std::string>{"Connection failed: Connection refused"});

  // Logs in anew from the failed form; this second attempt is answered by hand, so only the game
  // session meets the closed port.
  at_character_screen();
  run({intent::SelectCharacter{1}});
  ASSERT_EQ(services.sessions.size(), 1u);
  net::SessionStart world;
  world.host = "127.0.0.1";
  world.port = closed;
  world.account = "7";
  world.character = "Bo";
  // Handing over the recorded channels makes the real session answer for the selection of Bo. Its
  // reason arrives without the "Connection failed: " that the login puts in front, hence the
  // shorter text expected below.
  net::run_game_session(std::move(world), std::move(services.sessions[0].commands),
                        std::move(services.sessions[0].events));
  drain();
  ASSERT_NE(characters(), nullptr);
  EXPECT_EQ(characters()->error, std::optional<std::string>{"Connection refused"});
}

// [Automatic choice] -----------------------------------------------------------------------------

TEST_F(EventDrain, TheAutomaticLoginChoosesTheFirstCharacterOfTheFirstNonEmptyListOnce) {
  log::CaptureLog capture;
  app.auto_select_character = true;
  // An empty list offers nobody to choose, so the wish must stay set for a later list instead of
  // being used up.
  at_character_screen({});
  EXPECT_TRUE(app.auto_select_character);
  EXPECT_TRUE(services.sessions.empty());

  // Done by hand because at_character_screen() sends one list and clears the calls. Here two equal
  // lists wait in the same drain: the first clears the flag and starts Ana's session, and a flag
  // left set would let the second start another.
  app.screen = LoginForm{};
  run({intent::Login{false, "ann@x.com", "pw"}});
  services.logins.back().send(net::ev::AccountId{7});
  services.logins.back().send(list({"Ana", "Bo"}));
  services.logins.back().send(list({"Ana", "Bo"}));
  drain();
  EXPECT_FALSE(app.auto_select_character);
  EXPECT_TRUE(capture.contains("PELMORA_AUTOLOGIN_* set — auto-selecting character Ana"));
  ASSERT_EQ(services.sessions.size(), 1u);
  // The session call must come last, with the account number 7 and the password typed for this
  // login.
  EXPECT_EQ(services.calls.back(), "session 127.0.0.1:7172 7 pw Ana");
}

TEST_F(EventDrain, TheCreateCharacterStartUpKeywordOpensTheFormWithASuggestion) {
  // The first value has the keyword second in a comma-separated list, the second lacks it. The
  // variable must be set before the list is drained, and it is unset before the assertions,
  // because a failing ASSERT leaves the test and would hand the setting on to later ones.
  for (const char* value : {"hint,createcharacter", "hint"}) {
    ::setenv("PELMORA_AUTOOPEN", value, 1);
    app.screen = LoginForm{};
    at_character_screen();
    ::unsetenv("PELMORA_AUTOOPEN");
    ASSERT_NE(characters(), nullptr);
    // Works out from the value itself whether a form is expected, so the run without the keyword
    // proves that the form stays closed.
    const bool asked = std::string(value).find("createcharacter") != std::string::npos;
    ASSERT_EQ(characters()->create_form.has_value(), asked) << value;
    if (asked) {
      EXPECT_FALSE(characters()->create_form->name.empty());
      EXPECT_EQ(characters()->create_form->sex, 1);
    }
  }
}

// [Character selection] --------------------------------------------------------------------------

TEST_F(EventDrain, SelectionsThatMakeNoSenseAreRefusedWithTheirWarnings) {
  // One way for a choice to be refused: prepare() spoils a single thing once the character screen
  // is up, then the index is chosen and the warning must be logged.
  struct Case {
    std::string_view name;
    std::function<void()> prepare;
    std::uint64_t index;
    std::string_view warning;
  };
  // The default list has three names, so 0 to 2 are valid and 3 is the first index past the end.
  // The other cases use 0, which would be accepted but for what prepare() changed.
  const Case cases[] = {
      {"login screen", [&] { app.screen = LoginForm{}; }, 0,
       "SelectCharacter intent outside the character-select screen, ignoring"},
      {"game screen", [&] { app.screen = GameScreen{}; }, 0,
       "SelectCharacter intent outside the character-select screen, ignoring"},
      {"past the list", [] {}, 3, "SelectCharacter(3) out of range, ignoring"},
      {"no credentials", [&] { forget_credentials(app); }, 0, "SelectCharacter with no stored credentials, ignoring"},
  };
  for (const Case& c : cases) {
    // An earlier case may have left the game screen up or the credentials forgotten; a new login
    // from the form restores both.
    app.screen = LoginForm{};
    at_character_screen();
    c.prepare();
    log::CaptureLog capture;
    run({intent::SelectCharacter{c.index}});
    EXPECT_TRUE(capture.contains(c.warning)) << c.name;
    // Sessions are not cleared between the cases, so this also fails if an earlier case started
    // one.
    EXPECT_TRUE(services.sessions.empty()) << c.name;
    EXPECT_TRUE(app.character_name.empty()) << c.name;
  }
}

TEST_F(EventDrain, ASelectionHandsTheSessionTheWorldsTablesMadeAtStartWithoutWalkingTheMap) {
  app.world_map.tiles = {};  // were the tables built at the choice, they would come out empty
  // Takes the place of the tables made at start. With the map's own tiles emptied above, the two
  // entries expected below can come only from here: one tile has just a ground, the other just an
  // item, and both must count.
  app.session_tables = shared_session_tables(grassy_tiles());
  at_character_screen();
  run({intent::SelectCharacter{1}});
  ASSERT_EQ(services.session_data.size(), 1u);
  EXPECT_EQ(services.session_data[0].initial_tiles, app.session_tables.initial_tiles);
  EXPECT_EQ(services.session_data[0].initial_tiles->size(), 2u);
}

TEST_F(EventDrain, ASelectionStartsOneSessionWithTheNumericAccountAndASecondWaits) {
  at_character_screen();
  log::CaptureLog capture;
  // Both choices come in one batch, so the second is handled while the session of the first is
  // still starting.
  run({intent::SelectCharacter{1}, intent::SelectCharacter{2}});
  EXPECT_TRUE(capture.contains("connecting to game world 127.0.0.1:7172 as Bo"));
  EXPECT_TRUE(capture.contains("SelectCharacter while a game session is starting, ignoring"));
  // A single call: the account is the number 7 and not the e-mail typed at login, and index 1 is
  // Bo. The refused second choice must not put Cyd into character_name either.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"session 127.0.0.1:7172 7 pw Bo"}));
  EXPECT_EQ(app.character_name, "Bo");

  // The session fails; a new selection supersedes it, and its late events are dropped.
  services.sessions[0].events.send(net::ev::Disconnected{"Connection refused."});
  drain();
  ASSERT_NE(characters(), nullptr);
  EXPECT_EQ(characters()->error, std::optional<std::string>{"Connection refused."});
  // The failure has ended the first session, so a choice is accepted again and gets sessions[1].
  run({intent::SelectCharacter{0}});
  ASSERT_EQ(services.sessions.size(), 2u);
  // Sent through the sink of the failed session. Were it applied, the game screen would open and
  // player_id would be 99 instead of 0.
  services.sessions[0].events.send(net::ev::EnteredWorld{99, {1, 2, 7}});
  drain();
  EXPECT_NE(characters(), nullptr);
  EXPECT_EQ(app.game_frame.player_id, 0u);
}

// [End of a session] -----------------------------------------------------------------------------

class SessionEnd : public EventDrain {
 protected:
  // In the game with Bo, the session's own events reaching the drain.
  void in_game() {
    // Goes the whole way from the login to the world, so that a test starts from state the drain
    // itself has set up. Bo has index 1 and his session is sessions[0].
    at_character_screen();
    run({intent::SelectCharacter{1}});
    services.calls.clear();
    services.sessions[0].events.send(net::ev::EnteredWorld{5, {100, 100, 7}});
    drain();
    ASSERT_TRUE(is_game_screen(app.screen));
    services.calls.clear();
    // From here on each piece of state that belongs to one session gets a value unlike its empty
    // one. Without this expect_session_cleared() would pass even if nothing were reset, so new
    // session state needs a line both here and there.
    app.logout_confirm_open = true;
    app.quit_confirm_open = true;
    app.death_dialog_open = true;
    app.attack_target = 3;
    app.world_map.creatures.emplace(3, net::CreatureInfo{});
    app.frame.creature_anims.emplace(3, StepAnimation{});
    app.frame.creature_squares.emplace(3, SquareColour{});
    app.store = new_store_state(now);
    app.market = new_market_state({});
    app.interaction.move_count_prompt =
        MoveCountPrompt{"5", net::ItemLocation::inventory(2), net::ItemLocation::container(0, 1), 3031, false, 20, 5};
    app.minimap.marker_editor = windows::MarkerEditorState{"depot", 100, 200, 7, false, 3};
    app.interaction.pending_container_open = PendingContainerOpen{false, net::ItemLocation::inventory(2), 2854, now};
    app.game_lists.battle.asked.insert(3);
    app.world_events.latency = LatencyReading{120, now};
  }
  // Speaks for sessions[0], the first session of the test; a later session's end has to be sent
  // through its own sink. Whether this counts as a logout or a lost connection depends on
  // app.logout_requested, which the test sets beforehand.
  void disconnect(std::string reason) {
    services.sessions[0].events.send(net::ev::Disconnected{std::move(reason)});
    drain();
  }
  // The counterpart of the values planted by in_game(). The one thing that must be present rather
  // than gone is the reserved HUD, which the next entry into the world takes over.
  void expect_session_cleared() {
    EXPECT_FALSE(app.logout_requested);
    EXPECT_FALSE(app.logout_confirm_open);
    EXPECT_FALSE(app.quit_confirm_open);
    EXPECT_FALSE(app.death_dialog_open);
    EXPECT_EQ(app.attack_target, std::nullopt);
    EXPECT_TRUE(app.world_map.creatures.empty());
    EXPECT_TRUE(app.frame.creature_anims.empty());
    EXPECT_TRUE(app.frame.creature_squares.empty());
    EXPECT_FALSE(app.store.has_value());
    EXPECT_FALSE(app.market.has_value());
    EXPECT_TRUE(app.reserved_hud.has_value());
    // Nothing of the ended session waits to act on the next one.
    EXPECT_EQ(app.interaction.move_count_prompt, std::nullopt);
    EXPECT_EQ(app.minimap.marker_editor, std::nullopt);
    EXPECT_EQ(app.interaction.pending_container_open, std::nullopt);
    EXPECT_FALSE(app.world_events.latency.has_value());
    EXPECT_TRUE(app.game_lists.battle.asked.empty());
  }
};

TEST_F(SessionEnd, AnAcceptedLogoutReturnsToTheCharactersAndRefreshesTheListOnce) {
  in_game();
  // This flag is what leads the disconnection to the character screen; without it the same event
  // leads to the login form.
  app.logout_requested = true;
  disconnect("Logged out.");
  ASSERT_NE(characters(), nullptr);
  // The three names are those of the earlier login and show at once, while the refresh asks the
  // login port 7171 for a new list, not the game port 7172.
  EXPECT_EQ(characters()->characters.size(), 3u);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"refresh 127.0.0.1:7171 7 pw"}));
  expect_session_cleared();
}

TEST_F(SessionEnd, WithoutCredentialsTheListShowsWithoutARefresh) {
  in_game();
  app.logout_requested = true;
  // Forgotten only after the entry, since starting the session needed them. The refresh needs them
  // too and has to be left out, but the known list still shows.
  forget_credentials(app);
  disconnect("Logged out.");
  EXPECT_NE(characters(), nullptr);
  EXPECT_TRUE(services.calls.empty());
}

TEST_F(SessionEnd, AServerSideCloseShowsTheLoginFormWithTheReasonAndTheLastEmail) {
  in_game();
  // logout_requested is still false, so this is an end the player did not ask for. No refresh may
  // follow, although the credentials of in_game() were not forgotten here.
  disconnect("The server closed the connection.");
  ASSERT_NE(login_form(), nullptr);
  EXPECT_EQ(login_form()->email, "ann@x.com");
  EXPECT_EQ(login_form()->error, std::optional<std::string>{"The server closed the connection."});
  EXPECT_TRUE(services.calls.empty());
  expect_session_cleared();
}

TEST_F(SessionEnd, AReconnectAsAnotherCharacterReopensItsContainersFromItsOwnInventory) {
  in_game();
  // Fills slot 2 for Bo, the same slot Ana's saved bag hangs on. If his inventory outlived the
  // session, the restore for Ana could act before her own slots are known.
  net::ev::InventorySlot bos_slots;
  bos_slots.slots[2] = net::SlotItem{2854, std::nullopt, 0};
  services.sessions[0].events.send(bos_slots);
  app.logout_requested = true;
  disconnect("Logged out.");
  ASSERT_NE(characters(), nullptr);

  ui::WindowLayout layout;
  ui::ContainerLayout bag;
  bag.index = 0;
  // The bag's root is slot 2 holding item 1988. The file has to be in place before Ana enters,
  // because the entry reads it.
  bag.root = {2, 1988};
  layout.containers = {bag};
  put("Ana.layout", ui::write_window_layout(layout));
  run({intent::SelectCharacter{0}});
  ASSERT_EQ(services.sessions.size(), 2u);
  net::SessionChannels& session = services.sessions[1];
  // Collects the items asked to be opened. sent() takes the commands out of the channel, so each
  // call reports only what came since the one before.
  const auto uses = [&] {
    std::vector<std::uint16_t> out;
    for (const net::ClientCommand& c : sent(session)) {
      if (const auto* use = std::get_if<net::cmd::UseItemInWindow>(&c)) out.push_back(use->item_id);
    }
    return out;
  };
  session.events.send(net::ev::EnteredWorld{6, {100, 100, 7}});
  drain();
  // Ana's layout is queued, but her inventory has not arrived, so nothing may be sent yet and the
  // bag has to stay waiting.
  restore_containers(app, now);
  EXPECT_TRUE(uses().empty());

  net::ev::InventorySlot anas_slots;
  anas_slots.slots[2] = net::SlotItem{1988, std::nullopt, 0};
  session.events.send(anas_slots);
  drain();
  // Slot 2 now holds the saved item, so the waiting bag is opened, with exactly one use of 1988.
  restore_containers(app, now);
  EXPECT_EQ(uses(), std::vector<std::uint16_t>{1988});
}

TEST_F(SessionEnd, ACoinBalanceReachesTheStoreAndTheMarketsCoinsButNotItsBank) {
  in_game();
  // Different figures for bank and coins, so a balance written to the wrong field would show.
  net::MarketData data;
  data.bank_balance = 5000;
  data.coin_balance = 10;
  app.market = new_market_state(data);
  services.sessions[0].events.send(net::ev::CoinBalance{250, 100});
  drain();
  EXPECT_EQ(app.coin_balances, (CoinBalances{250, 100}));
  EXPECT_EQ(app.store->balances, (CoinBalances{250, 100}));
  // The market takes the first of the two numbers, so 10 becomes 250, while the bank keeps its
  // 5000.
  EXPECT_EQ(app.market->data.coin_balance, 250u);
  EXPECT_EQ(app.market->data.bank_balance, 5000u);
}

// [Entering the world] ---------------------------------------------------------------------------

TEST_F(EventDrain, EnteringTheWorldInstallsTheCharactersFilesAndTheReservedHud) {
  at_character_screen();
  run({intent::SelectCharacter{0}});
  // Twice the width and height saved in the layout below, so saved window positions must be
  // doubled: (100, 50) becomes (200, 100).
  app.surface_config.width = 1920;
  app.surface_config.height = 1080;
  // A line is position, number and text. "broken" is skipped without losing the line after it, and
  // an empty text still makes a marker.
  put("Ana.markers", "100,200,7|3|depot\nbroken\n5,6,7|1|\n");
  std::string hotkeys = "1|hello\n10|x\n1|a|b\nno bar\n";
  for (int i = 4; i < 40; ++i) hotkeys += "1|line " + std::to_string(i) + "\n";
  put("Ana.hotkeys", hotkeys);
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{960, 540};
  layout.stats.pos = ui::Vec2f{100, 50};
  layout.tracker.open = true;
  layout.tracker_creatures = {"rat"};
  layout.quest_tracker_quests = {"The Cave"};
  layout.tracker_task = true;
  const auto container = [](std::uint8_t index, std::size_t depth) {
    ui::ContainerLayout c;
    c.index = index;
    c.steps.resize(depth);
    return c;
  };
  // Stored out of order on purpose. Outer containers have to open before those inside them, so the
  // queue goes by depth and then by index: 3 (depth 0), 2 (depth 1), then 1 and 4 (both depth 2).
  layout.containers = {container(4, 2), container(2, 1), container(1, 2), container(3, 0)};
  put("Ana.layout", ui::write_window_layout(layout));
  // Set on the reserved HUD before the entry, which turns it into the game's HUD. The choices must
  // carry over into the request: attack_mode 1 goes out as stance 2, chase as 1.
  app.reserved_hud->attack_mode = 1;
  app.reserved_hud->chase = true;

  log::CaptureLog capture;
  services.sessions[0].events.send(net::ev::EnteredWorld{268435456, {100, 100, 7}});
  drain();
  EXPECT_TRUE(capture.contains("entered world: player_id=268435456 position=Position { x: 100, y: 100, z: 7 }"));
  EXPECT_EQ(app.game_frame.player_id, 268435456u);
  EXPECT_EQ(app.minimap_markers, (std::vector<MinimapMarker>{{"depot", 100, 200, 7, 3}, {"", 5, 6, 7, 1}}));

  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_FALSE(app.reserved_hud.has_value());
  EXPECT_EQ(screen_hud(app.screen)->stats.pos, (ui::Vec2f{200, 100}));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar[0], (HotkeySlot{"hello", true}));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar[1], (HotkeySlot{"x", false}));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar[2], (HotkeySlot{"a|b", true}));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar[3], (HotkeySlot{"", false}));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar[35], (HotkeySlot{"line 35", true}));

  std::vector<std::uint8_t> order;
  for (const ui::ContainerLayout& c : app.container_restore_queue) order.push_back(c.index);
  EXPECT_EQ(order, (std::vector<std::uint8_t>{3, 2, 1, 4}));
  EXPECT_EQ(app.container_restore_slots.size(), 4u);
  EXPECT_TRUE(app.panels.kill_tracker.open);
  EXPECT_EQ(app.cyclopedia.tracked_quests, std::vector<std::string>{"The Cave"});
  EXPECT_TRUE(app.cyclopedia.track_active_task);

  // The tracker data (bestiary, kill tasks, quests), then one fight-modes request.
  std::vector<net::ClientCommand> commands = sent(services.sessions[0]);
  std::vector<net::cmd::SetFightModes> fight;
  std::size_t cyclopedia = 0;
  for (const net::ClientCommand& c : commands) {
    if (const auto* modes = std::get_if<net::cmd::SetFightModes>(&c)) fight.push_back(*modes);
    if (std::holds_alternative<net::cmd::CyclopediaRequest>(c)) ++cyclopedia;
  }
  EXPECT_EQ(cyclopedia, 3u);
  ASSERT_EQ(fight.size(), 1u);
  EXPECT_EQ(fight[0].stance, 2);
  EXPECT_EQ(fight[0].chase, 1);
  EXPECT_TRUE(fight[0].secure);

  // The first entry used up the reserved HUD, so a repeated one finds none: it must warn and leave
  // the game screen standing.
  services.sessions[0].events.send(net::ev::EnteredWorld{268435456, {100, 100, 7}});
  drain();
  EXPECT_TRUE(capture.contains("EnteredWorld arrived but the reserved GameHud was already used"));
  EXPECT_TRUE(is_game_screen(app.screen));
}

TEST_F(SessionEnd, EachCharactersHotkeysAreShownFromItsFileAndTheirEditsAreSavedAtLogout) {
  // Written before in_game(), because the file is read on entering the world.
  put("Bo.hotkeys", "1|exura\n");
  in_game();
  ui::GameHud* hud = screen_hud(app.screen);
  ASSERT_NE(hud, nullptr);
  // The bar the Hotkeys window edits and the key matcher reads.
  EXPECT_EQ(hud->hotkey_bar[0], (HotkeySlot{"exura", true}));
  // Edits the live bar through a pointer into app.screen; it must not be used once the
  // disconnection below has replaced the screen.
  hud->hotkey_bar[1] = HotkeySlot{"utani hur", false};
  app.logout_requested = true;
  disconnect("Logged out.");
  // Read back from the saved file, so both the edit and the untouched slot 0 must have been
  // written when the session ended.
  const HotkeyBar bos = parse_hotkeys(layout_file("Bo.hotkeys"));
  EXPECT_EQ(bos[0], (HotkeySlot{"exura", true}));
  EXPECT_EQ(bos[1], (HotkeySlot{"utani hur", false}));

  // Ana, in the same run, starts with her own (missing) file, not with Bo's bar.
  run({intent::SelectCharacter{0}});
  ASSERT_EQ(services.sessions.size(), 2u);
  services.sessions[1].events.send(net::ev::EnteredWorld{6, {100, 100, 7}});
  drain();
  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar, HotkeyBar{});
  screen_hud(app.screen)->hotkey_bar[35] = HotkeySlot{"exevo pan", true};
  // The end of Bo's session cleared this flag, so it has to be set again. The event then goes
  // through sessions[1], because disconnect() speaks for the first session.
  app.logout_requested = true;
  services.sessions[1].events.send(net::ev::Disconnected{"Logged out."});
  drain();
  EXPECT_EQ(parse_hotkeys(layout_file("Ana.hotkeys"))[35], (HotkeySlot{"exevo pan", true}));
  EXPECT_EQ(parse_hotkeys(layout_file("Bo.hotkeys")), bos) << "Ana's save leaves Bo's file alone";

  // Bo again: his edit is back.
  run({intent::SelectCharacter{1}});
  ASSERT_EQ(services.sessions.size(), 3u);
  services.sessions[2].events.send(net::ev::EnteredWorld{5, {100, 100, 7}});
  drain();
  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar, bos);
}

TEST_F(SessionEnd, AnEntryWithoutADisconnectionDropsTheOldSessionsPathsValuesAndMarket) {
  in_game();
  app.window_states.containers.paths[0] = ContainerPath{};
  app.window_states.id_values[268435457] = 4;
  app.market = new_market_state({});
  // in_game() used up the reserved HUD, and an entry without one is turned away early. A new one
  // lets this second entry run in full, so the clearing is shown to be its own work and not that
  // of a disconnection.
  app.reserved_hud.emplace();
  services.sessions[0].events.send(net::ev::EnteredWorld{5, {100, 100, 7}});
  drain();
  EXPECT_TRUE(app.window_states.containers.paths.empty());
  EXPECT_TRUE(app.window_states.id_values.empty());
  EXPECT_FALSE(app.market.has_value());
}

TEST_F(SessionEnd, ASecondEntryWithoutAReservedHudLeavesTheOpenWindowsAndTheStartUpWordsAlone) {
  in_game();
  // Everything set here would be emptied or closed by a full entry, so it shows whether the
  // refused one stops before its resets.
  core::upsert_hint(app.extra_windows.hints.hints, 7, "Food", "Eat to heal.");
  app.interaction.forge = new_forge_state();
  app.extra_windows.text_window = TextWindowState{};
  app.cyclopedia.open = true;
  app.guild.open = true;
  // Throws away the commands of the first entry, so the loop at the end sees only what the second
  // one sends.
  sent(services.sessions[0]);

  log::CaptureLog capture;
  ::setenv("PELMORA_AUTOOPEN", "forge guild hint", 1);
  services.sessions[0].events.send(net::ev::EnteredWorld{5, {100, 100, 7}});
  drain();
  ::unsetenv("PELMORA_AUTOOPEN");
  EXPECT_TRUE(capture.contains("EnteredWorld arrived but the reserved GameHud was already used"));
  ASSERT_TRUE(is_game_screen(app.screen));
  // Still exactly the hint planted above: the hints were not emptied, and the "hint" keyword added
  // none.
  ASSERT_EQ(app.extra_windows.hints.hints.size(), 1u);
  EXPECT_EQ(app.extra_windows.hints.hints[0].id, 7);
  EXPECT_TRUE(app.interaction.forge.has_value());
  EXPECT_TRUE(app.extra_windows.text_window.has_value());
  EXPECT_TRUE(app.cyclopedia.open);
  EXPECT_TRUE(app.guild.open);
  for (const net::ClientCommand& c : sent(services.sessions[0])) {
    EXPECT_FALSE(std::holds_alternative<net::cmd::ForgeRequest>(c));
    EXPECT_FALSE(std::holds_alternative<net::cmd::GuildRequest>(c));
  }
}

TEST_F(EventDrain, EnteringWithoutFilesUsesTheDefaults) {
  at_character_screen();
  // Index 2 is Cyd, for whom no file was written.
  run({intent::SelectCharacter{2}});
  services.sessions[0].events.send(net::ev::EnteredWorld{1, {50, 60, 7}});
  drain();
  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_TRUE(app.minimap_markers.empty());
  EXPECT_EQ(screen_hud(app.screen)->hotkey_bar, HotkeyBar{});
  EXPECT_TRUE(app.container_restore_queue.empty());
  EXPECT_FALSE(app.panels.kill_tracker.open);
  std::size_t requests = 0;
  for (const net::ClientCommand& c : sent(services.sessions[0]))
    requests += std::holds_alternative<net::cmd::SetFightModes>(c) ? 1 : 0;
  // The fight modes are sent once even when no layout or hotkeys were found.
  EXPECT_EQ(requests, 1u);
}

TEST_F(EventDrain, TheStartUpKeywordsOpenTheirWindowsAfterTheEntryHasEmptiedTheHints) {
  at_character_screen();
  run({intent::SelectCharacter{0}});
  ::setenv("PELMORA_AUTOOPEN", "guild hintwindow", 1);
  services.sessions[0].events.send(net::ev::EnteredWorld{1, {50, 60, 7}});
  drain();
  ::unsetenv("PELMORA_AUTOOPEN");
  ASSERT_TRUE(is_game_screen(app.screen));
  // The "hintwindow" keyword brings two unread hints. Were the hints emptied after the keywords
  // had been handled, the count would be 0.
  EXPECT_EQ(core::unread_hint_count(app.extra_windows.hints.hints), 2u);
  EXPECT_TRUE(app.extra_windows.hints.window_open);
  EXPECT_TRUE(app.guild.open);
  std::size_t guild_requests = 0;
  for (const net::ClientCommand& c : sent(services.sessions[0]))
    guild_requests += std::holds_alternative<net::cmd::GuildRequest>(c) ? 1 : 0;
  EXPECT_EQ(guild_requests, 1u);
}

}  // namespace
}  // namespace kavra::app
