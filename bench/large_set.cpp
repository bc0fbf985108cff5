/*
 * Generates a sprite file, a thing type file, an item table and a world map that agree with each
 * other, and writes them to a temporary folder. The first call of the accessor at the end builds a
 * static owner object, whose constructor writes the four files in turn and whose destructor
 * removes the folder. The link between the files is id arithmetic: type flags, table entries and
 * map items derive an item's kind from the same constants, so a change to one must be carried to
 * the others. Tile contents come from a hash of the position, so the map's choices repeat on every
 * run.
 */
#include "bench/large_set.hpp"

#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "assets/dat_file.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"
#include "tests/support/spr_writer.hpp"

namespace kavra::bench {
namespace {

// Client ids 100 to 131 are grounds; from 132 on the item kinds repeat every 16 ids.
constexpr std::uint16_t k_first_ground = 100;
constexpr std::uint16_t k_ground_kinds = 32;
constexpr std::uint16_t k_first_other = k_first_ground + k_ground_kinds;
constexpr std::uint16_t k_kind_cycle = 16;
constexpr std::uint16_t k_server_offset = 10000;
// (10000 - 32) / 16 = 623 whole groups with no remainder, so the last group ends exactly at client
// id 10099.
constexpr std::uint16_t k_groups = (k_large_item_types - k_ground_kinds) / k_kind_cycle;

// Offsets within a group of 16 ids; offsets 6 to 15 have no name and become plain items through
// the default case of item_type.
enum Kind : std::uint16_t { Wall = 0, Stackable = 1, OnTop = 2, Elevated = 3, Field = 4, Lamp = 5 };

// Any group number is accepted because it wraps at k_groups: kind 2 of group 624 becomes group 1,
// so 132 + 16 + 2 = 150.
std::uint16_t item_of(std::uint16_t kind, std::uint32_t group) {
  return static_cast<std::uint16_t>(k_first_other + (group % k_groups) * k_kind_cycle + kind);
}

// Each coordinate goes through its unsigned 32-bit form, so a negative one is not sign-extended
// into the upper half before the multiplication.
std::uint32_t mix(std::int32_t x, std::int32_t y, std::int32_t z) {
  std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full ^
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(z)) * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sprite file: the blob shapes cycled over every sprite.
std::vector<std::uint8_t> sprites() {
  const std::vector<std::vector<test::SpriteRun>> shapes = blob_sprite_shapes();
  test::SprWriter writer;
  for (std::uint32_t id = 1; id <= k_large_sprites; ++id) writer.add_runs(shapes[id % 64]);
  return writer.bytes();
}

class SpriteIds {
 public:
  // The dimensions, layers, patterns and frames of the type must be final before this call, since
  // their product decides how many ids it gets.
  void fill(assets::ThingType& thing) {
    const std::size_t count = std::size_t{thing.width} * thing.height * thing.layers * thing.pattern_x *
                              thing.pattern_y * thing.pattern_z * thing.frames;
    ids_.resize(count);
    for (std::uint16_t& id : ids_) {
      id = static_cast<std::uint16_t>(next_);
      // Runs from 1 to k_large_sprites and back to 1, so 0 is never handed out and each id has a
      // sprite written by sprites().
      next_ = next_ % k_large_sprites + 1;
    }
    thing.set_sprite_ids(ids_);
  }

