// The game session against the fake game server: the login message, the first message, the receive
// loop with its keep-alive and latency probe, and the one Disconnected every session ends with.

#include "net/session.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/log.hpp"
#include "net/events.hpp"
#include "tests/support/event_names.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/test_rsa.hpp"

namespace kavra::net {
namespace {

using namespace std::chrono_literals;
using test::FakeGameServer;
using test::WireBuilder;

// A steady clock that tests can move forward.
struct TestClock {
  // The session thread reads this offset while the test thread adds to it, hence the atomic. It is
  // shared so that a clock already handed out stays valid without the TestClock.
  std::shared_ptr<std::atomic<std::int64_t>> offset_ms = std::make_shared<std::atomic<std::int64_t>>(0);
  // Real time keeps running underneath the offset, so a test can count on at least the time it
  // advanced, not on exactly that much.
  SessionClock clock() const {
    return [o = offset_ms] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(o->load()); };
  }
  // This only changes what the next clock reading returns; it wakes nobody, so tests then wait for
  // the effect to reach the server or the event channel.
  void advance(std::chrono::milliseconds by) const { *offset_ms += by.count(); }
};

// Runs one session on its own thread against 127.0.0.1:port and collects its events.
struct SessionRun {
  // The only sender of the session's command channel. Destroying or replacing it tells the session
  // that nobody commands it any more.
  core::Sender<ClientCommand> commands;
  core::Receiver<NetEvent> events;
  std::thread thread;

  // Makes both channels, keeps the command sender and the event receiver, and moves the opposite
  // ends into the session thread. With the default empty clock the session keeps the one
  // SessionStart comes with.
  static std::unique_ptr<SessionRun> start(std::uint16_t port, std::string account, std::string character,
                                           std::string password, SessionClock clock = {}) {
    auto [cmd_tx, cmd_rx] = core::make_channel<ClientCommand>();
    auto [ev_tx, ev_rx] = core::make_channel<NetEvent>();
    // The declared destructor suppresses implicit moves and std::thread can't be copied, so the
    // run lives behind a pointer: the thread can be filled in afterwards and the whole still
    // returned.
    auto run = std::unique_ptr<SessionRun>(new SessionRun{std::move(cmd_tx), std::move(ev_rx), {}});
    SessionStart start{.host = "127.0.0.1",
                       .port = port,
                       .account = std::move(account),
                       .password = std::move(password),
                       .character = std::move(character),
                       .inputs = {},
                       .rsa_modulus = std::string(test::test_rsa_modulus()),
                       .client_closing = {}};
    if (clock) start.clock = std::move(clock);
    // The lambda must be mutable because it moves its captures on into the session. The 7 is the
    // generation that LoginBurstEntersTheWorldThenSendsTheCreaturesOnce expects on its event.
    run->thread = std::thread([start = std::move(start), rx = std::move(cmd_rx), tx = std::move(ev_tx)]() mutable {
      run_game_session(std::move(start), std::move(rx), EventSink(std::move(tx), EventSource::Session, 7));
    });
    return run;
  }

  // A test that stops early (a failed assertion) still ends the session: with its command sender
  // gone the session winds down, so the thread can be joined and the failure is reported.
  ~SessionRun() {
    // After finish() the thread is already joined, and joining it again would throw.
    if (!thread.joinable()) return;
    { auto gone = std::move(commands); }
    // The sender must be gone before this join. Members are destroyed only after the destructor's
    // body, so without the inner scope the session would still have a live sender while this
    // waits. Skipping the join would end the process, since destroying a joinable std::thread
    // calls std::terminate.
    thread.join();
  }

