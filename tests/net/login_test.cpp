/*
 * Runs the login client against a scripted fake server on the loopback address and checks the
 * request bytes, the parsed reply and the error texts. The request and wire tests go through a
 * real connection: the fake records what it receives and answers with a fixed action. The record
 * tests leave out the network and hand frames sealed by the fake's cipher to parse_login_reply.
 * The worker tests call the thread functions and then read the outcome from the NetClient's event
 * queue and the captured log. Tests that inspect a recorded request first wait for it to arrive.
 */
#include "net/login.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "core/log.hpp"
#include "tests/support/fake_crypto.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/test_rsa.hpp"

namespace kavra::net {
namespace {

using namespace std::chrono_literals;
using test::FakeLoginServer;
using test::LoginAction;
using test::LoginReplyBuilder;
using test::LoginRequestSeen;

// The time-outs keep LoginServer's defaults; a test that wants a quicker failure changes them on
// the returned copy.
LoginServer server_at(const FakeLoginServer& fake) {
  LoginServer s;
  s.host = "127.0.0.1";
  s.port = fake.port();
  s.rsa_modulus = test::test_rsa_modulus();
  return s;
}

// The reply is captured by value because the handler runs after this function has returned. Each
// request to the fake gets the same answer.
FakeLoginServer replying(LoginReplyBuilder reply) {
  return FakeLoginServer([reply](const LoginRequestSeen&) { return LoginAction::reply(reply); });
}

// ---- Request --------------------------------------------------------------------------------

TEST(LoginRequest, IsA147ByteLogInWithTheCredentialsInsideTheRsaBlock) {
  auto fake = replying(LoginReplyBuilder().characters({}));
  // Both credentials carry outer blanks, so one exchange shows that the e-mail is trimmed and the
  // password is sent as typed.
  auto reply = fetch_character_list(server_at(fake), "  ana@example.org \t", " secret ");
  ASSERT_TRUE(reply.has_value()) << reply.error().display();
  ASSERT_TRUE(fake.wait_for_requests(1));
  const LoginRequestSeen seen = fake.requests()[0];

  ASSERT_EQ(seen.raw.size(), 147u);
  // The message opens with its own length, low byte first: 0x0091 is 145, which is 147 less the
  // two length bytes. These 19 bytes travel in clear and leave 128 for the encrypted block.
  const test::ByteVec head(seen.raw.begin(), seen.raw.begin() + 19);
  EXPECT_EQ(head, (test::ByteVec{0x91, 0x00, 0x01, 0x43, 0x52, 0x04, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(seen.block_well_formed);
  EXPECT_EQ(seen.email, "ana@example.org") << "the e-mail is trimmed";
  EXPECT_EQ(seen.password, " secret ") << "the password is not";
  EXPECT_NE(seen.key, test::FakeKey{}) << "a fresh session key";
}

TEST(LoginRequest, CreationCarriesMarkerNameAndSexInClear) {
  auto fake = replying(LoginReplyBuilder().characters({{"Bo", "Aurora"}}));
  // The reply lists "Bo" and not the requested "Bo Dan", and the call still succeeds: success does
  // not depend on finding the new name in the list.
  auto reply = create_character(server_at(fake), "7", "pw", NewCharacter{"Bo Dan", 1});
  ASSERT_TRUE(reply.has_value()) << reply.error().display();
  ASSERT_TRUE(fake.wait_for_requests(1));
  const LoginRequestSeen seen = fake.requests()[0];
  EXPECT_EQ(seen.marker, "DR");
  EXPECT_EQ(seen.name, "Bo Dan");
  EXPECT_EQ(seen.sex, 1);
  // The last 6 is the length of "Bo Dan", so the size grows with the name. The length field again
  // leaves out its own two bytes: 148 + 6 = 154.
  EXPECT_EQ(seen.raw.size(), 2u + 148 + 6);
  EXPECT_EQ(seen.raw[0] | seen.raw[1] << 8, 148 + 6);
  EXPECT_TRUE(seen.block_well_formed);
  EXPECT_EQ(seen.email, "7");
}

// The same server and credentials are used twice, so a difference between the two requests' keys
// can come only from a new key for the second exchange.
TEST(LoginRequest, EachExchangeDrawsItsOwnKey) {
  auto fake = replying(LoginReplyBuilder().characters({}));
  ASSERT_TRUE(fetch_character_list(server_at(fake), "1", "p").has_value());
  ASSERT_TRUE(fetch_character_list(server_at(fake), "1", "p").has_value());
  ASSERT_TRUE(fake.wait_for_requests(2));
  EXPECT_NE(fake.requests()[0].key, fake.requests()[1].key);
}

TEST(LoginEmail, AccountNumbersAndAddressesAreAccepted) {
  struct Case {
    const char* email;
    bool accepted;
  };
  // A text passes if it contains an @ or is a whole number that fits 32 unsigned bits. 4294967295
  // is the largest such number and 4294967296 is one too many. A leading plus needs digits after
  // it, a minus is refused, and trailing letters spoil the number.
  const Case cases[] = {
      {"12345", true}, {"4294967295", true}, {"+5", true}, {"a@b", true},   {"@", true},   {"4294967296", false},
      {"abc", false},  {"+", false},         {"", false},  {" \t ", false}, {"-5", false}, {"12a", false},
  };
  for (const auto& c : cases) {
    auto result = validate_login_email(c.email);
    EXPECT_EQ(result.has_value(), c.accepted) << c.email;
    if (!result) {
      EXPECT_EQ(result.error().kind, LoginErrorKind::Input);
      EXPECT_EQ(result.error().display(), "Enter the e-mail of your account");
    }
  }
}

TEST(LoginEmail, CredentialsMustFitTheBlockAndAreRefusedBeforeConnecting) {
  auto fake = replying(LoginReplyBuilder().characters({}));
  // The limit is on both credentials together. With a 100-byte e-mail, a password of 7 bytes still
  // fits (107 in all) and one of 8 does not.
  const std::string email = std::string(98, 'a') + "@b";
  ASSERT_EQ(email.size(), 100u);

  EXPECT_TRUE(fetch_character_list(server_at(fake), email, std::string(7, 'p')).has_value());
  // Waiting here makes sure the first connection has been counted before the refused attempt is
  // compared against that count.
  ASSERT_TRUE(fake.wait_for_requests(1));

  auto refused = fetch_character_list(server_at(fake), email, std::string(8, 'p'));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (LoginError{LoginErrorKind::Input, "E-mail or password too long"}));
  EXPECT_EQ(refused.error().display(), "E-mail or password too long");
  EXPECT_EQ(fake.connections(), 1u) << "no connection for the refused attempt";
}

TEST(LoginEmail, InvalidEmailDoesNotConnect) {
  auto fake = replying(LoginReplyBuilder().characters({}));
  auto result = fetch_character_list(server_at(fake), "abc", "pw");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().display(), "Enter the e-mail of your account");
  // A count of zero shows that the e-mail is checked before a socket is opened.
  EXPECT_EQ(fake.connections(), 0u);
}

// ---- Reply over the wire --------------------------------------------------------------------

TEST(LoginReply, CarriesMotdAccountIdAndCharactersInOrder) {
  // Only Bo gets details, so the same reply covers a character with them and one without.
  auto fake =
      replying(LoginReplyBuilder()
                   .motd("1\nWelcome")
                   .account_id(4242)
                   .characters({{"Ana", "Aurora", {10, 0, 0, 2}, 7172}, {"Bo", "Borealis", {127, 0, 0, 1}, 7173}}, 30)
                   .details({{"Bo", 55, "Knight", 131, 1, 2, 3, 4}}));
  auto reply = fetch_character_list(server_at(fake), "1", "pw");
  ASSERT_TRUE(reply.has_value()) << reply.error().display();
  EXPECT_EQ(reply->motd, "1\nWelcome");
  EXPECT_EQ(reply->account_id, 4242u);
  EXPECT_EQ(reply->premium_days, 30);
  ASSERT_EQ(reply->characters.size(), 2u);
  EXPECT_EQ(reply->characters[0].name, "Ana");
  EXPECT_EQ(reply->characters[0].world, "Aurora");
  EXPECT_EQ(reply->characters[0].address_text(), "10.0.0.2");
  EXPECT_EQ(reply->characters[0].port, 7172);
  EXPECT_FALSE(reply->characters[0].details.has_value());
  ASSERT_TRUE(reply->characters[1].details.has_value());
  // The order differs from the builder's: 131 follows the vocation there, while CharacterDetails
  // keeps it last and puts the level after the vocation.
  EXPECT_EQ(*reply->characters[1].details, (CharacterDetails{"Knight", 55, 1, 2, 3, 4, 131}));
}

// One scripted server behaviour and the exact text the user is shown for it; the first member
// labels the case in a failed assertion.
struct FailureCase {
  const char* what;
  LoginAction action;
  std::string shown;
};

TEST(LoginReply, FailuresShowTheirTexts) {
  // A text sent by the server is shown as it came, while protocol and connection faults get a
  // prefix that names their kind. The raw bytes 00 00 are a frame that announces a length of zero,
  // and zero is refused even though it divides by 8.
  const std::vector<FailureCase> cases = {
      {"server error", LoginAction::reply(LoginReplyBuilder().error("Account is banned.")), "Account is banned."},
      {"unknown opcode", LoginAction::reply(test::ByteVec{0x05}), "Protocol error: unexpected opcode 0x05"},
      {"outer length 0", LoginAction::raw({0x00, 0x00}),
       "Protocol error: encrypted message length isn't a non-zero multiple of 8"},
      {"closed without reply", LoginAction::close(),
       "Connection failed: server closed the connection (failed to fill whole buffer)"},
  };
  for (const auto& c : cases) {
    // Capturing by reference works because the fake is destroyed at the end of each pass, before
    // its case goes away.
    FakeLoginServer fake([&](const LoginRequestSeen&) { return c.action; });
    auto reply = fetch_character_list(server_at(fake), "1", "pw");
    ASSERT_FALSE(reply.has_value()) << c.what;
    EXPECT_EQ(reply.error().display(), c.shown) << c.what;
  }
}

TEST(LoginReply, AServerThatNeverAnswersEndsAtTheReadTimeOut) {
  // The defaults are pinned here because the test itself shortens the read time-out to 300 ms and
  // would not notice a change to them.
  EXPECT_EQ(LoginServer{}.read_timeout, 8s);
  EXPECT_EQ(LoginServer{}.connect_timeout, 10s);
  FakeLoginServer fake([](const LoginRequestSeen&) { return LoginAction::silent(); });
  LoginServer server = server_at(fake);
  server.read_timeout = 300ms;
  auto reply = fetch_character_list(server, "1", "pw");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, LoginErrorKind::Io);
  // Silence and a closed connection share the same prefix. What tells them apart is the reason in
  // the brackets, which is searched for "timed out" instead of being compared whole.
  EXPECT_TRUE(reply.error().display().starts_with("Connection failed: server closed the connection ("))
      << reply.error().display();
  EXPECT_NE(reply.error().message.find("timed out"), std::string::npos) << reply.error().message;
}

TEST(LoginReply, RefusedConnectionIsAnIoError) {
  // The fake is created just to obtain a port number. It is destroyed at the end of the inner
  // block, so nothing listens on that port when the client connects.
  std::uint16_t port = 0;
  {
    FakeLoginServer gone([](const LoginRequestSeen&) { return LoginAction::close(); });
    port = gone.port();
  }
  LoginServer server;
  server.host = "127.0.0.1";
  server.port = port;
  server.rsa_modulus = test::test_rsa_modulus();
  auto reply = fetch_character_list(server, "1", "pw");
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().kind, LoginErrorKind::Io);
  EXPECT_EQ(reply.error().display(), "Connection failed: Connection refused");
}

// ---- Reply records (parsed from frames built by the fake's own cipher) ----------------------

std::expected<LoginReply, LoginError> parse(const test::ByteVec& payload) {
  // Both key types receive the same bytes, counting up from 3, so that the client's cipher can
  // open what the fake's cipher sealed. The two are separate implementations, which makes each of
  // these tests a check of the cipher as well.
  SessionKey key;
  std::iota(key.bytes.begin(), key.bytes.end(), std::uint8_t{3});
  test::FakeKey fake_key{};
  std::copy(key.bytes.begin(), key.bytes.end(), fake_key.begin());
  test::ByteVec frame = test::fake_seal(fake_key, payload);
  // parse_login_reply expects the frame without its two-byte outer length, hence the subspan.
  return parse_login_reply(std::span(frame).subspan(2), key);
}

TEST(LoginRecords, DetailsOnlyReachCharactersListedEarlier) {
  // The order of the records is the point. Druid arrives before the list, Sorcerer after it. The
  // result has Sorcerer on the first Ana and nothing on the second, and "Nobody" adds no
  // character.
  auto reply = parse(LoginReplyBuilder()
                         .details({{"Ana", 9, "Druid"}})
                         .characters({{"Ana", "W"}, {"Ana", "W2"}})
                         .details({{"Ana", 10, "Sorcerer"}, {"Nobody", 1, "x"}})
                         .payload());
  ASSERT_TRUE(reply.has_value());
  ASSERT_EQ(reply->characters.size(), 2u);
  ASSERT_TRUE(reply->characters[0].details.has_value());
  EXPECT_EQ(reply->characters[0].details->vocation, "Sorcerer");
  EXPECT_FALSE(reply->characters[1].details.has_value()) << "details for a name listed twice go to the first";
}

TEST(LoginRecords, ShortAccountIdIsAbsentAndItsBytesAreReadAsRecords) {
  // 0x28 needs four bytes and only three follow, so no id is taken and the reader stays just
  // behind the opcode. The remaining 14 00 00 then reads as a message of the day with length 0,
  // which is why motd is an empty text and not absent.
  auto reply = parse({0x28, 0x14, 0x00, 0x00});
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->account_id, std::nullopt);
  EXPECT_EQ(reply->motd, "");
}

