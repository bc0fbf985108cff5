/*
 * Reads the item types first and the map second, because the map parser is handed the item table,
 * then builds the tiles from both. A file that cannot be read or parsed ends in a warning and the
 * demo grid. A generation mismatch between the two files only warns, and the map is used all the
 * same.
 */
#include "app/shell/map_loading.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/shell/asset_loading.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_target = "kavra_app";

// The folder as the user can find it: "." and other relative names become the full path.
std::string folder_text(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(folder, ec);
  // The absolute path cannot be formed when, say, the working directory is gone; the name is then
  // shown as given.
  if (ec) return folder.string();
  full = full.lexically_normal();
  // From /srv/kavra, "." becomes "/srv/kavra/." and then "/srv/kavra/", which has no file name, so
  // its parent "/srv/kavra" drops the slash. The root "/" has no relative part and stays as it is.
  if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
  return full.string();
}

}  // namespace

std::string map_file_name() { return env_text("PELMORA_MAP_FILE").value_or("Kavra74.kvxw"); }

assets::TileMap demo_world_tiles() {
  assets::TileMap tiles;
  for (std::int32_t y = 0; y < 10; ++y) {
    for (std::int32_t x = 0; x < 10; ++x) {
      assets::Tile tile;
      tile.ground = 100;
      tiles.insert_or_assign(core::Position{x, y, 7}, std::move(tile));
    }
  }
  return tiles;
}

assets::TileMap load_world_tiles() {
  const std::filesystem::path data = data_dir();
  const std::filesystem::path items_path = data / "items" / "items.kvx";
  const std::string name = map_file_name();
  // An absolute name replaces the folder.
  const std::filesystem::path map_path = data / "world" / name;

  if (!metadata_readable(items_path) || !metadata_readable(map_path)) {
    log::warn(k_target, "{} missing items/items.kvx or world/{}, using a demo grid instead", folder_text(data), name);
    return demo_world_tiles();
  }

  auto items = load_items_kvx(items_path);
  if (!items) {
    log::warn(k_target, "failed to parse items.kvx: {}", items.error().display_text());
    return demo_world_tiles();
  }
  auto map = load_with_kvx(map_path, &*items);
  if (!map) {
    log::warn(k_target, "failed to parse world.kvxw: {}", map.error().display_text());
    return demo_world_tiles();
  }

  // The stored version counts from 0, so 0 is shown as KVXW_1, which is also the case singled out
  // in the warning below.
  log::info(
      k_target,
      "loaded real server map from {}: {} tiles, KVXW_{} dialect (items.kvx {}.{}; {} entries in the loaded items.kvx)",
      data.string(), map->tiles.size(), std::uint64_t{map->version} + 1, map->items_major, map->items_minor,
      items->by_server_id.size());
  if (items->major_version != map->items_major || items->minor_version != map->items_minor) {
    log::warn(k_target, "items.kvx generation {}.{} does not match the one this map was saved against ({}.{}){}",
              items->major_version, items->minor_version, map->items_major, map->items_minor,
              map->version == 0 ? " — on an KVXW_1 map that can mis-parse item nodes, not just mis-translate ids" : "");
  }
  return assets::build_world_map(*map, *items);
}

}  // namespace kavra::app
