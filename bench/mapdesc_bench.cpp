// Full-map descriptions read into a session model: the 18 x 14 view on the eight floors from 7 down
// to 0, every tile with a few items (a top item, a stackable item, plain items) and a creature on
// every seventh tile. Reported as descriptions (messages) per second.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/mapdesc_fixture.hpp"
#include "core/channel.hpp"
#include "net/client.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"

namespace {

using namespace kavra;

void BM_FullMapDescription(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  auto [sender, receiver] = core::make_channel<net::NetEvent>();
  net::SessionModel model(bench::description_inputs(), net::EventSink(sender, net::EventSource::Session, 1));
  const core::Position centre{1000, 1000, 7};
  {
    const auto first = bench::full_map_description(items, false);
    net::MessageReader r(first);
    net::parse_map_description(r, model, centre);
  }
  const auto bytes = bench::full_map_description(items, true);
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