TEST(LoginRecords, Edges) {
  struct Case {
    const char* what;
    test::ByteVec payload;
    std::optional<LoginError> error;
  };
  // Missing data is treated in two ways. An error without text and a list without a count are
  // taken as empty, but an entry or a details record that has begun must be complete. The address
  // case has two of its four bytes, the world case promises 9 bytes and has none. The last case
  // reads an empty message of the day first, so the unknown opcode is met in second place.
  const std::vector<Case> cases = {
      {"error without text", {0x0A}, LoginError{LoginErrorKind::Server, ""}},
      {"error with text", {0x0A, 0x02, 0x00, 'n', 'o'}, LoginError{LoginErrorKind::Server, "no"}},
      {"list without count", {0x64}, std::nullopt},
      {"empty payload", {}, std::nullopt},
      {"entry cut in its address",
       {0x64, 0x01, 0x01, 0x00, 'A', 0x00, 0x00, 127, 0},
       LoginError{LoginErrorKind::Protocol, "truncated character entry"}},
      {"entry with an unreadable world",
       {0x64, 0x01, 0x01, 0x00, 'A', 0x09, 0x00},
       LoginError{LoginErrorKind::Protocol, "truncated character entry"}},
      {"details cut short",
       {0x29, 0x01, 0x01, 0x00, 'A', 0x01},
       LoginError{LoginErrorKind::Protocol, "truncated character details"}},
      {"unknown opcode", {0x14, 0x00, 0x00, 0xFF}, LoginError{LoginErrorKind::Protocol, "unexpected opcode 0xFF"}},
  };
  for (const auto& c : cases) {
    auto reply = parse(c.payload);
    // A case without an error must be accepted and leave the defaults: no characters and zero
    // premium days.
    if (c.error) {
      ASSERT_FALSE(reply.has_value()) << c.what;
      EXPECT_EQ(reply.error(), *c.error) << c.what;
    } else {
      ASSERT_TRUE(reply.has_value()) << c.what;
      EXPECT_TRUE(reply->characters.empty()) << c.what;
      EXPECT_EQ(reply->premium_days, 0) << c.what;
    }
  }
}

