// A hostile game server against the running program. The first run sends every server message the
// client reads cut at every length, then each with random bytes after its opcode and with its counts
// at their largest, then a disconnection cut short: the program keeps drawing frames throughout,
// logs each cut window-family message once, and the session ends on the login screen with the
// server's disconnection. The second run's server stops in the middle of the first frame: the
// session ends in the network layer's time-out for the first reply.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "login_on_display.hpp"
#include "tests/support/fake_crypto.hpp"
#include "tests/support/family_messages.hpp"
#include "tests/support/server_messages.hpp"

namespace kavra::e2e {
namespace {

constexpr std::uint32_t k_seed = 6011;

// An opcode the client does not know, with a word after it: its warning marks how far the program
// has read the messages sent before it.
test::ByteVec marker(std::string_view word) {
  test::ByteVec payload{0x03};
  payload.insert(payload.end(), word.begin(), word.end());
  return payload;
}

std::string truncation_warning(std::uint8_t opcode) {
  char text[64];
  std::snprintf(text, sizeof text, "truncated Pelmora opcode 0x%02X; dropping the rest", opcode);
  return text;
}

bool sanitizers_quiet(const std::string& err) {
  return err.find("ERROR: AddressSanitizer") == std::string::npos && err.find("runtime error:") == std::string::npos;
}

class HostileServerRun : public GameSessionRun {};

TEST_F(HostileServerRun, broken_messages_are_logged_once_each_and_the_cut_disconnection_ends_on_the_login_screen) {
  start_servers();
  const std::vector<test::ServerMessage> messages = test::every_server_message();
  std::vector<test::ScriptedMessage> cuts;
  // The warnings the cuts must give: one per cut window-family or depot message.
  std::map<std::uint8_t, std::size_t> warnings_due;
  for (const test::ServerMessage& message : messages) {
    if (message.opcode == 0x14) continue;
    for (test::ScriptedMessage& cut : test::truncations(message)) cuts.push_back(std::move(cut));
  }
  for (const test::FamilyMessage& family : test::family_messages()) warnings_due[family.opcode] += family.body.size();
  for (const test::ServerMessage& message : messages) {
    if (message.opcode == 0xF0) warnings_due[0xF0] += message.body.size();
  }
  const std::vector<test::ScriptedMessage> scrambled = test::scrambled(messages, k_seed);

  std::map<std::uint8_t, std::size_t> warnings_seen;
  std::size_t drops_after_cuts = 0;
  bool cuts_read = false;
  bool scrambled_read = false;
  bool ended_early = false;
  bool alive_at_end = false;
  const std::string err = run_session(session_options("info"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    if (!next_dump()) return;

    test::send_script(*game_, cuts);
    game_->send(marker("cuts"));
    cuts_read = wait_for_text(err_path(), "nearby bytes (from 0): 03 63 75 74 73", 120s);
    if (!cuts_read) return;
    for (const auto& [opcode, due] : warnings_due) {
      warnings_seen[opcode] = occurrences(err_path(), truncation_warning(opcode));
    }
    drops_after_cuts = occurrences(err_path(), "dropping the rest of this message") +
                       occurrences(err_path(), "abandoning rest of this message");
    if (!next_dump()) return;

    // A random byte may read as the disconnection: then the session ends here already.
    test::send_script(*game_, scrambled);
    game_->send(marker("more"));
    const auto give_up = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < give_up) {
      const std::string all = read_all(err_path());
      scrambled_read = all.find("nearby bytes (from 0): 03 6D 6F 72 65") != std::string::npos;
      ended_early = all.find("game session ended: ") != std::string::npos;
      if (scrambled_read || ended_early) break;
      std::this_thread::sleep_for(50ms);
    }
    if (!scrambled_read && !ended_early) return;
    if (!ended_early) game_->send({0x14});
    if (!wait_for_text(err_path(), "left the game for the login screen: ", 60s)) return;
    // Still drawing: the login form shows (its e-mail field keeps F10, so no dump is asked for).
    alive_at_end = login_form_on_display(display_->name(), 60s).has_value();
  });

  ASSERT_TRUE(cuts_read) << "the marker after the cut messages was not read\n" << err.substr(0, 20000);
  for (const auto& [opcode, due] : warnings_due) {
    EXPECT_EQ(warnings_seen[opcode], due) << truncation_warning(opcode);
  }
  // No cut message was dropped twice (a reader that keeps what it read may leave bytes that then
  // read as an unknown opcode: one drop); the marker is dropped as unknown.
  EXPECT_LE(drops_after_cuts, cuts.size() + 1);
  std::size_t family_drops = 0;
  for (const auto& [opcode, due] : warnings_due) family_drops += due;
  EXPECT_GE(drops_after_cuts, family_drops + 1);
  EXPECT_TRUE(scrambled_read || ended_early) << "the program stopped reading\n" << err.substr(err.size() - 20000);
  EXPECT_TRUE(alive_at_end) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  EXPECT_TRUE(sanitizers_quiet(err)) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);

  // The session ended once and the login screen followed; unless a random byte read as one first,
  // by the cut disconnection.
  EXPECT_EQ(occurrences(err_path(), "game session ended: "), 1u);
  const std::size_t ended =
      err.find(ended_early ? "game session ended: " : "game session ended: Disconnected by server");
  ASSERT_NE(ended, std::string::npos) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  EXPECT_NE(err.find("left the game for the login screen: ", ended), std::string::npos);
}

TEST_F(HostileServerRun, a_server_that_stops_in_the_middle_of_its_first_frame_meets_the_first_reply_time_out) {
  test::FakeGameServer::Options world = demo_world();
  world.send_burst = false;
  start_servers(std::move(world));
  bool stalled = false;
  bool timed_out = false;
  bool alive_after = false;
  const std::string err = run_session(session_options("info"), [&] {
    if (!game_->wait_for_login(std::chrono::seconds(60))) return;
    const test::ByteVec frame = test::fake_seal(game_->login()->key, game_->default_burst());
    // The length header and half of what it announces.
    game_->send_raw(test::ByteVec(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(frame.size() / 2)));
    stalled = true;
    timed_out = wait_for_text(err_path(), "game session ended: no reply from game server within 30 seconds", 90s);
    if (!timed_out) return;
    keyboard_->point_at_centre();
    alive_after = next_dump();
  });
  ASSERT_TRUE(stalled) << err;
  EXPECT_TRUE(timed_out) << err;
  EXPECT_TRUE(alive_after) << err;
  EXPECT_EQ(err.find("entered world: "), std::string::npos) << err;
  EXPECT_TRUE(sanitizers_quiet(err)) << err;
}

}  // namespace
}  // namespace kavra::e2e
