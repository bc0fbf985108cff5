// The start preparation made beside the atlas: it waits for the asset thread's map and gives what
// the same inputs give on the main thread, or nothing when the asset thread failed.
#include "app/shell/start_preparation.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/crash.hpp"
#include "app/shell/dirs.hpp"
#include "core/fatal.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

class StartPreparationBesideAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    env.unset("PELMORA_MAP_PREVIEW").unset("PELMORA_MAP_PREVIEW_POS").set("PELMORA_DATA_DIR", data.path().string());
    assets::ThingType ground;
    ground.id = 100;
    ground.set_minimap_color(30);
    ground.set_ground_speed(150);
    things.items = {ground};
  }

  // Floor-seven tiles on a coloured ground, and one on floor six.
  static WorldMap map() {
    assets::Tile tile;
    tile.ground = 100;
    WorldMap map;
    for (const core::Position position : {core::Position{100, 200, 7}, core::Position{131, 211, 7},
                                          core::Position{120, 205, 7}, core::Position{-50, 90, 6}}) {
      map.tiles[position] = tile;
    }
    return map;
  }

  testing::ScopedEnv env;
  testing::TempDir data;
  assets::DatFile things;
};

TEST_F(StartPreparationBesideAtlas, it_waits_for_the_map_and_gives_what_the_same_inputs_give) {
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  AssetThread thread = AssetThread::start([go] {
    go.wait();
    return LoadedAssets{{}, map()};
  });
  StartPreparationJob job = StartPreparationJob::start(things, thread.watch());
  ASSERT_TRUE(job.valid());
  // Taken while the map may still be loading: the taking waits for it.
  std::thread opener([&] { release.set_value(); });
  std::optional<StartPreparation> prepared = job.take();
  opener.join();

  ASSERT_TRUE(prepared.has_value());
  const WorldMap same = map();
  const StartPreparation expected =
      prepare_start(same.tiles, things, load_start_augment(data_dir() / "items" / "items.kvx"));
  EXPECT_EQ(prepared->view.map_preview, expected.view.map_preview);
  EXPECT_EQ(prepared->view.floor, 7);
  EXPECT_EQ(prepared->view.camera_centre, expected.view.camera_centre);
  EXPECT_EQ(prepared->augment.items_kvx, nullptr);
  ASSERT_EQ(prepared->minimap.size(), 1u);
  EXPECT_EQ(prepared->minimap.at(7).instances.size(), 3u);
  EXPECT_EQ(prepared->minimap.at(7).instances, expected.minimap.at(7).instances);
  // The thread's result is still there for the join.
  std::optional<LoadedAssets> joined = thread.join();
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(joined->map.tiles.size(), 4u);
}

TEST_F(StartPreparationBesideAtlas, a_failed_asset_thread_prepares_nothing) {
  CrashBox previous_box = set_crash_box([](const std::string&, const std::string&) {});
  core::FatalHook previous_hook = core::replace_fatal_hook([](const std::string&) {});
  install_crash_hook();

  AssetThread thread = AssetThread::start([]() -> LoadedAssets { core::fatal("Kavra.spr: no such file"); });
  StartPreparationJob job = StartPreparationJob::start(things, thread.watch());
  EXPECT_FALSE(job.take().has_value());
  EXPECT_FALSE(thread.join().has_value());

  core::replace_fatal_hook(previous_hook);
  set_crash_box(previous_box);
}

}  // namespace
}  // namespace kavra::app
