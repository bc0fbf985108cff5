/*
 * Decides what a drag on the game view carries and turns its release into a move request. An item
 * goes through the shared item-moving path, while a creature push is checked here against the drop
 * tile and the creature's present position before it is sent.
 */
#include "app/windows/game_view_drags.hpp"

#include <cstdlib>
#include <string>

#include "core/log.hpp"

namespace kavra::app::windows {

namespace {

std::string tile_text(const std::optional<core::Position>& tile) {
  if (!tile) return "none";
  return fmt::format("({}, {}, {})", tile->x, tile->y, tile->z);
}

constexpr std::string_view k_log = "kavra_app";

bool info_enabled() { return log::enabled(log::Level::Info, k_log); }

}  // namespace

DragOffer ground_drag_offer(const DragOfferInput& in) {
  if (in.player_dead || !in.tile) return {};
  const auto as_drag = [](const GroundThing& thing) {
    return hud::ItemDrag{thing.location, thing.item_id, thing.count};
  };
  if (in.tile_item) return as_drag(*in.tile_item);
  if (in.picked_item) return as_drag(*in.picked_item);
  // On a tile where the player stands alone the loop finds nothing and the offer stays empty.
  for (const std::uint32_t id : in.creatures_on_tile) {
    if (id != in.player_id) return CreatureDrag{id, *in.tile};
  }
  return {};
}

void drop_item_on_view(net::NetClient& net, const ForgeState* forge, const assets::DatFile& things,
                       std::optional<MoveCountPrompt>& prompt, bool ctrl, const hud::ItemDrag& drag,
                       const std::optional<core::Position>& tile, std::uint8_t stackpos) {
  if (!tile) return;
  // A drop on the tile of origin is no move, whatever the stack position. Items from elsewhere
  // than the ground have no Ground location and pass this test.
  if (const auto* ground = std::get_if<net::ItemLocation::Ground>(&drag.from.where);
      ground != nullptr && ground->position == *tile) {
    return;
  }
  move_thing(net, forge, things, prompt, ctrl, drag.from, net::ItemLocation::ground(*tile, stackpos), drag.item_id,
             drag.count);
}

bool adjacent_tiles(core::Position a, core::Position b) {
  if (a.z != b.z || a == b) return false;
  // Widened before subtracting, so the difference cannot wrap in the coordinates' own type. From
  // (100, 100) to (101, 99) gives -1 and 1, which is adjacent; to (102, 100) gives -2, which is
  // not.
  const std::int64_t dx = std::int64_t{a.x} - b.x;
  const std::int64_t dy = std::int64_t{a.y} - b.y;
  return std::llabs(dx) < 2 && std::llabs(dy) < 2;
}

bool push_creature(net::NetClient& net, const CreatureDrag& drag, const std::optional<core::Position>& drop_tile,
                   const std::optional<core::Position>& current) {
  // The level is tested first so that the tile texts are not built when nothing will be logged.
  if (info_enabled()) {
    log::info(k_log, "creature-push: drag released, entity={} from={} pointer_tile={}", drag.creature_id,
              tile_text(drag.from), tile_text(drop_tile));
  }
  if (!drop_tile) return false;
  const bool adjacent = adjacent_tiles(drag.from, *drop_tile);
  // The request names two tiles and no creature, so it makes sense only while the creature still
  // stands where the drag began.
  const bool still_valid = current && *current == drag.from;
  if (info_enabled()) {
    log::info(k_log, "creature-push: drop_tile={} adjacent={} still_valid={} current_entity_pos={}",
              tile_text(drop_tile), adjacent, still_valid, tile_text(current));
  }
  if (!adjacent || !still_valid) return false;
  net.move_creature(drag.from, *drop_tile);
  log::info(k_log, "creature-push: sent push_creature packet");
  return true;
}

}  // namespace kavra::app::windows
