// The fake game server, driven by hand with the client's wire layer: the login message, the burst,
// walk answers, scripted messages and the record of client frames.

#include <gtest/gtest.h>

#include "net/rsa.hpp"
#include "net/wire.hpp"
#include "platform/socket.hpp"
#include "tests/support/fake_crypto.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/test_rsa.hpp"

namespace kavra::net {
namespace {

using namespace std::chrono_literals;
using test::FakeGameServer;
using test::FakeMap;
using test::FakePos;
using test::WireBuilder;

// A minimal game client: sends the login message, reads and sends frames.
struct HandClient {
  platform::TcpStream stream;
  SessionKey key;

  // Connects, makes a fresh session key and sends the login without waiting for an answer. The key
  // travels inside the RSA block, which is how the server can decipher the frames that follow.
  static HandClient connect(const FakeGameServer& server, std::string_view name, std::string_view password) {
    auto stream = platform::TcpStream::connect_any("127.0.0.1", server.port(), 5s);
    EXPECT_TRUE(stream.has_value());
    HandClient c{std::move(*stream), *SessionKey::generate()};
    WireBuilder plain;
    plain.u8(0).raw(c.key.bytes).u8(0).u32(123).str(name).str(password);
    // Starts as zeros, so the space after the password is defined. The plain bytes must fit in the
    // block, as the copy goes by their length.
    RsaBlock block{};
    std::copy(plain.bytes().begin(), plain.bytes().end(), block.begin());
    auto sealed = rsa_encrypt_block(block, test::test_rsa_modulus());
    WireBuilder login;
    // The length 133 leaves out its own two bytes: 1 for the opcode, 2 + 2 for the two numbers and
    // 128 for the sealed block.
    login.u16(133).u8(0x0A).u16(2).u16(772).raw(*sealed);
    EXPECT_TRUE(c.stream.write_all(login.bytes()).has_value());
    return c;
  }

  // Reads one frame and returns its deciphered payload. A timeout, a closed connection and a frame
  // that does not decipher all give empty Bytes, so comparing with an expected message fails
  // instead of hanging.
  Bytes read_message() {
    std::array<std::uint8_t, 2> len{};
    if (!stream.read_exact(len, 5s)) return {};
    // The length has its low byte first and counts only the body, so 04 00 announces four more
    // bytes.
    Bytes body(len[0] | len[1] << 8);
    if (!stream.read_exact(body, 5s)) return {};
    auto payload = decrypt_frame(key, body);
    if (!payload) return {};
    return Bytes(payload->begin(), payload->end());
  }

