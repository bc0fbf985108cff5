// Feeds hostile bytes to the map-description readers over a session model with a small local map
// (a 3 x 3 patch of grounds and items around (100, 100, 7)).
//
// Input: byte 0 picks the reader (bits 0 to 2) and the extra passes (bits 3 and 4), byte 1 the
// floor, byte 2 the centre (near the patch or at the edges of the coordinate range), byte 3 a strip
// size; the rest is the message. With bit 3, whatever is left after the first reader is read again
// as a full map, so later descriptions meet earlier creatures; with bit 4, the described tiles are
// then probed by stack position, which must stay consistent. Each input takes only the passes it
// names, which keeps the cost of an input low.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/channel.hpp"
#include "fuzz/session_fuzz_support.hpp"
#include "net/client.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"

using namespace kavra;

namespace {

// Longer messages only repeat what shorter ones reach, at a higher cost per input.
constexpr std::size_t kMaxMessage = 256;

const net::SessionInputs& mapdesc_inputs() {
  static const net::SessionInputs inputs = [] {
    net::SessionInputs in = fuzz_support::small_patch_inputs({7});
    auto fallback = std::make_shared<net::ItemTypeList>(16);
    (*fallback)[14].stackable = true;  // 114
    in.fallback_item_types = std::move(fallback);
    // A top-order entry beyond the item-type list.
    auto kvx = std::make_shared<assets::ItemsKvx>(*in.items_kvx);
    assets::insert_top_order(kvx->by_client_id, 0x6100, 1, 3);
    in.items_kvx = std::move(kvx);
    return in;
  }();
  return inputs;
}

core::Position centre_of(std::uint8_t selector, std::uint8_t floor) {
  static constexpr std::int32_t kCoords[] = {100, 101, 0, 8, 65535, 65527};
  const std::int32_t x = kCoords[selector % 6];
  const std::int32_t y = kCoords[(selector / 6) % 6];
  return {x, y, static_cast<std::int8_t>(floor)};
}

void check_model(net::SessionModel& model, std::span<const core::Position> described) {
  for (const core::Position& p : described) {
    for (std::uint8_t s = 0; s < 6; ++s) {
      const auto id = model.creature_at_stackpos(p, s);
      if (id && model.live_creature_order(p).size() != model.creature_count(p)) std::abort();
    }
    model.remove_at_stackpos(p, static_cast<std::uint8_t>(p.x & 7));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  fuzz_support::discard_logs();
  // One event channel for the whole run, drained after each input, and one model, cleared after
  // each input: as good as a new one without paying for fresh memory every time, and what an input
  // allocates is freed within it, as the leak check expects.
  static auto channel = core::make_channel<net::NetEvent>();
  auto& receiver = channel.second;
  static net::SessionModel model(mapdesc_inputs(), net::EventSink(channel.first, net::EventSource::Session, 1));
  model.own_id = 0x10000000;

  const std::uint8_t op = data[0];
  const core::Position centre = centre_of(data[2], data[1]);
  model.tracked_position = centre;
  model.put_own_creature_first(centre);
  const int width = 1 + data[3] % 18;
  const int height = 1 + (data[3] / 18) % 14;
  net::MessageReader reader(std::span<const std::uint8_t>(data + 4, std::min(size - 4, kMaxMessage)));

  switch ((op & 0x07) % 6) {
    case 0:
      net::parse_map_description(reader, model, centre);
      break;
    case 1:
      net::parse_strip(reader, model, centre.x - 8, centre.y - 6, centre.z, width, height);
      break;
    case 2:
      net::parse_move_up(reader, model, centre, {centre.x, centre.y, static_cast<std::int8_t>(centre.z - 1)});
      break;
    case 3:
      net::parse_move_down(reader, model, centre, {centre.x, centre.y, static_cast<std::int8_t>(centre.z + 1)});
      break;
    case 4:
      while (reader.has_remaining() && net::parse_tile(reader, model, centre)) {
      }
      break;
    default:
      while (reader.has_remaining() && net::parse_thing(reader, model, centre)) {
      }
      break;
  }
  if (reader.pos() > reader.size()) std::abort();
  if ((op & 0x08) && reader.has_remaining()) net::parse_map_description(reader, model, {100, 100, 7});

  // The first sixteen described tiles, kept without an allocation of their own.
  std::array<core::Position, 16> described;
  std::size_t described_count = 0;
  const auto note = [&](core::Position position) {
    if (described_count >= described.size()) return;
    const auto items = model.tile_items.find(position);
    if (items && items->size() > 10) std::abort();
    described[described_count++] = position;
  };
  while (auto event = receiver.try_recv()) {
    if (const auto* tile = event->get_if<net::ev::TileItemsChanged>()) note(tile->position);
    if (const auto* tiles = event->get_if<net::ev::TilesDescribed>()) {
      for (const auto& tile : tiles->tiles) {
        // A tile lists at most ten things, and its items lie inside the shared pool.
        if (tile.item_count > 10 || tile.first_item + tile.item_count > tiles->items.size()) std::abort();
        note(tile.position);
      }
    }
  }
  if (op & 0x10) check_model(model, std::span<const core::Position>(described.data(), described_count));
  while (receiver.try_recv()) {
  }
  model.clear();
  return 0;
}
