// Feeds hostile bytes to the map-description readers over a session model with a small local map
// (a 3 x 3 patch of grounds and items around (100, 100, 7)).
//
// Input: byte 0 picks the reader (bits 0 to 2) and the extra passes (bits 3 and 4), byte 1 the
// floor, byte 2 the centre (near the patch or at the edges of the coordinate range), byte 3 a strip
// size; the rest is the message. With bit 3, whatever is left after the first reader is read again
// as a full map, so later descriptions meet earlier creatures; with bit 4, the described tiles are
// then probed by stack position, which must stay consistent. Each input takes only the passes it
// names, which keeps the cost of an input low.

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>

#include "core/channel.hpp"
#include "core/log.hpp"
#include "net/client.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"

using namespace kavra;

namespace {

// Longer messages only repeat what shorter ones reach, at a higher cost per input.
constexpr std::size_t kMaxMessage = 256;

// Warnings are formatted (their byte ranges come from hostile input) but go nowhere; the per-tile
// debug and trace lines are not produced at all.
class DiscardingSink : public log::Sink {
 public:
  bool enabled(log::Level level, std::string_view) const override { return level >= log::Level::Warn; }
  void write(log::Level, std::string_view, std::string_view message) override { written_ += message.size(); }

 private:
  std::size_t written_ = 0;
};

const net::SessionInputs& shared_inputs() {
  static const net::SessionInputs inputs = [] {
    auto types = std::make_shared<net::ItemTypeList>(12);
    (*types)[1].stackable = true;        // 101
    (*types)[2].fluid_container = true;  // 102
    (*types)[3].splash = true;           // 103
    (*types)[4].ground_speed = 150;      // 104
    auto fallback = std::make_shared<net::ItemTypeList>(16);
    (*fallback)[14].stackable = true;  // 114
    auto kvx = std::make_shared<assets::ItemsKvx>();
    assets::insert_top_order(kvx->by_client_id, 110, 1, 1);
    assets::insert_top_order(kvx->by_client_id, 111, 1, 2);
    assets::insert_top_order(kvx->by_client_id, 0x6100, 1, 3);
    auto grounds = std::make_shared<net::GroundPrefixTable>();
    auto initial = std::make_shared<net::InitialTileItems>();
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const core::Position p{100 + dx, 100 + dy, 7};
        (*grounds)[p] = static_cast<std::uint16_t>((dx + dy) & 1);
        if (dx != 0) (*initial)[p] = {{110, std::nullopt, 0}, {100, std::nullopt, 1}, {101, 3, 0}};
      }
    }
    net::SessionInputs in;
    in.item_types = std::move(types);
    in.fallback_item_types = std::move(fallback);
    in.items_kvx = std::move(kvx);
    in.ground_prefixes = std::move(grounds);
    in.initial_tile_items = std::move(initial);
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
  static const bool quiet = (log::set_sink(std::make_shared<DiscardingSink>()), true);
  (void)quiet;
  // One event channel for the whole run, drained after each input.
  static auto channel = core::make_channel<net::NetEvent>();
  auto& receiver = channel.second;
  net::SessionModel model(shared_inputs(), net::EventSink(channel.first, net::EventSource::Session, 1));
  model.own_id = 0x10000000;

  const std::uint8_t op = data[0];
  const core::Position centre = centre_of(data[2], data[1]);
  model.tracked_position = centre;
  model.put_own_creature_first(centre);
  const int width = 1 + data[3] % 18;
  const int height = 1 + (data[3] / 18) % 14;
  net::MessageReader reader(std::span<const std::uint8_t>(data + 4, std::min(size - 4, kMaxMessage)));

  switch ((op & 0x07) % 6) {
    case 0: net::parse_map_description(reader, model, centre); break;
    case 1: net::parse_strip(reader, model, centre.x - 8, centre.y - 6, centre.z, width, height); break;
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

  std::vector<core::Position> described;
  while (auto event = receiver.try_recv()) {
    if (const auto* tile = event->get_if<net::ev::TileItemsChanged>()) {
      if (model.tile_items.copy_of(tile->position).size() > 10 && described.size() < 16) std::abort();
      if (described.size() < 16) described.push_back(tile->position);
    }
  }
  if (op & 0x10) check_model(model, described);
  while (receiver.try_recv()) {
  }
  return 0;
}
