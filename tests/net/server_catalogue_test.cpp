// The fake game server's catalogue of server messages against the client's dispatcher: each body is
// read whole, and none of the broken forms of the hostile script ends the session or crashes it.

#include <algorithm>
#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "net/dispatch.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/family_messages.hpp"
#include "tests/support/server_messages.hpp"

namespace kavra::net {
namespace {

using namespace std::chrono_literals;
using namespace fixture;

// Each test gets its own model, link and time, but every message within a test shares them, so a
// message acts on whatever the earlier ones left behind. The constructor gives tracked_position
// and the own creature the same tile, so the model starts consistent.
class ServerCatalogue : public ::testing::Test, public SessionFixture {
 public:
  ServerCatalogue() {
    model.own_id = 0x10000000;
    model.tracked_position = {5, 5, 7};
    model.put_own_creature_first({5, 5, 7});
  }

  LinkState link;
  // A fixed instant instead of the real clock: no time passes between messages, and each run sees
  // the same value.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
};

TEST_F(ServerCatalogue, every_body_is_read_to_its_last_byte_and_only_the_disconnection_ends_the_session) {
  std::set<std::uint8_t> opcodes;
  for (const test::ServerMessage& message : test::every_server_message()) {
    SCOPED_TRACE(message.name);
    opcodes.insert(message.opcode);
    const test::ByteVec payload = message.payload();
    MessageReader reader(payload);
    // The payload begins with the opcode, which dispatch_message takes as an argument; without the
    // skip it would be read again as the first body byte.
    reader.skip(1);
    const DispatchResult result = dispatch_message(message.opcode, reader, model, link, now);
    EXPECT_FALSE(reader.has_remaining()) << "stopped at " << reader.pos() << " of " << payload.size();
    if (message.opcode == 0x14) {
      EXPECT_EQ(result, DispatchResult::end("The world is going down."));
    } else {
      EXPECT_EQ(result, DispatchResult::go_on());
    }
  }
  // Every opcode of the dispatcher's table and of the window families.
  for (const int opcode :
       {0x14, 0x1D, 0x1E, 0x64, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0xBF, 0xB5, 0x82, 0x83, 0x84, 0x85, 0x86,
        0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x78, 0x79, 0x7A, 0x7C, 0x7D,
        0x7E, 0x7F, 0xF0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0x96, 0x97,
        0xA0, 0xA1, 0xA2, 0xA3, 0xA7, 0xA8, 0xC8, 0xD2, 0xD3, 0xD4, 0xDE, 0xDF, 0xE0, 0xDB, 0xE1, 0xE2,
        0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2}) {
    // The list is written by hand, so a newly supported opcode needs an entry here besides its
    // catalogue message.
    EXPECT_TRUE(opcodes.contains(static_cast<std::uint8_t>(opcode))) << std::hex << opcode;
  }
}

TEST_F(ServerCatalogue, a_window_family_body_cut_anywhere_drops_the_rest_of_its_message) {
  for (const test::FamilyMessage& family : test::family_messages()) {
    const test::ServerMessage message{family.name, family.opcode, family.body, {}};
    for (const test::ScriptedMessage& cut : test::truncations(message)) {
      SCOPED_TRACE(cut.label);
      MessageReader reader(cut.payload);
      reader.skip(1);
      // Abandoning is neither going on nor ending: the session lives, and the next cut runs on the
      // same model.
      EXPECT_EQ(dispatch_message(message.opcode, reader, model, link, now), DispatchResult::abandon());
    }
  }
}

TEST_F(ServerCatalogue, no_broken_message_of_the_hostile_script_ends_the_session) {
  const std::vector<test::ServerMessage> messages = test::every_server_message();
  const std::vector<test::ScriptedMessage> script = test::hostile_script(messages, 6011);
  ASSERT_GT(script.size(), messages.size() * 3);
  for (const test::ScriptedMessage& message : script) {
    SCOPED_TRACE(message.label);
    // dispatch_rest takes the opcode from the reader itself, so nothing is skipped below. With
    // 0x14 ruled out as the first byte, a later one is the only accepted cause of an end.
    ASSERT_NE(message.payload.front(), 0x14);
    MessageReader reader(message.payload);
    const std::optional<std::string> end = dispatch_rest(reader, model, link, now);
    // A random byte after an opcode may itself read as 0x14; only those may end the session.
    if (end) {
      EXPECT_NE(std::find(message.payload.begin(), message.payload.end(), 0x14), message.payload.end());
    }
    // Empties the event channel after each message so that events do not pile up over the script;
    // their content is not checked.
    events();
  }
}

}  // namespace
}  // namespace kavra::net