  // Any failed receive becomes nullopt, so callers see either an event or none, without the cause.
  std::optional<NetEvent> next(std::chrono::milliseconds timeout = 10s) {
    auto e = events.recv_timeout(timeout);
    if (!e) return std::nullopt;
    return std::move(*e);
  }
  // The next event of kind T; the events before it are passed over.
  template <class T>
  std::optional<T> next_of(std::chrono::milliseconds timeout = 10s) {
    // The timeout applies to each receive, not to the whole search: with 10 s, unrelated events
    // arriving every 9 s would keep this loop going. Events passed over are consumed, and a later
    // finish() won't return them.
    while (auto e = next(timeout)) {
      if (auto* p = std::get_if<T>(&e->payload)) return std::move(*p);
    }
    return std::nullopt;
  }
  // Consumes everything up to and including EnteredWorld, so later calls see only what followed
  // it.
  bool entered() { return next_of<ev::EnteredWorld>().has_value(); }
  // Sends a logout request and waits until the server has read it. The session services its
  // commands and then its keep-alive in one turn of its read loop, so once a second marker has
  // arrived every keep-alive or probe due before the first one would have arrived too (the
  // connection keeps the order).
  bool marker_reached(FakeGameServer& server) {
    // The count is taken before sending. Taken afterwards it could already include this request,
    // and the wait would be for one that never comes. From zero requests, the first call waits for
    // 1 and the second for 2.
    const std::size_t before = server.requests().size();
    return commands.try_send(cmd::Logout{}).has_value() && server.wait_for_requests(before + 1);
  }
  // Waits for the session's end; returns every event it sent.
  std::vector<NetEvent> finish() {
    // Joining first means that no event can be added while the channel is drained. There is no
    // timeout, so the caller must already have caused the session to end, and may call this only
    // once.
    thread.join();
    // Holds only the events that next() and next_of() have not taken already.
    std::vector<NetEvent> all;
    while (auto e = events.try_recv()) all.push_back(std::move(*e));
    return all;
  }
};

// Null for an empty optional as well as for another kind of event. The pointer refers into the
// optional, so it holds only until that is reassigned or destroyed.
template <class T>
const T* as(const std::optional<NetEvent>& e) {
  return e ? std::get_if<T>(&e->payload) : nullptr;
}

// Collects all reasons rather than the first, so comparing with a one-element vector checks the
// text and also that there was exactly one Disconnected.
std::vector<std::string> disconnect_reasons(const std::vector<NetEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (auto* d = std::get_if<ev::Disconnected>(&e.payload)) out.push_back(d->reason);
  return out;
}

TEST(GameLogin, MessageIs135BytesAndCarriesKeyAccountNameAndPassword) {
  const auto key = *SessionKey::generate();
  auto message = build_game_login(123, "Knight", "secret", key, test::test_rsa_modulus());
  ASSERT_TRUE(message.has_value()) << message.error();
  ASSERT_EQ(message->size(), 135u);
  // The first two bytes are a little-endian length that leaves itself out: 0x0085 is 133, which is
  // 135 - 2. After these seven bytes 128 remain.
  EXPECT_EQ(Bytes(message->begin(), message->begin() + 7), (Bytes{0x85, 0x00, 0x0A, 0x02, 0x00, 0x04, 0x03}));
  auto seen = test::read_game_login(*message);
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(seen->block_well_formed);
  EXPECT_EQ(seen->account, 123u);
  EXPECT_EQ(seen->character, "Knight");
  EXPECT_EQ(seen->password, "secret");
  EXPECT_TRUE(std::equal(key.bytes.begin(), key.bytes.end(), seen->key.begin()));
}

TEST(GameLogin, NameAndPasswordMayTogetherHold102Bytes) {
  const auto key = *SessionKey::generate();
  struct Case {
    std::size_t name, password;
    bool ok;
  };
  // Only the sum counts: 60 + 42 and 0 + 102 both make 102 and fit, while 61 + 42 and 60 + 43 make
  // 103 and fail, whichever field has the extra byte.
  for (auto c : {Case{60, 42, true}, Case{61, 42, false}, Case{60, 43, false}, Case{0, 102, true}}) {
    auto message =
        build_game_login(1, std::string(c.name, 'n'), std::string(c.password, 'p'), key, test::test_rsa_modulus());
    EXPECT_EQ(message.has_value(), c.ok) << c.name << " + " << c.password;
    if (!c.ok) {
      EXPECT_EQ(message.error(), kLoginTooLong);
    } else {
      // The size stays at 135 even with both texts at their limit, so it doesn't depend on their
      // lengths.
      EXPECT_EQ(message->size(), 135u);
    }
  }
}

TEST(GameLogin, AccountTextMustBeA32BitDecimalNumber) {
  EXPECT_EQ(parse_account(" 123 "), 123u);
  EXPECT_EQ(parse_account("+5"), 5u);
  EXPECT_EQ(parse_account("4294967295"), 4294967295u);
  // 4294967296 is one above the largest 32-bit value and must be refused, not wrapped to 0. Spaces
  // are accepted around the number but not inside it, and a plus sign needs digits after it.
  for (std::string_view bad : {"4294967296", "-5", "12a", "", " ", "+", "1 2"}) {
    EXPECT_EQ(parse_account(bad), std::nullopt) << bad;
  }
}

TEST(GameSessionStart, RefusedLoginsEndBeforeConnecting) {
  FakeGameServer server;
  struct Case {
    std::string account, name, password, reason;
  };
  // The first three fail on the account text. The last has a valid account, but its 61 + 42 = 103
  // bytes are one too many.
  for (const auto& c : {Case{"12a", "Knight", "pw", std::string(kAccountNotNumeric)},
                        Case{"", "Knight", "pw", std::string(kAccountNotNumeric)},
                        Case{"-5", "Knight", "pw", std::string(kAccountNotNumeric)},
                        Case{"1", std::string(61, 'n'), std::string(42, 'p'), std::string(kLoginTooLong)}}) {
    auto run = SessionRun::start(server.port(), c.account, c.name, c.password);
    EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{c.reason}) << c.account;
  }
  // Checked after every session has ended, so a connection made by any of them would have been
  // counted.
  EXPECT_EQ(server.connections(), 0u);
}

