/*
 * Runs the session, login, character creation and asset threads, mostly with bodies given by the
 * tests in place of the real work. A network body receives its channels in a start or request
 * value; its events come back through the client's poll_events, which the tests call repeatedly
 * under wait_until. Promises and shared futures hold a thread at a known point, so that the order
 * of steps does not hang on scheduling. What a body records for the test thread is guarded by a
 * mutex.
 */
#include "app/shell/workers.hpp"

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/crash.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/bounded_wait.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;
using core::RecvError;
using net::ClientCommand;
using net::NetEvent;

// The commands of these tests: walks whose direction names them.
ClientCommand named(core::Direction d) { return net::cmd::Walk{d}; }

// Records what a session body receives until its command channel closes.
struct SessionProbe {
  // Guards the three vectors below, which session threads write while the test reads them.
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, core::Direction>> received;  // generation, command
  std::vector<std::uint64_t> closed;                                // generations that saw the end
  std::vector<std::string> characters;

  // The returned body keeps a pointer to this probe, so the probe must outlive every thread that
  // runs it.
  SessionBody body() {
    return [this](SessionStart start) {
      {
        // The lock ends with this block; held through the loop, it would block the test's own
        // checks while the body waits for commands.
        std::lock_guard lock(mutex);
        characters.push_back(start.session.character);
      }
      while (true) {
        // A timeout is neither a command nor Disconnected, so it matches no branch and the loop
        // waits again.
        auto command = start.commands.recv_timeout(5ms);
        if (command) {
          std::lock_guard lock(mutex);
          // std::get throws for any other command, so tests that use this probe may send walks
          // only.
          received.emplace_back(start.generation, std::get<net::cmd::Walk>(*command).direction);
        } else if (command.error() == RecvError::Disconnected) {
          std::lock_guard lock(mutex);
          closed.push_back(start.generation);
          return;
        }
      }
    };
  }
};

using test::wait_until;

TEST(SessionThread, a_second_start_sends_commands_only_to_the_new_session_and_closes_the_old) {
  SessionProbe probe;
  // An optional lets the test destroy the client at a chosen moment while the probe still lives.
  // Declared after the probe, it is also destroyed first if an assertion ends the test early.
  std::optional<NetClient> holder(std::in_place);
  // Refers into the holder and must not be used after the holder is reset.
  NetClient& client = *holder;
  // No session has been started, so there is nobody to take the command and the send reports
  // false.
  EXPECT_FALSE(client.send_command(named(core::Direction::West)));

  spawn_session_thread(client, "10.0.0.1", 7172, "acc", "secret", "First", {}, probe.body());
  ASSERT_TRUE(client.send_command(named(core::Direction::North)));
  // North must be recorded before the second start, so that the first entry belongs to the first
  // session whichever thread runs faster.
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(probe.mutex);
    return probe.received.size() == 1;
  }));

  spawn_session_thread(client, "10.0.0.2", 7173, "acc", "secret", "Second", {}, probe.body());
  ASSERT_TRUE(client.send_command(named(core::Direction::South)));
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(probe.mutex);
    return probe.received.size() == 2 && probe.closed.size() == 1;
  }));

  // Dropping the client closes the second session too; wait so that no thread outlives the probe.
  holder.reset();
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(probe.mutex);
    return probe.closed.size() == 2;
  }));

  std::lock_guard lock(probe.mutex);
  // Generations count from 1 and rise by one with each start.
  EXPECT_EQ(probe.received[0], (std::pair<std::uint64_t, core::Direction>{1, core::Direction::North}));
  EXPECT_EQ(probe.received[1], (std::pair<std::uint64_t, core::Direction>{2, core::Direction::South}));
  EXPECT_EQ(probe.closed, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(probe.characters, (std::vector<std::string>{"First", "Second"}));
}

TEST(SessionThread, events_reach_the_clients_receiver_with_the_session_generation) {
  NetClient client;
  spawn_session_thread(client, "10.0.0.1", 7172, "acc", "secret", "Hero", {},
                       [](SessionStart start) { (void)start.events.send(net::ev::Disconnected{"gone"}); });
  std::optional<NetEvent> event;
  ASSERT_TRUE(wait_until([&] {
    for (auto& e : client.poll_events()) event = std::move(e);
    return event.has_value();
  }));
  EXPECT_EQ(event->payload, net::NetEventPayload(net::ev::Disconnected{"gone"}));
  // The body sent only a payload; the generation was attached on the way to the client.
  EXPECT_EQ(event->generation, 1u);
}

TEST(LoginThreads, events_of_two_quick_requests_arrive_in_the_order_sent) {
  NetClient client;
  // A promise can only be moved. Behind a shared pointer it can be captured by a lambda that stays
  // copyable, and it lives as long as the worker needs it.
  auto first_sent = std::make_shared<std::promise<void>>();
  std::shared_future<void> first_done = first_sent->get_future().share();
  spawn_login_thread(client, "127.0.0.1", 7171, "one", "pw", [first_sent](LoginRequest r) {
    (void)r.events.send(net::ev::Disconnected{r.account});
    // Set after the send, so the second body cannot send before the first event is on its way.
    first_sent->set_value();
  });
  spawn_login_thread(client, "127.0.0.1", 7171, "two", "pw", [first_done](LoginRequest r) {
    first_done.wait();
    (void)r.events.send(net::ev::Disconnected{r.account});
  });
  std::vector<std::string> accounts;
  ASSERT_TRUE(wait_until([&] {
    for (auto& e : client.poll_events()) accounts.push_back(std::get<net::ev::Disconnected>(e.payload).reason);
    return accounts.size() == 2;
  }));
  EXPECT_EQ(accounts, (std::vector<std::string>{"one", "two"}));
}

