// A hostile game server against the running program. The first run sends every server message the
// client reads cut at every length, then each with random bytes after its opcode and with its counts
// at their largest, then a disconnection cut short: the program keeps drawing frames throughout,
// logs each cut window-family message once, and the session ends on the login screen with the
// server's disconnection. The second run's server stops in the middle of the first frame: the
// session ends in the network layer's time-out for the first reply. A third sends positions off the
// map's floors (each refused once, by name), a crowd of 2,000 creature and speech messages in one
// second (the window still drawing, and a line the player types meanwhile reaches the server whole)
// and random bytes after twenty opcodes. A
// fourth's login server closes at once: its long failure text wraps inside the login panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "login_on_display.hpp"
#include "net/protocol_types.hpp"
#include "screen_shots.hpp"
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

// The opcodes that carry a position, each with its position on floor 0xCF (and, for a move, a good
// position before it), then random bytes: each is refused once, by name.
std::vector<std::pair<std::uint8_t, test::ByteVec>> off_map_messages(std::mt19937& random) {
  auto w = [] { return test::WireBuilder(); };
  const auto noise = [&random](test::WireBuilder b) {
    for (int i = 0; i < 24; ++i) b.u8(static_cast<std::uint8_t>(random()));
    return b.take();
  };
  const std::uint8_t say = net::speak_type_wire_byte(net::SpeakType::Say);
  return {
      {0x64, noise(w().u8(0x64).pos(30327, 21595, 0xCF))},
      {0x69, noise(w().u8(0x69).pos(5, 5, 0xCF))},
      {0x6A, noise(w().u8(0x6A).pos(5, 5, 0xCF))},
      {0x6B, noise(w().u8(0x6B).pos(5, 5, 0xCF))},
      {0x6C, noise(w().u8(0x6C).pos(5, 5, 0xCF))},
      {0x6D, noise(w().u8(0x6D).pos(5, 5, 7).u8(1).pos(5, 6, 0xCF))},
      {0x83, noise(w().u8(0x83).pos(5, 5, 0xCF))},
      {0x84, noise(w().u8(0x84).pos(5, 5, 0xCF))},
      {0x85, noise(w().u8(0x85).pos(5, 5, 7).pos(6, 6, 0xCF))},
      {0xAA, noise(w().u8(0xAA).u32(9).str("Rat").u8(say).pos(6, 5, 0xCF))},
  };
}

// A creature's health and its speech, 1,000 of each: what a crowded town sends in a second.
std::vector<test::ScriptedMessage> crowd(std::uint32_t rat) {
  const std::uint8_t say = net::speak_type_wire_byte(net::SpeakType::Say);
  std::vector<test::ScriptedMessage> script;
  for (int i = 0; i < 1000; ++i) {
    script.push_back({"health", test::WireBuilder().u8(0x8C).u32(rat).u8(static_cast<std::uint8_t>(i % 100)).take()});
    script.push_back({"speech", test::WireBuilder()
                                    .u8(0xAA)
                                    .u32(static_cast<std::uint32_t>(i))
                                    .str("Rat")
                                    .u8(say)
                                    .pos(6, 5, 7)
                                    .str("squeak")
                                    .take()});
  }
  return script;
}