TEST(GameSessionStart, AWorldThatRefusesTheConnectionEndsWithTheSystemsText) {
  std::uint16_t port = 0;
  {
    // This server exists only to obtain a port number. It is destroyed before the session starts,
    // so the connection attempt finds no listener there.
    FakeGameServer gone;
    port = gone.port();
  }
  auto run = SessionRun::start(port, "1", "Knight", "pw");
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{"Connection refused"});
}

TEST(GameSessionStart, LoginBurstEntersTheWorldThenSendsTheCreaturesOnce) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), " 123 ", "Knight", "secret");
  ASSERT_TRUE(server.wait_for_login());
  auto seen = server.login();
  EXPECT_EQ(seen->account, 123u);
  EXPECT_EQ(seen->character, "Knight");
  EXPECT_EQ(seen->password, "secret");
  std::optional<NetEvent> entered;
  // The optional starts empty, so the loop reads at least once. The assertion inside ends the test
  // when no event comes, which keeps the loop from spinning.
  while (!entered || !as<ev::EnteredWorld>(entered)) {
    entered = run->next();
    ASSERT_TRUE(entered.has_value());
  }
  EXPECT_EQ(*as<ev::EnteredWorld>(entered), (ev::EnteredWorld{0x10000000, core::Position{100, 100, 7}}));
  EXPECT_EQ(entered->generation, 7u);
  server.close_connection();

  std::vector<std::string> after;
  const ev::CreaturesUpdated* creatures = nullptr;
  // The events must stay in a named vector, because the creatures pointer set in the loop refers
  // into it and is used afterwards.
  auto rest = run->finish();
  for (const auto& e : rest) {
    after.emplace_back(test::event_name(e.payload));
    if (!creatures) creatures = e.get_if<ev::CreaturesUpdated>();
  }
  // The exact list rules out a second CreaturesUpdated as well as anything after Disconnected.
  EXPECT_EQ(after, (std::vector<std::string>{"CreaturesUpdated", "Disconnected"}));
  ASSERT_NE(creatures, nullptr);
  const auto rat = std::find_if(creatures->creatures.begin(), creatures->creatures.end(),
                                [](const CreatureInfo& c) { return c.id == 0x40000001; });
  ASSERT_NE(rat, creatures->creatures.end());
  EXPECT_EQ(rat->name, "Rat");
  EXPECT_EQ(rat->position, (core::Position{102, 101, 7}));
}

TEST(GameSessionStart, FirstMessageDecidesLoginOutcome) {
  struct Case {
    test::ByteVec burst;
    std::string reason;
  };
  // The same opcode 0x14 opens both bursts. Without a text after it the reason falls back to
  // kLoginRejected; with one, the server's text becomes the reason.
  for (const auto& c : {Case{{0x14}, std::string(kLoginRejected)},
                        Case{WireBuilder().u8(0x14).str("Too many players online."), "Too many players online."}}) {
    FakeGameServer::Options options;
    options.burst = c.burst;
    FakeGameServer server(options);
    auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
    auto events = run->finish();
    ASSERT_EQ(events.size(), 1u) << c.reason;  // no EnteredWorld
    EXPECT_EQ(disconnect_reasons(events), std::vector<std::string>{c.reason});
  }
}