TEST(LoginRecords, LaterMotdReplacesEarlierAndAnUnreadableOneClearsIt) {
  auto replaced = parse(LoginReplyBuilder().motd("a").motd("b").payload());
  // A text that runs past the end leaves the reader after its length field: the rest are records.
  auto overrun = parse({0x14, 0x05, 0x00, 'a'});
  // The text claims 5 bytes but one is left, so that 'a', which is 0x61, is taken as the next
  // opcode.
  ASSERT_FALSE(overrun.has_value());
  EXPECT_EQ(overrun.error().message, "unexpected opcode 0x61");
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->motd, "b");
  // The second 0x14 has no length field at all. It still counts as a message of the day and wipes
  // the "a" read before it, leaving no value.
  auto cleared = parse({0x14, 0x01, 0x00, 'a', 0x14});
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(cleared->motd, std::nullopt);
}

TEST(LoginRecords, FrameErrorsAreProtocolErrors) {
  // Twelve is not zero but is 8 + 4, so it covers the other half of the length rule that the empty
  // frame covers above.
  Bytes twelve(12, 0);
  auto reply = parse_login_reply(twelve, SessionKey{});
  ASSERT_FALSE(reply.has_value());
  EXPECT_EQ(reply.error().display(), "Protocol error: encrypted message length isn't a non-zero multiple of 8");
}

