// Feeds hostile server messages to the dispatcher of a session model with a small local map (a 3 x 3
// patch of grounds and items around (100, 100, z)), the own creature at its centre and one other
// creature beside it.
//
// Input: byte 0 picks the own floor (bits 0 and 1: 7, 8, 6 or 12); then up to four messages, each a
// length byte and that many bytes (a length of 0 takes the rest of the input). Each message is
// dispatched opcode by opcode as the session does; a message that ends the session ends the input.
// After every message the stack positions of the own tile must stay consistent.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/channel.hpp"
#include "fuzz/session_fuzz_support.hpp"
#include "net/client.hpp"
#include "net/dispatch.hpp"
#include "net/session_model.hpp"

using namespace kavra;

namespace {

constexpr std::size_t kMaxDispatchInput = 320;
constexpr int kMaxMessages = 4;
constexpr std::uint32_t kOwn = 0x10000000;
constexpr std::uint32_t kOther = 0x40000001;

const net::SessionInputs& dispatch_inputs() {
  static const net::SessionInputs inputs = fuzz_support::small_patch_inputs({6, 7, 8, 12});
  return inputs;
}

void check_tile(const net::SessionModel& model, core::Position p) {
  // Once a stack position holds a creature, the tile's order must count every creature on it.
  for (std::uint8_t s = 0; s < 6; ++s) {
    if (!model.creature_at_stackpos(p, s)) continue;
    if (model.live_creature_order(p).size() != model.creature_count(p)) std::abort();
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzz_support::discard_logs();
  // One event channel for the whole run, drained after each input, and one model, cleared after
  // each input: as good as a new one without paying for fresh memory every time, and what an input
  // allocates is freed within it, as the leak check expects.
  static auto channel = core::make_channel<net::NetEvent>();
  static net::SessionModel model(dispatch_inputs(), net::EventSink(channel.first, net::EventSource::Session, 1));

  static constexpr std::int8_t kFloors[] = {7, 8, 6, 12};
  const std::int8_t z = kFloors[data[0] & 3];
  model.own_id = kOwn;
  model.tracked_position = {100, 100, z};
  model.put_own_creature_first(model.tracked_position);
  net::CreatureInfo other;
  other.id = kOther;
  other.position = {101, 100, z};
  model.creatures[kOther] = other;
  model.creature_order[other.position] = {kOther};

  net::LinkState link;
  link.outstanding_ping = std::chrono::steady_clock::time_point{};
  const auto now = std::chrono::steady_clock::time_point{} + std::chrono::seconds(1);

  std::span<const std::uint8_t> rest(data + 1, std::min(size, kMaxDispatchInput) - 1);
  for (int n = 0; n < kMaxMessages && !rest.empty(); ++n) {
    std::size_t length = rest[0];
    rest = rest.subspan(1);
    if (length == 0 || length > rest.size()) length = rest.size();
    net::MessageReader reader(rest.first(length));
    rest = rest.subspan(length);
    const auto end = net::dispatch_rest(reader, model, link, now);
    if (reader.pos() > reader.size()) std::abort();
    check_tile(model, model.tracked_position);
    check_tile(model, other.position);
    if (end) break;
  }
  while (channel.second.try_recv()) {
  }
  model.clear();
  return 0;
}