TEST(GameSessionStart, OtherFirstOpcodeEntersAtOriginAndDispatchesTheRest) {
  // The server opens with a keep-alive request and describes the map afterwards; its map does not
  // show the player, whose id the client never learnt.
  FakeGameServer::Options options;
  options.map = test::FakeMap{};
  // Puts an item on the square east of the start, the one the walk below goes to.
  options.map.put({101, 100, 7}, test::FakeItem{.id = 1987});
  // 0x1E comes where the session looks for its login answer, so it enters with id 0 at the origin.
  // The 0x64 map description behind it is still dispatched and supplies the real position through
  // MapChanged.
  options.burst = WireBuilder().u8(0x1E).u8(0x64).pos(100, 100, 7).raw(options.map.describe_full({100, 100, 7})).take();
  FakeGameServer server(options);
  log::CaptureLog log;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");

  // Uses next(), not next_of(), so EnteredWorld has to be the very first event.
  auto entered = run->next();
  ASSERT_NE(as<ev::EnteredWorld>(entered), nullptr);
  EXPECT_EQ(*as<ev::EnteredWorld>(entered), (ev::EnteredWorld{0, core::Position{0, 0, 0}}));
  EXPECT_TRUE(log.contains("unexpected first opcode 0x1E"));
  auto described = run->next_of<ev::MapChanged>();
  ASSERT_TRUE(described.has_value());
  EXPECT_EQ(described->position, (core::Position{100, 100, 7}));

  // Walking must work even though the session's own id is 0 and no creature on the map stands for
  // the player: the position goes from x 100 to 101.
  ASSERT_TRUE(run->commands.try_send(cmd::Walk{core::Direction::East}).has_value());
  auto moved = run->next_of<ev::MapChanged>();
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->position, (core::Position{101, 100, 7}));
  server.close_connection();
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{std::string(kServerClosed)});
}

TEST(GameSessionStart, MissingMapDescriptionFallsBackToOrigin) {
  FakeGameServer::Options options;
  // The id 42 is followed by 0x65 where the map description's 0x64 is looked for. The id is kept
  // and only the position falls back to the origin.
  options.burst = WireBuilder().u8(0x0A).u32(42).u8(0).u8(0).u8(0).u8(0x65);
  FakeGameServer server(options);
  log::CaptureLog log;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  auto entered = run->next();
  ASSERT_NE(as<ev::EnteredWorld>(entered), nullptr);
  EXPECT_EQ(*as<ev::EnteredWorld>(entered), (ev::EnteredWorld{42, core::Position{0, 0, 0}}));
  EXPECT_TRUE(log.contains("couldn't find the map-description opcode right after the self-info one"));
  server.close_connection();
  run->finish();
}

TEST(GameSessionStart, ABurstWhoseMapIsOffTheMapIsRefusedAndEntersAtTheFallback) {
  // Floor 0xCF, then what would be read as a text message were the rest of the burst dispatched.
  FakeGameServer::Options options;
  // 0xCF is floor 207, far above the highest floor, 15. The id 42 was read before the refusal and
  // is therefore kept.
  options.burst =
      WireBuilder().u8(0x0A).u32(42).u8(0).u8(0).u8(0).u8(0x64).pos(30327, 21595, 0xCF).u8(0xB4).u8(0x13).str("x");
  FakeGameServer server(options);
  log::CaptureLog log;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  auto entered = run->next();
  ASSERT_NE(as<ev::EnteredWorld>(entered), nullptr);
  EXPECT_EQ(*as<ev::EnteredWorld>(entered), (ev::EnteredWorld{42, core::Position{0, 0, 0}}));
  EXPECT_TRUE(
      log.contains("refused the login burst's map description: position (30327, 21595) on floor 207 is off "
                   "the map (floors 0 to 15); using a fallback position and dropping the rest of this message"));
  server.close_connection();
  // The bytes behind the refused position must not surface as a TextMessage. The session also has
  // to live on until the server closes.
  for (const NetEvent& e : run->finish()) EXPECT_EQ(e.get_if<ev::TextMessage>(), nullptr);
}

TEST(GameSessionLoop, SilentServerGetsAKeepAliveEvery10SecondsAndNoProbe) {
  FakeGameServer server;
  TestClock clock;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw", clock.clock());
  ASSERT_TRUE(run->entered());
  ASSERT_TRUE(run->marker_reached(server));
  ASSERT_TRUE(run->marker_reached(server));
  // The two 0x14 entries are the logout markers. The second proves that the session has been
  // through its keep-alive step without sending anything.
  EXPECT_EQ(server.client_messages(), (std::vector<test::ByteVec>{{0x14}, {0x14}}));  // no keep-alive yet
  clock.advance(10s);
  // Message counts run from the start of the session: two markers plus the first keep-alive make
  // 3. Waiting here before advancing again makes each 10 s step show its own keep-alive.
  ASSERT_TRUE(server.wait_for_messages(3));
  clock.advance(10s);
  ASSERT_TRUE(server.wait_for_messages(4));
  // No 0x1D appears anywhere, because the server sent nothing after its burst and a probe needs a
  // received message.
  EXPECT_EQ(server.client_messages(), (std::vector<test::ByteVec>{{0x14}, {0x14}, {0x1E}, {0x1E}}));
  server.close_connection();
  run->finish();
}

