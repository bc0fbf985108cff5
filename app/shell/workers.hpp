#pragma once
// Starting the worker threads: the asset thread at start-up, one short-lived thread per
// login-server exchange and one thread per game session.
//
// Workers hand results back as events on the NetClient's event channel, except the asset
// thread, whose result is its join value. Every worker body runs under
// core::run_thread_body: an escaping exception becomes a fatal error of that worker, and only that
// worker ends. In the program its crash box goes to the main thread (app/shell/crash), which ends
// the program once the box of the asset thread's failure is closed; after any other worker's box the
// window goes on. Where nobody takes the box over (tests), the box is shown from the worker.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/frame/frame_state.hpp"
#include "app/shell/asset_loading.hpp"
#include "core/channel.hpp"
#include "net/client.hpp"
#include "net/login.hpp"
#include "net/session.hpp"
#include "platform/secret_text.hpp"

namespace kavra::app {

using net::CreateCharacterRequest;
using net::LoginRequest;
using net::NetClient;

// The session's read-only data: the item-type tables, the two tables of the local world map and
// the optional items.kvx table, all shared with the main thread.
using SessionData = net::SessionInputs;

// What a game-session thread is given: where to log in and with what, its data, the receiving end of
// its command channel and its event sink (which stamps the session's generation).
struct SessionStart {
  net::SessionStart session;
  core::Receiver<net::ClientCommand> commands;
  net::EventSink events;
  std::uint64_t generation = 0;
};

// The game-session thread body: runs the session until its one Disconnected event.
void game_session_thread(SessionStart start);

// Starts a detached thread running `body`; a thread the system refuses is the fatal error
// "failed to spawn thread: <reason>".
void spawn_detached(std::function<void()> body);

// [SECTION] Asset thread

struct LoadedAssets {
  AssetSet assets;
  WorldMap map;
};

// Loads the assets, logs "loaded assets: {} sprites, {} items, {} outfits" (kavra_app,
// info), then loads the world map.
LoadedAssets asset_thread_main();

// The running asset thread. Its only hand-over is its result, taken by join().
class AssetThread {
 public:
  static AssetThread start(std::function<LoadedAssets()> body = asset_thread_main);

  AssetThread(AssetThread&&) noexcept = default;
  AssetThread& operator=(AssetThread&&) noexcept = default;
  // A thread still running is detached.
  ~AssetThread();

  // True once the body has returned or failed; never blocks.
  bool is_finished() const;
  // Waits for the thread; the pair, or none when the thread failed (its fatal error has shown the
  // crash box already, or handed it to the main thread to show).
  std::optional<LoadedAssets> join();

 private:
  struct Shared {
    std::atomic<bool> finished{false};
    std::optional<LoadedAssets> result;
  };

 public:
  // Another thread's look at the result before join() takes it: wait() blocks until the body has
  // returned or failed, then gives the result in place (none when the body failed). Whoever joins
  // waits for the watchers to be done with it first.
  class Watch {
   public:
    const LoadedAssets* wait() const;

   private:
    friend class AssetThread;
    std::shared_ptr<Shared> shared_;
  };
  // A watch of this thread; one of a thread never started sees no result.
  Watch watch() const;

 private:
  AssetThread() = default;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// [SECTION] Network workers

using SessionBody = std::function<void(SessionStart)>;
using LoginBody = std::function<void(LoginRequest)>;
using CreateCharacterBody = std::function<void(CreateCharacterRequest)>;

// Gives `client` the command sender of a new command channel (the previous session's
// receiver sees its channel closed) and starts a detached session thread holding the
// receiving end, a clone of the event sender and the rest.
void spawn_session_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                          platform::SecretText password, std::string character, SessionData data,
                          SessionBody body = game_session_thread);

void spawn_login_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                        platform::SecretText password, LoginBody body = net::login_thread);

void spawn_refresh_characters_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                                     platform::SecretText password, LoginBody body = net::refresh_characters_thread);

void spawn_create_character_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                                   platform::SecretText password, std::string name, std::uint8_t sex,
                                   CreateCharacterBody body = net::create_character_thread);

}  // namespace kavra::app