// ---- Workers --------------------------------------------------------------------------------

LoginRequest request_for(NetClient& client, EventSource source, const FakeLoginServer& fake) {
  // Each call begins a new attempt on the client, so building a request already makes an earlier
  // one outdated, even before a worker runs.
  return LoginRequest{client.begin_login_attempt(source), server_at(fake), "1", "pw"};
}

TEST(LoginWorkers, LogInSendsAccountIdThenCharacterList) {
  log::CaptureLog capture;
  auto fake = replying(LoginReplyBuilder().motd("hello").account_id(9).characters({{"Ana", "W"}}, 3));
  NetClient client;
  // The worker function is called on the test's own thread, so its events are all queued when it
  // returns and need no waiting.
  login_thread(request_for(client, EventSource::LogIn, fake));
  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 2u);
  // The account id has to come ahead of the list, so the test checks by position in the queue.
  EXPECT_EQ(*events[0].get_if<ev::AccountId>(), ev::AccountId{9});
  ASSERT_TRUE(events[1].is<ev::CharacterList>());
  EXPECT_EQ(events[1].get_if<ev::CharacterList>()->characters.size(), 1u);
  EXPECT_TRUE(client.is_current(events[1]));
  EXPECT_TRUE(capture.contains("login server MOTD: hello"));
  EXPECT_TRUE(capture.contains("login succeeded: 1 character(s), 3 premium day(s)"));
  EXPECT_FALSE(capture.contains("pw")) << "the password never reaches the log";
}

