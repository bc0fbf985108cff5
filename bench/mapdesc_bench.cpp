// Full-map descriptions read into a session model: the 18 x 14 view on the eight floors from 7 down
// to 0, every tile with a few items (a top item, a stackable item, plain items) and a creature on
// every seventh tile. Reported as descriptions (messages) per second.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/channel.hpp"
#include "net/client.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"
#include "tests/support/fake_bytes.hpp"

namespace {

using namespace kavra;

constexpr std::uint16_t kPlain = 100;
constexpr std::uint16_t kStackable = 101;
constexpr std::uint16_t kGround = 102;
constexpr std::uint16_t kTop = 103;

net::SessionInputs bench_inputs() {
  auto types = std::make_shared<net::ItemTypeList>(50);
  (*types)[kStackable - 100].stackable = true;
  (*types)[kGround - 100].ground_speed = 150;
  auto kvx = std::make_shared<assets::ItemsKvx>();
  assets::insert_top_order(kvx->by_client_id, kTop, 1, 2);
  net::SessionInputs inputs;
  inputs.item_types = std::move(types);
  inputs.items_kvx = std::move(kvx);
  inputs.ground_prefixes = std::make_shared<const net::GroundPrefixTable>();
  inputs.initial_tile_items = std::make_shared<const net::InitialTileItems>();
  return inputs;
}

// The description after the 0x64 opcode and position. Creatures use the known-creature form after
// the first message, as a server does for creatures the client already knows.
std::vector<std::uint8_t> full_map(int items_per_tile, bool known_creatures) {
  test::WireBuilder out;
  for (int n = 0; n < 8 * 18 * 14; ++n) {
    out.u16(kGround).u8(0);
    out.u16(kTop).u8(0);
    for (int i = 2; i < items_per_tile; ++i) {
      if (i % 2 == 0) {
        out.u16(kStackable).u8(static_cast<std::uint8_t>(n)).u8(0);
      } else {
        out.u16(static_cast<std::uint16_t>(kPlain + 10 + i)).u8(0);
      }
    }
    if (n % 7 == 0) {
      const auto id = static_cast<std::uint32_t>(0x40000000 + n);
      if (known_creatures) {
        out.u16(0x0062).u32(id);
      } else {
        out.u16(0x0061).u32(0).u32(id).str("Creature");
      }
      out.u8(100).u8(2).u16(128).u8(1).u8(2).u8(3).u8(4).u8(0).u8(0).u16(220).u8(0).u8(0).u8(0);
    }
    out.u8(0).u8(0xFF);
  }
  return out.take();
}

void BM_FullMapDescription(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  auto [sender, receiver] = core::make_channel<net::NetEvent>();
  net::SessionModel model(bench_inputs(), net::EventSink(sender, net::EventSource::Session, 1));
  const core::Position centre{1000, 1000, 7};
  {
    const auto first = full_map(items, false);
    net::MessageReader r(first);
    net::parse_map_description(r, model, centre);
  }
  const auto bytes = full_map(items, true);
  std::size_t events = 0;
  for (auto _ : state) {
    net::MessageReader r(bytes);
    net::parse_map_description(r, model, centre);
    // The main thread drains the events every frame; drain them here so the queue stays flat.
    while (receiver.try_recv()) ++events;
    benchmark::DoNotOptimize(r.pos());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_FullMapDescription)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