  // ASSERT returns from the enclosing function without a value, so it works here but not in the
  // two functions above.
  void send(const Bytes& payload) { ASSERT_TRUE(stream.write_all(*write_frame(key, payload)).has_value()); }
};

TEST(FakeMap, VisitOrderFollowsTheFloors) {
  // From floor 7 the view covers eight floors of 18 by 14 positions, which is 2016.
  EXPECT_EQ(FakeMap::area_positions(0, 0, 7, 18, 14).size(), 2016u);
  // Floor 8 sees two floors either way, 6 to 10. Each floor is shifted by its distance from the
  // viewer, so 10, 20 becomes 12, 22 on floor 6 and 8, 18 on floor 10.
  const auto deep = FakeMap::area_positions(10, 20, 8, 1, 1);
  ASSERT_EQ(deep.size(), 5u);
  EXPECT_EQ(deep.front(), (FakePos{12, 22, 6}));
  EXPECT_EQ(deep.back(), (FakePos{8, 18, 10}));
  // The range ends at floor 15, leaving 13, 14 and 15.
  EXPECT_EQ(FakeMap::area_positions(0, 0, 15, 1, 1).size(), 3u);
}

TEST(FakeMap, EmptyAreasAreSkippedInRunsOfAtMost255) {
  FakeMap map;
  // 144 positions of a one-row strip on floor 7: one empty tile that skips the other 143.
  EXPECT_EQ(map.describe_area(0, 0, 7, 18, 1), (Bytes{143, 0xFF}));
  // 2016 positions: eight runs of 256 would be 2048, so 7 full runs and one of 224.
  const Bytes full = map.describe_area(0, 0, 7, 18, 14);
  // Eight runs of two bytes each. A run's first byte is one less than the positions it covers, so
  // 255 stands for 256 and the last run holds 2016 - 1792 - 1 = 223.
  ASSERT_EQ(full.size(), 16u);
  EXPECT_EQ(full[0], 255);
  EXPECT_EQ(full[14], 2016 - 7 * 256 - 1);
}

TEST(FakeMap, ThingsAreWrittenInTheirWireForms) {
  WireBuilder out;
  FakeMap::write_thing(out, test::FakeItem{0x0102, 5, 0xC5});
  EXPECT_EQ(out.bytes(), (Bytes{0x02, 0x01, 0x05, 0xC5}));
  WireBuilder creature;
  FakeMap::write_thing(creature, test::FakeCreature{.id = 7, .name = "A", .looktype = 0, .item_look = 9});
  EXPECT_EQ(creature.bytes(),
            (Bytes{0x61, 0x00, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 'A', 100, 2, 0, 0, 9, 0, 0, 0, 220, 0, 0, 0, 0}));
}

TEST(FakeGameServer, ReadsTheLoginSendsTheBurstAndAnswersWalks) {
  FakeGameServer server;
  HandClient client = HandClient::connect(server, "Ana", "secret");
  // The login must have arrived before it can be looked at.
  ASSERT_TRUE(server.wait_for_login());
  const auto login = server.login();
  ASSERT_TRUE(login.has_value());
  EXPECT_TRUE(login->block_well_formed);
  EXPECT_EQ(login->raw.size(), 135u);
  EXPECT_EQ(login->account, 123u);
  EXPECT_EQ(login->character, "Ana");
  EXPECT_EQ(login->password, "secret");
  EXPECT_EQ(login->key, client.key.bytes);

  // The burst is the first frame in the stream and has to be read before the walk answer can be.
  const Bytes burst = client.read_message();
  EXPECT_EQ(burst, server.default_burst());
  ASSERT_GE(burst.size(), 14u);
  EXPECT_EQ((Bytes(burst.begin(), burst.begin() + 14)),
            (Bytes{0x0A, 0x00, 0x00, 0x00, 0x10, 0x32, 0x00, 0x00, 0x64, 100, 0, 100, 0, 7}));

  client.send({0x66});  // walk east
  const Bytes answer = client.read_message();
  EXPECT_EQ(answer, server.walk_answer({100, 100, 7}, {101, 100, 7}));
  EXPECT_EQ((Bytes(answer.begin(), answer.begin() + 12)), (Bytes{0x6D, 100, 0, 100, 0, 7, 1, 101, 0, 100, 0, 7}));
  // The move takes 12 bytes: opcode, five for the old position, one for the stack and five for the
  // new position. Index 12 is therefore the next part.
  EXPECT_EQ(answer[12], 0x66) << "the east strip follows";
  EXPECT_EQ(server.player_position(), (FakePos{101, 100, 7}));

  // Each step gets its own answer, so two reads are needed, and y goes from 100 to 98.
  client.send({0x64, 0x02, 0x03, 0x03});  // auto-walk two steps north
  EXPECT_EQ(client.read_message()[0], 0x6D);
  EXPECT_EQ(client.read_message()[0], 0x6D);
  EXPECT_EQ(server.player_position(), (FakePos{101, 98, 7}));

  client.send({0x1E});
  // The last message is not followed by a read, so the test waits until the server has recorded
  // all three.
  ASSERT_TRUE(server.wait_for_messages(3));
  EXPECT_EQ(server.client_messages(), (std::vector<Bytes>{{0x66}, {0x64, 0x02, 0x03, 0x03}, {0x1E}}));
  EXPECT_EQ(server.requests().size(), 2u) << "keep-alives are not requests";
}

TEST(FakeGameServer, SendsScriptedMessagesRawBytesAndCloses) {
  FakeGameServer::Options options;
  // Without the burst, the scripted message is the first frame the client reads.
  options.send_burst = false;
  FakeGameServer server(options);
  HandClient client = HandClient::connect(server, "Ana", "pw");
  ASSERT_TRUE(server.wait_for_login());
  server.send(WireBuilder().u8(0xB4).u8(0x13).str("hello"));
  EXPECT_EQ(client.read_message(), (Bytes{0xB4, 0x13, 0x05, 0x00, 'h', 'e', 'l', 'l', 'o'}));

  // Raw bytes bypass the framing, so they are read straight from the stream. They must still
  // arrive before the close is reported.
  server.send_raw({0x00, 0x00});
  server.close_connection();
  std::array<std::uint8_t, 2> len{};
  ASSERT_TRUE(client.stream.read_exact(len, 5s).has_value());
  EXPECT_EQ(len, (std::array<std::uint8_t, 2>{0, 0}));
  auto closed = client.stream.read_exact(len, 5s);
  ASSERT_FALSE(closed.has_value());
  EXPECT_EQ(closed.error().kind, platform::SocketError::Kind::Closed);
}

TEST(FakeGameServer, CountsFramesThatDoNotDecipher) {
  FakeGameServer server;
  HandClient client = HandClient::connect(server, "Ana", "pw");
  ASSERT_TRUE(server.wait_for_login());
  (void)client.read_message();
  // The length is right but the four bytes are no valid frame. The server counts it and keeps
  // reading, so the logout after it is still recorded.
  ASSERT_TRUE(client.stream.write_all(Bytes{0x04, 0x00, 1, 2, 3, 4}).has_value());
  client.send({0x14});
  ASSERT_TRUE(server.wait_for_messages(1));
  EXPECT_EQ(server.bad_frames(), 1u);
  EXPECT_EQ(server.client_messages()[0], (Bytes{0x14}));
}

TEST(FakeCrypto, AgreesWithTheClientCipher) {
  SessionKey key = *SessionKey::generate();
  test::FakeKey fake_key = key.bytes;
  const Bytes payload{1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(test::fake_seal(fake_key, payload), *write_frame(key, payload));
  Bytes frame = *write_frame(key, payload);
  // fake_open takes the body alone, so the two length bytes are cut off first.
  EXPECT_EQ(test::fake_open(fake_key, std::span(frame).subspan(2)), payload);
}

}  // namespace
}  // namespace kavra::net