TEST(LoginThreads, create_character_worker_gets_name_and_sex) {
  NetClient client;
  spawn_create_character_thread(client, "h", 1, "acc", "pw", "New Name", 1, [](CreateCharacterRequest r) {
    (void)r.login.events.send(net::ev::CharacterCreationFailed{
        r.character.name + "/" + std::to_string(r.character.sex) + "@" + r.login.server.host});
  });
  std::optional<NetEvent> event;
  ASSERT_TRUE(wait_until([&] {
    for (auto& e : client.poll_events()) event = std::move(e);
    return event.has_value();
  }));
  // The reason string carries the name, the sex and the host back, so one comparison shows that
  // all three reached the worker.
  EXPECT_EQ(std::get<net::ev::CharacterCreationFailed>(event->payload).reason, "New Name/1@h");
  EXPECT_EQ(event->source, net::EventSource::CreateCharacter);
}

// Without data files the asset thread falls back to the demo assets and the demo map.
class AssetThreadWithoutData : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before a test starts its thread, so the loader sees no override from the machine's own
    // environment, and a temporary folder as the data folder.
    env.unset("KAVRA_ASSETS_DIR").unset("KAVRA_CLIENT_VERSION").set("PELMORA_DATA_DIR", data.path().string());
  }
  testing::ScopedEnv env;
  testing::TempDir data;
};

TEST_F(AssetThreadWithoutData, returns_both_results_and_logs_the_counts_at_info) {
  // Capturing begins before the thread starts; otherwise an early line could be missed.
  log::CaptureLog capture;
  AssetThread thread = AssetThread::start();
  std::optional<LoadedAssets> loaded = thread.join();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(capture.contains("loaded assets: 4 sprites, 3 items, 1 outfits"));
  EXPECT_EQ(loaded->assets.sprites.sprite_count(), 4u);
  EXPECT_FALSE(loaded->map.tiles.empty());
}

TEST_F(AssetThreadWithoutData, with_warnings_only_it_still_returns_and_logs_no_count_line) {
  log::CaptureLog capture(log::Level::Warn);
  AssetThread thread = AssetThread::start();
  EXPECT_TRUE(thread.join().has_value());
  // An empty capture passes too: the test requires no warning, only that nothing of another level
  // was recorded.
  for (const auto& record : capture.records()) {
    EXPECT_EQ(record.level, log::Level::Warn) << record.message;
    EXPECT_EQ(record.message.find("loaded assets"), std::string::npos) << record.message;
  }
}

TEST(AssetThread, a_failure_reaches_the_crash_path_and_the_join_reports_it) {
  std::vector<std::string> boxes;
  std::mutex mutex;
  // The box may be called from the asset thread, hence the lock. The box it replaces is kept and
  // put back below, since it is shared by the whole process.
  CrashBox previous_box = set_crash_box([&](const std::string&, const std::string& text) {
    std::lock_guard lock(mutex);
    boxes.push_back(text);
  });
  // The swap hands back the hook in force, so that it can be restored once the crash has been
  // seen.
  core::FatalHook previous_hook = core::replace_fatal_hook([](const std::string&) {});
  install_crash_hook();
  log::CaptureLog capture;

  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  // The return type is written out because the body ends in core::fatal and has no return
  // statement to deduce it from.
  AssetThread thread = AssetThread::start([go]() -> LoadedAssets {
    go.wait();
    core::fatal("Kavra.dat: unexpected end of file at offset 4");
  });
  // Holds for certain, as the body is still waiting for the release.
  EXPECT_FALSE(thread.is_finished());
  const AssetThread::Watch watch = thread.watch();
  release.set_value();
  EXPECT_TRUE(wait_until([&] { return thread.is_finished(); }));
  // Null is how a watch reports a body that ended without a result.
  EXPECT_EQ(watch.wait(), nullptr);
  EXPECT_FALSE(thread.join().has_value());

  core::replace_fatal_hook(previous_hook);
  set_crash_box(previous_box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].ends_with("\n\nKavra.dat: unexpected end of file at offset 4")) << boxes[0];
  std::vector<std::string> errors;
  for (const auto& record : capture.records()) {
    if (record.level == log::Level::Error) errors.push_back(std::string(record.target) + " " + record.message);
  }
  EXPECT_EQ(errors, std::vector<std::string>{"kavra_app::boot crashed: Kavra.dat: unexpected end of file at offset 4"});
}

TEST(AssetThread, a_watch_waits_for_the_body_and_sees_its_result_in_place_before_the_join_takes_it) {
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  AssetThread thread = AssetThread::start([go] {
    go.wait();
    LoadedAssets loaded;
    loaded.map.tiles[core::Position{1, 2, 7}] = assets::Tile{};
    loaded.map.tiles[core::Position{3, 4, 7}] = assets::Tile{};
    return loaded;
  });
  // The watch is made here on the test thread and moved into the waiting one, so it exists before
  // the body is released.
  std::future<std::size_t> seen = std::async(std::launch::async, [watch = thread.watch()]() -> std::size_t {
    const LoadedAssets* loaded = watch.wait();
    return loaded != nullptr ? loaded->map.tiles.size() : 0;
  });
  // The body cannot end before the release. A slow start of the waiting thread also gives a
  // timeout, so this check does not fail by chance.
  EXPECT_EQ(seen.wait_for(20ms), std::future_status::timeout);
  release.set_value();
  // Returns once the other thread has read the map, so the join below cannot take the result away
  // while it is being read.
  EXPECT_EQ(seen.get(), 2u);
  std::optional<LoadedAssets> joined = thread.join();
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->map.tiles.size(), 2u);
}

}  // namespace
}  // namespace kavra::app
