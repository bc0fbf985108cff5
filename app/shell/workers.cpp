/*
 * Starts threads whose bodies run under core::run_thread_body. All of them go through
 * start_thread; the asset thread keeps a handle to be joined, while the network workers are
 * detached and own everything they use. The asset result travels in a Shared block: the body's
 * result is stored first, then `finished` is set, and readers look at the result only after seeing
 * that flag or joining. The network starters register with the NetClient on the calling thread
 * before their worker exists.
 */
#include "app/shell/workers.hpp"

#include <system_error>

#include <fmt/format.h>

#include "app/shell/asset_hand_over.hpp"
#include "app/shell/crash.hpp"
#include "app/shell/server_key.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

// The catch sees only a refused thread start; what `body` throws stays in the new thread, inside
// run_thread_body.
std::thread start_thread(std::function<void()> body) {
  try {
    return std::thread([body = std::move(body)] { core::run_thread_body(body); });
  } catch (const std::system_error& e) {
    core::fatal(fmt::format("failed to spawn thread: {}", e.what()));
  }
}

}  // namespace

// Nobody can wait for this thread, so `body` must own its data or share ownership of it, not refer
// to the caller's locals.
void spawn_detached(std::function<void()> body) { start_thread(std::move(body)).detach(); }

// [SECTION] Asset thread

LoadedAssets asset_thread_main() {
  AssetHandOver hand_over;
  LoadedAssets loaded = load_assets_handing_over(hand_over);
  // A set still in the hand-over replaces loaded.assets; when take() gives none, loaded.assets
  // stays as the loader returned it.
  if (std::optional<AssetSet> assets = hand_over.take()) loaded.assets = std::move(*assets);
  return loaded;
}

AssetThread AssetThread::start(std::function<LoadedAssets()> body) {
  AssetThread handle;
  handle.shared_ = std::make_shared<Shared>();
  // The thread holds its own share of Shared, so the handle may be moved or destroyed while the
  // body runs.
  handle.thread_ = start_thread([shared = handle.shared_, body = std::move(body)] {
    // Without its assets the program cannot go on.
    failure_of_this_thread_ends_the_program();
    // Marks the end also when a fatal error unwinds the thread.
    struct MarkFinished {
      Shared& shared;
      ~MarkFinished() {
        // The release store pairs with the acquire loads in is_finished and wait: whoever sees
        // true also sees the finished result. It must come before the notify, since a woken waiter
        // checks the value again.
        shared.finished.store(true, std::memory_order_release);
        shared.finished.notify_all();
      }
    } mark{*shared};
    // `mark` is declared before this, so its destructor runs after the result is stored. If the
    // body throws, the result stays empty and the watchers still wake.
    shared->result = body();
  });
  return handle;
}

AssetThread::~AssetThread() {
  // Destroying a std::thread that is still joinable would call std::terminate.
  if (thread_.joinable()) thread_.detach();
}

bool AssetThread::is_finished() const { return shared_ && shared_->finished.load(std::memory_order_acquire); }

AssetThread::Watch AssetThread::watch() const {
  Watch watch;
  watch.shared_ = shared_;
  return watch;
}

// Returns at once when the flag is already set. The pointer leads into Shared, so it is good only
// while a share of it lives and until join() moves the result out.
const LoadedAssets* AssetThread::Watch::wait() const {
  if (!shared_) return nullptr;
  shared_->finished.wait(false, std::memory_order_acquire);
  return shared_->result ? &*shared_->result : nullptr;
}

std::optional<LoadedAssets> AssetThread::join() {
  // A second join(), or one on a moved-from handle, gives none instead of throwing.
  if (!thread_.joinable()) return std::nullopt;
  thread_.join();
  return std::move(shared_->result);
}

// [SECTION] Network workers

void game_session_thread(SessionStart start) {
  net::run_game_session(std::move(start.session), std::move(start.commands), std::move(start.events));
}

void spawn_session_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                          platform::SecretText password, std::string character, SessionData data, SessionBody body) {
  // Done before the thread starts, so the client already has its new session when this function
  // returns.
  net::SessionChannels channels = client.start_session();
  net::SessionStart session;
  session.host = std::move(host);
  session.port = port;
  session.account = std::move(account);
  session.password = std::move(password);
  session.character = std::move(character);
  session.inputs = std::move(data);
  session.rsa_modulus = server_rsa_modulus();
  session.client_closing = channels.client_closing;
  // std::function needs a copyable callable; the shared_ptr lets the lambda be copied without
  // copying the start itself.
  auto start = std::make_shared<SessionStart>(
      SessionStart{std::move(session), std::move(channels.commands), std::move(channels.events), channels.generation});
  // The start is moved out, so this lambda is good for one run.
  spawn_detached([start, body = std::move(body)] { body(std::move(*start)); });
}

namespace {

// begin_login_attempt runs on the caller's thread, and `source` tells it which of the three
// exchanges is starting.
LoginRequest login_request(NetClient& client, net::EventSource source, std::string host, std::uint16_t port,
                           std::string account, platform::SecretText password) {
  net::LoginServer server;
  server.host = std::move(host);
  server.port = port;
  server.rsa_modulus = server_rsa_modulus();
  return LoginRequest{client.begin_login_attempt(source), std::move(server), std::move(account), std::move(password)};
}

}  // namespace

void spawn_login_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                        platform::SecretText password, LoginBody body) {
  auto request = std::make_shared<LoginRequest>(
      login_request(client, net::EventSource::LogIn, std::move(host), port, std::move(account), std::move(password)));
  spawn_detached([request, body = std::move(body)] { body(std::move(*request)); });
}

void spawn_refresh_characters_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                                     platform::SecretText password, LoginBody body) {
  auto request = std::make_shared<LoginRequest>(login_request(client, net::EventSource::RefreshList, std::move(host),
                                                              port, std::move(account), std::move(password)));
  spawn_detached([request, body = std::move(body)] { body(std::move(*request)); });
}

void spawn_create_character_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                                   platform::SecretText password, std::string name, std::uint8_t sex,
                                   CreateCharacterBody body) {
  auto request = std::make_shared<CreateCharacterRequest>(
      CreateCharacterRequest{login_request(client, net::EventSource::CreateCharacter, std::move(host), port,
                                           std::move(account), std::move(password)),
                             net::NewCharacter{std::move(name), sex}});
  // The login part and the new character travel in one request, which the body takes over by move.
  spawn_detached([request, body = std::move(body)] { body(std::move(*request)); });
}

}  // namespace kavra::app
