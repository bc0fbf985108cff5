/*
 * A mutex-guarded optional carries the loaded assets from the loading thread, which then goes on
 * to the world map, to whichever thread calls take.
 */
#include "app/shell/asset_hand_over.hpp"

#include <utility>

#include "app/shell/map_loading.hpp"
#include "core/log.hpp"

namespace kavra::app {

void AssetHandOver::put(AssetSet assets) {
  std::lock_guard lock(mutex_);
  assets_ = std::move(assets);
}

std::optional<AssetSet> AssetHandOver::take() {
  std::lock_guard lock(mutex_);
  // A plain move would leave the optional engaged, and a second take would return a moved-from
  // set.
  return std::exchange(assets_, std::nullopt);
}

LoadedAssets load_assets_handing_over(AssetHandOver& hand_over) {
  AssetSet assets = load_assets();
  if (log::enabled(log::Level::Info, "kavra_app")) {
    // The sheet's stated count plus the sprites added at run time.
    log::info("kavra_app", "loaded assets: {} sprites, {} items, {} outfits", assets.sprites.sprite_count(),
              assets.things.items.size(), assets.things.outfits.size());
  }
  // Comes after the log call, which still reads `assets`.
  hand_over.put(std::move(assets));
  return LoadedAssets{{}, load_world_map<net::CreatureInfo>()};
}

}  // namespace kavra::app
