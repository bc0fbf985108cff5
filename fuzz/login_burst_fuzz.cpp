// Feeds hostile first game messages to read_login_burst and, when it succeeds, the rest of the message
// to the dispatcher, as the session does. The session model has the small local map of the session
// fuzz support.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/channel.hpp"
#include "fuzz/session_fuzz_support.hpp"
#include "net/client.hpp"
#include "net/dispatch.hpp"
#include "net/session.hpp"

using namespace kavra;

namespace {

constexpr std::size_t kMaxLoginBurstInput = 2048;

const net::SessionInputs& login_burst_inputs() {
  static const net::SessionInputs inputs = fuzz_support::small_patch_inputs({6, 7, 8, 12});
  return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::discard_logs();
  static auto events = core::make_channel<net::NetEvent>();
  static auto commands = core::make_channel<net::ClientCommand>();
  // One session for the whole run, put back to its start after each input (its model cleared): as
  // good as a new one without paying for fresh memory every time, and what an input allocates is
  // freed within it, as the leak check expects.
  static net::GameSession session{
      .socket = {},
      .key = {},
      .commands = std::move(commands.second),
      .model = net::SessionModel(login_burst_inputs(), net::EventSink(events.first, net::EventSource::Session, 1)),
      .now = [] { return std::chrono::steady_clock::time_point{} + std::chrono::seconds(1); },
      .keep_alive_sent = {},
      .ping_sent = {},
      .link = {},
      .replaced = false,
      .client_closing = {},
  };
  net::MessageReader reader(std::span<const std::uint8_t>(data, std::min(size, kMaxLoginBurstInput)));
  if (auto burst = net::read_login_burst(reader, session)) {
    if (reader.pos() > reader.size()) std::abort();
    (void)net::dispatch_rest(reader, session.model, session.link, session.now());
    if (reader.pos() > reader.size()) std::abort();
  }
  while (events.second.try_recv()) {
  }
  session.key = {};
  session.model.clear();
  session.keep_alive_sent = {};
  session.ping_sent = {};
  session.link = {};
  session.replaced = false;
  return 0;
}