TEST_F(HostileServerRun, positions_off_the_map_are_refused_once_each_and_a_crowd_and_noise_do_not_stop_the_window) {
  test::FakeGameServer::Options world = demo_world();
  constexpr std::uint32_t k_rat = 0x40000001;
  world.map.put({6, 5, 7}, test::FakeCreature{.id = k_rat, .name = "Rat"});
  start_servers(std::move(world));
  std::mt19937 random(k_seed);
  const auto refusals = off_map_messages(random);
  // Twenty opcodes with random bytes after them, after the refusals have been counted.
  std::vector<test::ScriptedMessage> noise;
  for (const std::uint8_t opcode : {0x64, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x70, 0x78, 0x7A,
                                    0x7D, 0x83, 0x84, 0x85, 0x96, 0xA0, 0xAA, 0xAB, 0xB4, 0xD2}) {
    test::ByteVec payload{opcode};
    for (int i = 0; i < 40; ++i) payload.push_back(static_cast<std::uint8_t>(random()));
    noise.push_back({"noise", std::move(payload)});
  }

  bool refusals_read = false;
  std::map<std::uint8_t, std::size_t> refused;
  bool crowd_read = false;
  std::vector<test::ByteVec> says;
  bool drew_after_crowd = false;
  bool noise_read = false;
  bool drew_after_noise = false;
  const std::string err = run_session(session_options("info"), [&] {
    if (!wait_for_text(err_path(), "entered world: ", 60s)) return;
    keyboard_->point_at_centre();
    // The chat line the player types into below is the HUD's.
    if (!ScreenDumps(*keyboard_, root_ / "work" / "frame-dumps").until(hud_settled())) return;

    for (const auto& [opcode, payload] : refusals) game_->send(payload);
    game_->send(marker("refs"));
    refusals_read = wait_for_text(err_path(), "nearby bytes (from 0): 03 72 65 66 73", 60s);
    if (!refusals_read) return;
    for (const auto& [opcode, payload] : refusals) {
      char text[64];
      std::snprintf(text, sizeof text, "refused server message 0x%02X at offset", opcode);
      refused[opcode] = occurrences(err_path(), text);
    }

    // The crowd arrives over one second, in twenty waves, and the player says a line while it comes.
    const std::vector<test::ScriptedMessage> people = crowd(k_rat);
    std::atomic<bool> crowd_coming{false};
    std::thread town([&] {
      for (std::size_t wave = 0; wave < 20; ++wave) {
        const std::size_t size = people.size() / 20;
        test::send_script(*game_, std::span(people).subspan(wave * size, size));
        crowd_coming = true;
        std::this_thread::sleep_for(50ms);
      }
      game_->send(marker("crowd"));
    });
    while (!crowd_coming) std::this_thread::sleep_for(5ms);
    keyboard_->tap("Return", 40ms);
    for (const char* letter : {"h", "e", "l", "l", "o"}) keyboard_->tap(letter, 40ms);
    keyboard_->tap("Return", 40ms);
    town.join();
    crowd_read = wait_for_text(err_path(), "nearby bytes (from 0): 03 63 72 6F 77 64", 120s);
    if (!crowd_read) return;
    const auto said = [&] {
      says.clear();
      for (const test::ByteVec& request : game_->requests()) {
        if (!request.empty() && request[0] == 0x96) says.push_back(request);
      }
      return !says.empty();
    };
    const auto said_give_up = std::chrono::steady_clock::now() + 30s;
    while (!said() && std::chrono::steady_clock::now() < said_give_up) std::this_thread::sleep_for(20ms);
    drew_after_crowd = next_dump();
    said();

    test::send_script(*game_, noise);
    game_->send(marker("noise"));
    // Random bytes may read as a disconnection: the session may end here, the program goes on.
    const auto noise_give_up = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < noise_give_up) {
      const std::string all = read_all(err_path());
      noise_read = all.find("nearby bytes (from 0): 03 6E 6F 69 73 65") != std::string::npos ||
                   all.find("game session ended: ") != std::string::npos;
      if (noise_read) break;
      std::this_thread::sleep_for(50ms);
    }
    if (!noise_read) return;
    drew_after_noise = next_dump();
  });

  ASSERT_TRUE(refusals_read) << err.substr(0, 20000);
  for (const auto& [opcode, payload] : refusals) EXPECT_EQ(refused[opcode], 1u) << std::hex << int(opcode);
  EXPECT_NE(err.find("refused server message 0x64 at offset 1/30: position (30327, 21595) on floor 207 is off the map "
                     "(floors 0 to 15); dropping the rest of this message"),
            std::string::npos);
  // The refused moves moved nobody: the server's real creature still stands where it was.
  EXPECT_EQ(err.find("no tracked creature to move"), std::string::npos);

  ASSERT_TRUE(crowd_read) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  // The line typed while the crowd came reached the server whole, once.
  const test::ByteVec hello =
      test::WireBuilder().u8(0x96).u8(net::speak_type_wire_byte(net::SpeakType::Say)).str("hello").take();
  EXPECT_EQ(says, std::vector<test::ByteVec>{hello}) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  EXPECT_TRUE(drew_after_crowd);
  EXPECT_TRUE(noise_read) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  EXPECT_TRUE(drew_after_noise);
  EXPECT_TRUE(sanitizers_quiet(err)) << err.substr(err.size() > 20000 ? err.size() - 20000 : 0);
  // The program was closed while its session ran: never a replaced session.
  EXPECT_EQ(err.find("session replaced by a newer one"), std::string::npos);
}

// The login form's status line in its error colour.
bool error_ink(const Rgb& c) { return near(c, {232, 110, 90}, 40); }

TEST_F(HostileServerRun, the_longest_connection_failure_wraps_inside_the_login_panel) {
  // A login server that closes once the test has seen the form connecting: "Connection failed: server
  // closed the connection (failed to fill whole buffer)", the longest text the network layer makes of
  // a failed login.
  std::atomic<bool> release{false};
  login_.emplace(
      [&release](const test::LoginRequestSeen&) {
        const auto give_up = std::chrono::steady_clock::now() + 120s;
        while (!release.load() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
        return test::LoginAction::close();
      },
      std::chrono::minutes(10));
  std::optional<Shot> before;
  std::optional<Shot> after;
  const std::string err = run_session(session_options("info"), [&] {
    const DisplayCapture screen(display_->name());
    const auto wait_for = [&](auto&& wanted) -> std::optional<Shot> {
      const auto give_up = std::chrono::steady_clock::now() + 60s;
      while (screen.ready() && std::chrono::steady_clock::now() < give_up) {
        std::optional<Shot> shot = screen.centre(1280, 720);
        if (shot && login_panel_shown(*shot) && wanted(*shot)) return shot;
        std::this_thread::sleep_for(50ms);
      }
      return std::nullopt;
    };
    // The form while it connects, with the art around the panel as it is without an error.
    before = wait_for([](const Shot&) { return true; });
    release = true;
    if (!before || !wait_for_text(err_path(), "server closed the connection (failed to fill whole buffer)", 60s)) {
      return;
    }
    after = wait_for([&](const Shot& shot) {
      for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
          if (error_ink(shot.at(x, y)) && !error_ink(before->at(x, y))) return true;
        }
      }
      return false;
    });
  });
  release = true;
  ASSERT_TRUE(before && after) << err;
  // Where the error's ink is now and was not before.
  int left = after->width, right = -1, top = after->height, bottom = -1;
  for (int y = 0; y < after->height; ++y) {
    for (int x = 0; x < after->width; ++x) {
      if (!error_ink(after->at(x, y)) || error_ink(before->at(x, y))) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  const ui::Vec2f centre = app::login_panel_centre(1280.0f, 720.0f);
  EXPECT_GE(left, static_cast<int>(centre.x - 376.0f / 2.0f)) << "the error starts left of the panel";
  EXPECT_LE(right, static_cast<int>(centre.x + 376.0f / 2.0f)) << "the error runs past the panel's right edge";
  // Wrapped: more than one line of the panel's text (a line is about 15 pixels).
  EXPECT_GT(bottom - top, 20) << top << ".." << bottom;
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