TEST(LoginWorkers, FailedLogInSendsDisconnectedAndWarns) {
  log::CaptureLog capture;
  FakeLoginServer fake([](const LoginRequestSeen&) { return LoginAction::close(); });
  NetClient client;
  login_thread(request_for(client, EventSource::LogIn, fake));
  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(*events[0].get_if<ev::Disconnected>(),
            ev::Disconnected{"Connection failed: server closed the connection (failed to fill whole buffer)"});
  EXPECT_TRUE(capture.contains("login failed: Connection failed: server closed the connection"));
}

TEST(LoginWorkers, RefreshSendsTheListOrNothing) {
  // A refresh drops the account id, unlike a log-in, and a failed refresh shows up in the log
  // without any event. Polling empties the queue, so the second check sees nothing left from the
  // first worker.
  NetClient client;
  auto good = replying(LoginReplyBuilder().account_id(1).characters({{"Ana", "W"}}));
  refresh_characters_thread(request_for(client, EventSource::RefreshList, good));
  auto events = client.poll_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].is<ev::CharacterListRefreshed>());

  log::CaptureLog capture;
  auto bad = replying(LoginReplyBuilder().error("nope"));
  refresh_characters_thread(request_for(client, EventSource::RefreshList, bad));
  EXPECT_TRUE(client.poll_events().empty());
  EXPECT_TRUE(capture.contains("character list refresh failed: nope"));
}

TEST(LoginWorkers, CreationReportsSuccessOrFailure) {
  NetClient client;
  auto good = replying(LoginReplyBuilder().characters({{"Ana", "W"}, {"New", "W"}}));
  // Both workers finish before the single poll, so the events stand in the order of the calls:
  // success first, then failure.
  create_character_thread({request_for(client, EventSource::CreateCharacter, good), {"New", 0}});
  auto bad = replying(LoginReplyBuilder().error("Name taken"));
  create_character_thread({request_for(client, EventSource::CreateCharacter, bad), {"New", 0}});
  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 2u);
  ASSERT_TRUE(events[0].is<ev::CharacterCreated>());
  EXPECT_EQ(events[0].get_if<ev::CharacterCreated>()->characters.size(), 2u);
  EXPECT_EQ(*events[1].get_if<ev::CharacterCreationFailed>(), ev::CharacterCreationFailed{"Name taken"});
}

TEST(LoginWorkers, ResultOfASupersededAttemptIsRecognisable) {
  auto fake = replying(LoginReplyBuilder().characters({{"Ana", "W"}}));
  NetClient client;
  // Both attempts are begun before either thread starts, so the first is outdated for its whole
  // run. Its result is still delivered, and it is up to the receiver to ask is_current.
  LoginRequest first = request_for(client, EventSource::LogIn, fake);
  LoginRequest second = request_for(client, EventSource::LogIn, fake);
  std::thread a([r = std::move(first)]() mutable { login_thread(std::move(r)); });
  std::thread b([r = std::move(second)]() mutable { login_thread(std::move(r)); });
  a.join();
  b.join();
  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 2u);
  int current = 0;
  for (const auto& e : events) {
    EXPECT_TRUE(e.is<ev::CharacterList>());
    current += client.is_current(e) ? 1 : 0;
    // The threads may finish in either order. The events are therefore told apart by attempt
    // number, not by their place in the queue.
    EXPECT_EQ(client.is_current(e), e.attempt == 2u);
  }
  EXPECT_EQ(current, 1);
}

}  // namespace
}  // namespace kavra::net
