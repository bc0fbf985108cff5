/*
 * Runs the start preparation as one asynchronous task whose future carries the result.
 */
#include "app/shell/start_preparation.hpp"

#include <utility>

#include "app/shell/dirs.hpp"

namespace kavra::app {

StartPreparationJob StartPreparationJob::start(const assets::DatFile& things, AssetThread::Watch map) {
  StartPreparationJob job;
  // The task owns the watch but only refers to things; destroying an untaken job blocks until the
  // task ends.
  job.result_ = std::async(std::launch::async, [&things, map = std::move(map)]() -> std::optional<StartPreparation> {
    const LoadedAssets* loaded = map.wait();
    if (loaded == nullptr) return std::nullopt;
    return prepare_start(loaded->map.tiles, things, load_start_augment(data_dir() / "items" / "items.kvx"));
  });
  return job;
}

}  // namespace kavra::app