TEST(GameSessionLoop, ServerKeepAliveIsAnsweredAndProbeFollowsReceivedMessages) {
  FakeGameServer server;
  TestClock clock;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw", clock.clock());
  ASSERT_TRUE(run->entered());
  server.send({0x1E});
  // The 2 s limit tells the answer apart from the timed keep-alive, which would be due only after
  // 10 s.
  ASSERT_TRUE(server.wait_for_messages(1, 2s));
  EXPECT_EQ(server.client_messages()[0], test::ByteVec{0x1E});

  // Two seconds on, the next received message is followed by one probe; its answer is a latency.
  clock.advance(2s);
  ASSERT_TRUE(run->marker_reached(server));
  ASSERT_TRUE(run->marker_reached(server));
  // Probes go out only after received messages.
  EXPECT_EQ(server.client_messages(), (std::vector<test::ByteVec>{{0x1E}, {0x14}, {0x14}}));
  // With two seconds gone, any received message sets off the probe. It is the fourth message,
  // after the 0x1E answer and two markers.
  server.send({0xFF});
  ASSERT_TRUE(server.wait_for_messages(4));
  EXPECT_EQ(server.client_messages()[3], test::ByteVec{0x1D});
  server.send({0xFF});  // within 2 s of the last probe: none
  // Moves the clock between the probe and its answer, so the latency is at least 250 ms; real time
  // adds to it, hence the lower bound below. A quarter of a second is still too little for a
  // second probe.
  clock.advance(250ms);
  server.send({0x1D});
  auto latency = run->next_of<ev::Latency>();
  ASSERT_TRUE(latency.has_value());
  EXPECT_GE(latency->milliseconds, 250u);
  ASSERT_TRUE(run->marker_reached(server));
  EXPECT_EQ(server.client_messages(), (std::vector<test::ByteVec>{{0x1E}, {0x14}, {0x14}, {0x1D}, {0x14}}));
  server.close_connection();
  run->finish();
}

TEST(GameSessionLoop, QueuedCommandsGoOutWhileWaiting) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  // The server stays silent after its burst, so the command has to go out without any received
  // message to prompt it.
  ASSERT_TRUE(run->commands.try_send(cmd::Logout{}).has_value());
  ASSERT_TRUE(server.wait_for_requests(1));
  EXPECT_EQ(server.requests()[0], test::ByteVec{0x14});
  server.close_connection();
  run->finish();
}

TEST(GameSessionLoop, WalkAnswerMovesTheOwnCreatureThroughItsStrip) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  // Starts capturing only after the login, so that the check below sees just the warnings caused
  // by the walk.
  log::CaptureLog log(log::Level::Warn);
  ASSERT_TRUE(run->commands.try_send(cmd::Walk{core::Direction::East}).has_value());
  auto moved = run->next_of<ev::MapChanged>();
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(moved->position, (core::Position{101, 100, 7}));
  ASSERT_TRUE(run->next_of<ev::CreaturesUpdated>().has_value());
  EXPECT_TRUE(log.records().empty());  // the strip was read whole: no revert, no unknown opcode
  server.close_connection();
  run->finish();
}

TEST(GameSessionLoop, UndecipherableFrameIsDroppedAndSessionGoesOn) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  log::CaptureLog log;
  // 0x0C 0x00 announces 12 bytes, which is not a multiple of the 8-byte cipher block. All 12 must
  // still be consumed, or the next frame would be read from the wrong place; the answer to 0x1E
  // shows that it wasn't.
  server.send_raw({0x0C, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  server.send({0x1E});
  ASSERT_TRUE(server.wait_for_messages(1, 2s));
  EXPECT_TRUE(log.contains("12 bytes"));
  server.close_connection();
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{std::string(kServerClosed)});
}

TEST(GameSessionEnd, ServerCloseGivesExactlyOneDisconnected) {
  FakeGameServer server;
  log::CaptureLog log;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  server.close_connection();
  auto events = run->finish();
  // Spells the text out instead of using kServerClosed, so a change of the constant's wording
  // fails here.
  EXPECT_EQ(disconnect_reasons(events), std::vector<std::string>{"server closed the connection"});
  EXPECT_TRUE(log.contains("game session ended: server closed the connection"));
}

