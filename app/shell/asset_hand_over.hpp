#pragma once
// The asset thread's early hand-over: the AssetSet goes to the main thread as soon as it is loaded,
// so that the main thread (splash up) builds the sprite atlas while the asset thread goes on with
// the world map; the map then comes as the thread's join value.

#include <mutex>
#include <optional>

#include "app/shell/workers.hpp"

namespace kavra::app {

// One AssetSet passed from the asset thread to the main thread, once. Neither side blocks.
class AssetHandOver {
 public:
  // Asset thread: the set, which it touches no more afterwards.
  void put(AssetSet assets);
  // Main thread: the set once it was put, and only the first time.
  std::optional<AssetSet> take();

 private:
  std::mutex mutex_;
  std::optional<AssetSet> assets_;
};

// The asset thread's body: loads the assets, logs "loaded assets: {} sprites, {} items, {}
// outfits" (kavra_app, info), puts them into `hand_over`, then loads the world map and returns it
// (with an empty AssetSet).
LoadedAssets load_assets_handing_over(AssetHandOver& hand_over);

}  // namespace kavra::app
