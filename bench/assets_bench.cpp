// Data-file reader throughput.
//
// Goals: the fixed-field and index readers at 1 GB/s or more; decoding all 65,535 possible
// sprites in 50 ms or less on one core; a 1024x1024-tile map parsing at no less than half the
// speed of merely reading its bytes.
//
// Sections:
//   [SECTION] Fixed-field readers
//   [SECTION] Sprite decoding
//   [SECTION] World map

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "assets/asset_file.hpp"
#include "assets/byte_cursor.hpp"
#include "assets/dat_file.hpp"
#include "assets/kvxw_map.hpp"
#include "assets/sprite_sheet.hpp"
#include "bench/fresh_memory.hpp"
#include "bench/large_set.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/kvxw_writer.hpp"
#include "tests/support/spr_writer.hpp"

namespace {

using namespace kavra;

//-------------------------------------------------------------------------------------------------
// [SECTION] Fixed-field readers
//-------------------------------------------------------------------------------------------------

// One 32-bit read at a time through the checked cursor.
void BM_ByteCursorU32(benchmark::State& state) {
  std::vector<std::uint8_t> bytes(64 << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  for (auto _ : state) {
    assets::ByteCursor cursor(bytes);
    std::uint32_t sum = 0;
    while (cursor.remaining() >= 4) sum += *cursor.read_u32();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ByteCursorU32)->Unit(benchmark::kMillisecond);

// The index of a full sprite file (65,535 offsets); includes copying the file into the sheet.
void BM_ParseSprIndex(benchmark::State& state) {
  bench::use_fresh_memory();
  std::vector<std::uint8_t> bytes(6 + 4 * 65535, 0);
  bytes[4] = bytes[5] = 0xFF;
  for (auto _ : state) {
    auto sheet = assets::parse_spr(bytes);
    benchmark::DoNotOptimize(sheet);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseSprIndex)->Unit(benchmark::kMicrosecond);

// A thing-type file of 30,000 items with a typical mix of attributes, plus outfits.
std::vector<std::uint8_t> synthetic_dat() {
  test::DatWriter writer(core::ClientVersion::Kavra772);
  for (int i = 0; i < 30000; ++i) {
    assets::ThingType t;
    switch (i % 4) {
      case 0:
        t.set_ground_speed(150);
        t.full_ground = true;
        t.set_minimap_color(0x81);
        break;
      case 1:
        t.not_walkable = t.block_projectile = t.not_moveable = true;
        t.width = t.height = 2;
        break;
      case 2:
        t.stackable = t.pickupable = true;
        t.pattern_x = 4;
        t.pattern_y = 2;
        break;
      default:
        t.set_light(assets::ThingLight{4, 215});
        t.frames = 3;
        t.on_top = true;
        break;
    }
    const std::vector<std::uint16_t> ids(std::size_t{t.width} * t.height * t.pattern_x * t.pattern_y * t.frames,
                                         static_cast<std::uint16_t>(i));
    t.set_sprite_ids(ids);
    writer.add_item(t);
  }
  for (int i = 0; i < 1000; ++i) {
    assets::ThingType outfit;
    outfit.layers = 2;
    outfit.pattern_x = 4;
    outfit.frames = 3;
    const std::vector<std::uint16_t> ids(24, static_cast<std::uint16_t>(i));
    outfit.set_sprite_ids(ids);
    writer.add(assets::ThingCategory::Outfit, outfit);
  }
  return writer.bytes();
}

void BM_ParseDat(benchmark::State& state) {
  bench::use_fresh_memory();
  const std::vector<std::uint8_t> bytes = synthetic_dat();
  for (auto _ : state) {
    auto dat = assets::parse_dat(bytes, core::ClientVersion::Kavra772);
    if (!dat) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(dat);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseDat)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// [SECTION] Sprite decoding
//-------------------------------------------------------------------------------------------------

// A full sheet of 65,535 sprites, each a blob of about 300 coloured pixels in 16 rows of runs
// (64 shapes cycled, every sprite with its own data block).
const assets::SpriteSheet& full_sheet() {
  static const assets::SpriteSheet sheet = [] {
    const std::vector<std::vector<test::SpriteRun>> shapes = bench::blob_sprite_shapes();
    test::SprWriter writer;
    for (int id = 1; id <= 65535; ++id) writer.add_runs(shapes[static_cast<std::size_t>(id % 64)]);
    auto parsed = assets::parse_spr(writer.bytes());
    return std::move(*parsed);
  }();
  return sheet;
}

void BM_DecodeAllSprites(benchmark::State& state) {
  const assets::SpriteSheet& sheet = full_sheet();
  assets::SpritePixels pixels;
  for (auto _ : state) {
    for (std::size_t id = 1; id <= sheet.sprite_count(); ++id) {
      auto ok = sheet.decode_sprite_into(static_cast<std::uint16_t>(id), pixels);
      benchmark::DoNotOptimize(ok);
      benchmark::DoNotOptimize(pixels.data());
    }
  }
  state.counters["sprites"] = static_cast<double>(sheet.sprite_count());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.data.size()));
}
BENCHMARK(BM_DecodeAllSprites)->Unit(benchmark::kMillisecond);

// The same through the by-value decoder that most callers use.
void BM_DecodeAllSpritesByValue(benchmark::State& state) {
  const assets::SpriteSheet& sheet = full_sheet();
  for (auto _ : state) {
    for (std::size_t id = 1; id <= sheet.sprite_count(); ++id) {
      auto pixels = sheet.decode_sprite(static_cast<std::uint16_t>(id));
      benchmark::DoNotOptimize(pixels);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sheet.data.size()));
}
BENCHMARK(BM_DecodeAllSpritesByValue)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// [SECTION] World map
//-------------------------------------------------------------------------------------------------

// 1024x1024 tiles on one floor, in 16 tile areas of 256x256; each tile has a ground property and
// two item nodes, one of them with a count property.
const std::vector<std::uint8_t>& synthetic_map() {
  static const std::vector<std::uint8_t> bytes = [] {
    test::KvxwWriter writer({.version = 2, .width = 1024, .height = 1024});
    for (int ay = 0; ay < 4; ++ay) {
      for (int ax = 0; ax < 4; ++ax) {
        writer.begin_area(static_cast<std::uint16_t>(1024 + 256 * ax), static_cast<std::uint16_t>(1024 + 256 * ay), 7);
        for (int y = 0; y < 256; ++y) {
          for (int x = 0; x < 256; ++x) {
            writer.begin_tile(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
            writer.tile_item(static_cast<std::uint16_t>(4526 + (x ^ y) % 8));
            writer.item(static_cast<std::uint16_t>(1987 + x % 64));
            writer.begin_item(3031).item_subtype(static_cast<std::uint8_t>(1 + y % 100)).end_item();
            writer.end_tile();
          }
        }
        writer.end_area();
      }
    }
    return writer.finish();
  }();
  return bytes;
}

void BM_KvxwParse(benchmark::State& state) {
  bench::use_fresh_memory();
  const std::vector<std::uint8_t>& bytes = synthetic_map();
  for (auto _ : state) {
    auto map = assets::KvxwMap::parse_with_kvx(bytes, nullptr);
    if (!map || map->tiles.size() != 1024 * 1024) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(map);
  }
  state.counters["tiles"] = 1024.0 * 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_KvxwParse)->Unit(benchmark::kMillisecond);

// Merely reading the same bytes from a file (the system's page cache after the first pass).
void BM_KvxwReadFile(benchmark::State& state) {
  bench::use_fresh_memory();
  const std::vector<std::uint8_t>& bytes = synthetic_map();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kavra_bench_map.kvxw";
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    auto read = assets::read_asset_file(path);
    if (!read || read->size() != bytes.size()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_KvxwReadFile)->Unit(benchmark::kMillisecond);

// Touching every byte once in memory: the upper bound of any single pass.
void BM_KvxwScanBytes(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = synthetic_map();
  for (auto _ : state) {
    std::uint64_t sum = std::accumulate(bytes.begin(), bytes.end(), std::uint64_t{0});
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_KvxwScanBytes)->Unit(benchmark::kMillisecond);

}  // namespace
