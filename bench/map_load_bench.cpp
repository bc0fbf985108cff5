// Loading the world map: the whole load from the server data folder (items.kvx, the map file,
// the tile store) beside merely reading the same files' bytes.
//
// Goal: a map of 1024x1024 tiles parses at no less than half the speed of reading its bytes;
// the bytes-per-second counters of the two benchmarks side by side show the ratio.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/shell/asset_loading.hpp"
#include "app/shell/map_loading.hpp"
#include "assets/asset_file.hpp"
#include "assets/world_map.hpp"
#include "tests/support/heap_bytes.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"

namespace {

using namespace kavra;

constexpr int k_side = 1024;

// Grounds 4526..4533 (group 1), items 1987..2050, and 3031 always on top; server id = client id
// + 10000 so that every id is translated.
std::vector<std::uint8_t> synthetic_items() {
  test::KvxWriter writer;
  writer.version(3, 57, 1);
  for (std::uint16_t id = 4526; id <= 4533; ++id)
    writer.add(test::kvx_item(id, static_cast<std::uint16_t>(id - 4000), 1));
  for (std::uint16_t id = 1987; id <= 2050; ++id) writer.add(test::kvx_item(id, static_cast<std::uint16_t>(id - 1000)));
  test::KvxItem top = test::kvx_item(3031, 2031);
  top.always_on_top = true;
  top.top_order = 1;
  writer.add(top);
  return writer.bytes();
}

// 1024x1024 tiles on one floor in tile areas of 256x256; each tile has a ground and two items,
// one of them always on top.
std::vector<std::uint8_t> synthetic_map() {
  test::KvxwWriter writer({.version = 2, .width = k_side, .height = k_side, .items_major = 3, .items_minor = 57});
  for (int ay = 0; ay < k_side / 256; ++ay) {
    for (int ax = 0; ax < k_side / 256; ++ax) {
      writer.begin_area(static_cast<std::uint16_t>(1024 + 256 * ax), static_cast<std::uint16_t>(1024 + 256 * ay), 7);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
          writer.begin_tile(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
          writer.tile_item(static_cast<std::uint16_t>(4526 + (x ^ y) % 8));
          writer.item(static_cast<std::uint16_t>(1987 + x % 64));
          writer.item(3031);
          writer.end_tile();
        }
      }
      writer.end_area();
    }
  }
  return writer.finish();
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A server data folder holding the synthetic files, made once per run and pointed at by
// PELMORA_DATA_DIR.
struct DataFolder {
  DataFolder() {
    root = std::filesystem::temp_directory_path() / "kavra_bench_map_load";
    write_file(root / "items" / "items.kvx", synthetic_items());
    write_file(root / "world" / "Kavra74.kvxw", synthetic_map());
    bytes = std::filesystem::file_size(root / "items" / "items.kvx") +
            std::filesystem::file_size(root / "world" / "Kavra74.kvxw");
    ::setenv("PELMORA_DATA_DIR", root.c_str(), 1);
    ::unsetenv("PELMORA_MAP_FILE");
  }
  std::filesystem::path root;
  std::uintmax_t bytes = 0;
};

const DataFolder& data_folder() {
  static const DataFolder folder;
  return folder;
}

// The whole load: both files read and parsed, every tile built into the store.
void BM_MapLoadWhole(benchmark::State& state) {
  const DataFolder& folder = data_folder();
  for (auto _ : state) {
    assets::TileMap tiles = app::load_world_tiles();
    if (tiles.size() != std::size_t{k_side} * k_side) {
      state.SkipWithError("the synthetic map did not load");
      break;
    }
    benchmark::DoNotOptimize(tiles);
  }
  state.counters["tiles"] = double{k_side} * k_side;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_MapLoadWhole)->Unit(benchmark::kMillisecond);

// Only the tile store built from a parsed map.
void BM_MapBuildStore(benchmark::State& state) {
  const DataFolder& folder = data_folder();
  const auto items = app::load_items_kvx(folder.root / "items" / "items.kvx");
  const auto map = app::load_with_kvx(folder.root / "world" / "Kavra74.kvxw", &*items);
  if (!items || !map) {
    state.SkipWithError("the synthetic map did not parse");
    return;
  }
  // The store's size: what the allocator holds for it once it is built, measured outside the
  // timed runs.
  std::size_t store_bytes = 0;
  {
    const std::size_t before = test::heap_bytes_in_use();
    const assets::TileMap tiles = assets::build_world_map(*map, *items);
    store_bytes = test::heap_bytes_in_use() - before;
  }
  for (auto _ : state) {
    assets::TileMap tiles = assets::build_world_map(*map, *items);
    benchmark::DoNotOptimize(tiles);
  }
  state.counters["tiles"] = double{k_side} * k_side;
  state.counters["store_bytes_per_tile"] = static_cast<double>(store_bytes) / (double{k_side} * k_side);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_MapBuildStore)->Unit(benchmark::kMillisecond);

// Merely reading both files' bytes.
void BM_MapLoadPlainRead(benchmark::State& state) {
  const DataFolder& folder = data_folder();
  for (auto _ : state) {
    auto items = assets::read_asset_file(folder.root / "items" / "items.kvx");
    auto map = assets::read_asset_file(folder.root / "world" / "Kavra74.kvxw");
    if (!items || !map) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(items);
    benchmark::DoNotOptimize(map);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes));
}
BENCHMARK(BM_MapLoadPlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
