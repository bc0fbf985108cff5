#pragma once
// The large generated data set the summary benchmarks read: 40,000 sprites, 10,000 item types,
// and a world map of 1024 x 1024 tiles on floor 7 plus a smaller piece of floor 6 (about 1.18
// million tiles). Written once per run into a temporary folder by the tests' file writers, so
// nothing of it is shipped; the folder is laid out like the client's asset folder (Kavra.spr,
// Kavra.dat) and the server data folder (items/items.kvx, world/Kavra74.kvxw).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/types.hpp"
#include "tests/support/spr_writer.hpp"

namespace kavra::bench {

inline constexpr std::uint32_t k_large_sprites = 40000;
inline constexpr std::uint16_t k_large_item_types = 10000;
// Floor 7 is covered from (k_large_origin, k_large_origin) on, k_large_side tiles each way.
inline constexpr std::int32_t k_large_origin = 1024;
inline constexpr std::int32_t k_large_side = 1024;
// The layout Kavra.dat is written in.
inline constexpr core::ClientVersion k_large_dat_version = core::ClientVersion::Kavra772;

struct LargeSet {
  std::filesystem::path root;
  std::filesystem::path assets_dir;  // Kavra.spr, Kavra.dat
  std::filesystem::path data_dir;    // items/items.kvx, world/Kavra74.kvxw
  std::filesystem::path spr_path;
  std::filesystem::path dat_path;
  std::filesystem::path items_path;
  std::filesystem::path map_path;
  std::uint64_t map_tiles = 0;
};

// Written on first use; the files are removed when the program ends.
const LargeSet& large_set();

// 64 blob shapes of about 300 coloured pixels in 16 rows of runs, which the generated sprite
// files cycle over.
std::vector<std::vector<test::SpriteRun>> blob_sprite_shapes();

// A position on floor 7 of the large map from which most of the map can be walked: no blocking
// item stands on it or next to it.
core::Position large_set_centre();

}  // namespace kavra::bench