 private:
  std::uint32_t next_ = 1;
  // The ids of the last type filled; the writer copies them before the next fill.
  std::vector<std::uint16_t> ids_;
};

// Expects ids from k_first_ground up. Id 100 is a ground with speed 70 (100 % 8 = 4) and a 2 x 2
// pattern; id 133 is (133 - 132) % 16 = 1, a stackable.
assets::ThingType item_type(std::uint16_t id) {
  static constexpr std::array<std::uint16_t, 8> k_speeds = {100, 110, 125, 150, 70, 200, 100, 150};
  assets::ThingType t;
  if (id < k_first_other) {
    t.set_ground_speed(k_speeds[id % k_speeds.size()]);
    t.full_ground = true;
    t.set_minimap_color(static_cast<std::uint16_t>(id));
    t.pattern_x = t.pattern_y = id % 2 == 0 ? 2 : 1;
    return t;
  }
  switch ((id - k_first_other) % k_kind_cycle) {
    case Wall:
      t.not_walkable = t.block_projectile = t.not_moveable = true;
      t.set_minimap_color(0x56);
      break;
    case Stackable:
      t.stackable = t.pickupable = true;
      t.pattern_x = 4;
      t.pattern_y = 2;
      break;
    case OnTop:
      t.on_top = true;
      t.width = t.height = 2;
      break;
    case Elevated:
      t.on_bottom = true;
      t.set_elevation(8);
      break;
    case Field:
      t.avoid = true;
      t.frames = 4;
      break;
    case Lamp:
      t.set_light(assets::ThingLight{4, 215});
      t.frames = 3;
      break;
    default:
      t.pickupable = true;
      t.pattern_x = id % 3 == 0 ? 2 : 1;
      break;
  }
  return t;
}

std::vector<std::uint8_t> thing_types() {
  test::DatWriter writer(k_large_dat_version);
  // One counter serves items, outfits, effects and missiles, so sprite ids carry on from one
  // category to the next.
  SpriteIds ids;
  for (std::uint16_t i = 0; i < k_large_item_types; ++i) {
    assets::ThingType t = item_type(static_cast<std::uint16_t>(assets::k_first_item_id + i));
    ids.fill(t);
    writer.add_item(t);
  }
  const auto add = [&](assets::ThingCategory category, int count, std::uint8_t pattern_x, std::uint8_t layers,
                       std::uint8_t frames) {
    for (int i = 0; i < count; ++i) {
      assets::ThingType t;
      t.pattern_x = pattern_x;
      t.layers = layers;
      t.frames = frames;
      ids.fill(t);
      writer.add(category, t);
    }
  };
  add(assets::ThingCategory::Outfit, 400, 4, 2, 3);
  add(assets::ThingCategory::Effect, 100, 1, 1, 4);
  add(assets::ThingCategory::Missile, 60, 8, 1, 1);
  return writer.bytes();
}

std::vector<std::uint8_t> item_table() {
  test::KvxWriter writer;
  writer.version(3, 57, 1);
  for (std::uint16_t i = 0; i < k_large_item_types; ++i) {
    const auto client = static_cast<std::uint16_t>(assets::k_first_item_id + i);
    test::KvxItem item =
        test::kvx_item(static_cast<std::uint16_t>(client + k_server_offset), client, client < k_first_other ? 1 : 0);
    if (client >= k_first_other) {
      const std::uint16_t kind = (client - k_first_other) % k_kind_cycle;
      // These flags have to match what item_type sets for the same client id, as both files
      // describe one item.
      item.stackable = kind == Stackable;
      if (kind == OnTop) {
        item.always_on_top = true;
        item.top_order = 1;
      }
    }
    writer.add(item);
  }
  return writer.bytes();
}

bool near_centre(std::int32_t x, std::int32_t y, std::int32_t z) {
  const core::Position c = large_set_centre();
  return z == c.z && x >= c.x - 1 && x <= c.x + 1 && y >= c.y - 1 && y <= c.y + 1;
}

// One tile: a ground, then either a wall (6 %), a field (1 %) or up to two other items.
void write_tile(test::KvxwWriter& writer, std::int32_t x, std::int32_t y, std::int32_t z, std::uint8_t dx,
                std::uint8_t dy) {
  const std::uint32_t h = mix(x, y, z);
  writer.begin_tile(dx, dy);
  writer.tile_item(static_cast<std::uint16_t>(k_first_ground + h % k_ground_kinds + k_server_offset));
  const std::uint32_t roll = (h >> 8) % 100;
  // The upper 12 bits give 0 to 4095, which item_of reduces to a valid group.
  const std::uint32_t group = h >> 20;
  const auto server = [](std::uint16_t client) { return static_cast<std::uint16_t>(client + k_server_offset); };
  if (roll < 6 && !near_centre(x, y, z)) {
    writer.item(server(item_of(Wall, group)));
  } else if (roll < 7 && !near_centre(x, y, z)) {
    writer.item(server(item_of(Field, group)));
  } else {
    // Wall and Field are left out, so a tile that reaches this branch gets neither. Tiles near the
    // centre always end up here, even with a roll below 7, which keeps that 3 x 3 square free of
    // them.
    static constexpr std::array<std::uint16_t, 8> k_kinds = {Stackable, OnTop, Elevated, Lamp, 6, 7, 9, 12};
    for (std::uint32_t n = 0; n < (h >> 16) % 3; ++n) {
      // Item 0 picks its kind from hash bits 2 to 4 and item 1 from bits 6 to 8, so the two
      // choices do not share bits.
      const std::uint16_t kind = k_kinds[(h >> (4 * n + 2)) % k_kinds.size()];
      if (kind == Stackable) {
        writer.begin_item(server(item_of(kind, group + n))).item_subtype(static_cast<std::uint8_t>(1 + h % 100));
        writer.end_item();
      } else {
        writer.item(server(item_of(kind, group + n)));
      }
    }
  }
  writer.end_tile();
}

// Tile areas of 256 x 256 over a square of `side` tiles from (x0, y0) on floor z.
std::uint64_t write_floor(test::KvxwWriter& writer, std::int32_t x0, std::int32_t y0, std::int32_t side,
                          std::int32_t z) {
  std::uint64_t tiles = 0;
  // A side that is no multiple of 256 leaves smaller areas at the far edges: 360 tiles from 1324
  // give areas starting at 1324 and 1580, the second only 104 tiles wide.
  for (std::int32_t ay = y0; ay < y0 + side; ay += 256) {
    for (std::int32_t ax = x0; ax < x0 + side; ax += 256) {
      writer.begin_area(static_cast<std::uint16_t>(ax), static_cast<std::uint16_t>(ay), static_cast<std::uint8_t>(z));
      for (std::int32_t y = ay; y < std::min(ay + 256, y0 + side); ++y) {
        for (std::int32_t x = ax; x < std::min(ax + 256, x0 + side); ++x) {
          // The offsets within an area stay at 255 or below, which is why they fit in a byte.
          write_tile(writer, x, y, z, static_cast<std::uint8_t>(x - ax), static_cast<std::uint8_t>(y - ay));
          ++tiles;
        }
      }
      writer.end_area();
    }
  }
  return tiles;
}

struct OwnedSet : LargeSet {
  OwnedSet() {
    // The process id keeps programs running at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("kavra_bench_large_" + std::to_string(::getpid()));
    assets_dir = root / "assets";
    data_dir = root / "data";
    spr_path = assets_dir / "Kavra.spr";
    dat_path = assets_dir / "Kavra.dat";
    items_path = data_dir / "items" / "items.kvx";
    map_path = data_dir / "world" / "Kavra74.kvxw";
    write_file(spr_path, sprites());
    write_file(dat_path, thing_types());
    write_file(items_path, item_table());
    test::KvxwWriter writer(
        {.version = 2, .width = 2048 + 512, .height = 2048 + 512, .items_major = 3, .items_minor = 57});
    map_tiles = write_floor(writer, k_large_origin, k_large_origin, k_large_side, 7);
    // This piece spans 1324 to 1683 on both axes, inside floor 7's 1024 to 2047 and over its
    // centre at 1536. It adds 129,600 tiles to the 1,048,576 below.
    map_tiles += write_floor(writer, k_large_origin + 300, k_large_origin + 300, 360, 6);
    write_file(map_path, writer.finish());
  }
  ~OwnedSet() {
    // The overload with an error code is used so that a failed removal does not throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  // A copy would delete the folder while the other object still points to it.
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
};

}  // namespace

const LargeSet& large_set() {
  // Built once, on the first call, and destroyed at normal program exit, so the reference must not
  // be used after that.
  static const OwnedSet set;
  return set;
}

core::Position large_set_centre() {
  return core::Position{k_large_origin + k_large_side / 2, k_large_origin + k_large_side / 2, 7};
}

std::vector<std::vector<test::SpriteRun>> blob_sprite_shapes() {
  std::vector<std::vector<test::SpriteRun>> shapes;
  for (int s = 0; s < 64; ++s) {
    std::vector<test::SpriteRun> runs;
    // Each run is a count of skipped pixels followed by coloured ones. The first skips 8 rows of
    // 32 plus 0 to 7 columns, which sets the blob's left edge.
    runs.push_back({static_cast<std::uint16_t>(8 * 32 + s % 8), {}});
    for (int row = 0; row < 16; ++row) {
      // Widths go from 12 to 23, so even with a left edge at column 7 a row ends by column 29 and
      // does not spill into the next.
      const int width = 12 + (s + row) % 12;
      runs.back().pixels.assign(static_cast<std::size_t>(width),
                                test::Rgb{static_cast<std::uint8_t>(s * 4), 80, static_cast<std::uint8_t>(row * 16)});
      // Skipping the rest of 32 brings the next row back to the same left edge: after 12 pixels,
      // 20 are skipped. The next pass fills in this run's pixels.
      runs.push_back({static_cast<std::uint16_t>(32 - width), {}});
    }
    // The last pass leaves a run that has a skip but no pixels, so it is dropped.
    runs.pop_back();
    shapes.push_back(std::move(runs));
  }
  return shapes;
}

}  // namespace kavra::bench
