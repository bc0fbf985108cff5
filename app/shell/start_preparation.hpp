#pragma once
// The start preparation (app_start.hpp) made on a worker while the main thread builds the sprite
// atlas: it waits for the asset thread's map, then loads the item augment and works out the start
// view and the start floor's minimap squares, so that none of it waits for the atlas.

#include <future>
#include <optional>

#include "app/shell/app_start.hpp"
#include "app/shell/workers.hpp"

namespace kavra::app {

class StartPreparationJob {
 public:
  // No job: valid() is false.
  StartPreparationJob() = default;

  // Starts the worker. `things` stays in place until the result is taken, and the asset thread
  // is joined only after that.
  static StartPreparationJob start(const assets::DatFile& things, AssetThread::Watch map);

  bool valid() const { return result_.valid(); }
  // Waits for the worker; none when the asset thread failed. Once only.
  std::optional<StartPreparation> take() { return result_.get(); }

 private:
  std::future<std::optional<StartPreparation>> result_;
};

}  // namespace kavra::app