TEST(GameSessionEnd, ServerDisconnectMessageEndsWithItsText) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  // The test doesn't close the connection: the 0x14 message alone ends the session, and no second
  // Disconnected may follow.
  server.send(WireBuilder().u8(0x14).str("You have been kicked."));
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{"You have been kicked."});
}

TEST(GameSessionEnd, ReplacedSessionEndsItself) {
  FakeGameServer server;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw");
  ASSERT_TRUE(run->entered());
  // The assignment destroys the old sender. The new one belongs to an unrelated channel, so the
  // session finds its own command channel without a sender while the server is still connected.
  run->commands = core::make_channel<ClientCommand>().first;  // the only sender goes away
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{std::string(kSessionReplaced)});
}

TEST(GameSessionEnd, AClosingClientEndsItsSessionAsClientClosing) {
  FakeGameServer server;
  log::CaptureLog log;
  auto client = std::make_unique<NetClient>();
  SessionChannels channels = client->start_session();
  SessionStart start{.host = "127.0.0.1",
                     .port = server.port(),
                     .account = "1",
                     .password = "pw",
                     .character = "Knight",
                     .inputs = {},
                     .rsa_modulus = std::string(test::test_rsa_modulus()),
                     .client_closing = {}};
  // Has to be set before the thread starts, because the thread moves from start.
  start.client_closing = channels.client_closing;
  // Captures by reference, so start and channels must outlive the thread and stay untouched here
  // until the join.
  std::thread thread([&start, &channels]() mutable {
    run_game_session(std::move(start), std::move(channels.commands), std::move(channels.events));
  });
  bool entered = false;
  // Polls for at most 1000 x 10 ms, about 10 s. A failure is only remembered, not asserted,
  // because returning before the join would destroy a joinable thread.
  for (int i = 0; i < 1000 && !entered; ++i) {
    for (const NetEvent& e : client->poll_events()) entered = entered || e.get_if<ev::EnteredWorld>() != nullptr;
    if (!entered) std::this_thread::sleep_for(10ms);
  }
  client.reset();
  thread.join();
  EXPECT_TRUE(entered);
  // The log is consulted because the client that would have received the Disconnected event no
  // longer exists.
  EXPECT_TRUE(log.contains("game session ended: client closing"));
  EXPECT_FALSE(log.contains("replaced"));
}

TEST(GameSessionEnd, SilentServerEndsLoginAfterTheFirstMessageTimeOut) {
  FakeGameServer::Options options;
  options.send_burst = false;
  FakeGameServer server(options);
  TestClock clock;
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw", clock.clock());
  ASSERT_TRUE(server.wait_for_login());
  // The two steps add up to the 30 s limit: at 10 s a keep-alive is due but the login still waits,
  // and after 20 s more it gives up.
  clock.advance(10s);
  ASSERT_TRUE(server.wait_for_messages(1));  // keep-alives go out while waiting
  clock.advance(20s);
  EXPECT_EQ(disconnect_reasons(run->finish()), std::vector<std::string>{std::string(kNoFirstReply)});
}

TEST(GameSessionEnd, FirstReplyTimeOutHoldsWhileBytesKeepArriving) {
  // A server that sends a byte now and then never lets a read time out. Here every reading of the
  // clock after the connection stands is already past the limit, and the server answers at once:
  // the login still ends, without entering the world.
  FakeGameServer server;
  auto readings = std::make_shared<std::atomic<int>>(0);
  // Only the first reading is true; from the second on the clock runs 31 s ahead, one second past
  // the limit. The counter is shared, so copies of the clock continue the same count.
  SessionClock late = [readings] {
    const auto now = std::chrono::steady_clock::now();
    return ++*readings == 1 ? now : now + 31s;
  };
  auto run = SessionRun::start(server.port(), "1", "Knight", "pw", late);
  // The first event of all must be Disconnected, which rules out an EnteredWorld before it even
  // though the server's burst arrived.
  const auto first = run->next();
  ASSERT_NE(as<ev::Disconnected>(first), nullptr) << (first ? test::event_name(first->payload) : "no event");
  EXPECT_EQ(as<ev::Disconnected>(first)->reason, kNoFirstReply);
  EXPECT_TRUE(server.wait_for_login()) << "the login message went out before the wait began";
}

}  // namespace
}  // namespace kavra::net
