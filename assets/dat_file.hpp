#pragma once
// The thing-type file (Kavra.dat): flags, values and sprite-id blocks of every item, outfit,
// effect and missile, in either of its two layouts (see core::ClientVersion).

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/sprite_id_pool.hpp"
#include "core/types.hpp"

namespace kavra::assets {

class ByteCursor;

// The list a thing belongs to.
enum class ThingCategory : std::uint8_t {
  Item = 0,     // ids from 100
  Outfit = 1,   // ids from 1 (the looktype)
  Effect = 2,   // ids from 1
  Missile = 3,  // ids from 1
};

struct ThingLight {
  std::uint16_t level = 0;
  std::uint16_t color = 0;
  friend bool operator==(const ThingLight&, const ThingLight&) = default;
};

// Drawing offset in pixels.
struct ThingDisplacement {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  friend bool operator==(const ThingDisplacement&, const ThingDisplacement&) = default;
};

// The yes/no attributes of a thing type, for tables that name them (the readers and writers).
enum class ThingFlag : std::uint8_t {
  FloorChange,
  Container,
  Stackable,
  FluidContainer,
  Splash,
  Pickupable,
  NotWalkable,
  NotMoveable,
  Hangable,
  Rotatable,
  MultiUse,
  ForceUse,
  FullGround,
  LyingCorpse,
  AnimateAlways,
  OnBottom,
  OnTop,
  DontHide,
  BlockProjectile,
  Avoid,
};

// A thing type's run of sprite ids, held elsewhere (a SpriteIdPool); compared by content.
// Twelve bytes on a four-byte boundary, so that the type's small fields follow it without the
// padding a pointer's alignment would add.
class [[gnu::packed, gnu::aligned(4)]] SpriteIdRun {
 public:
  SpriteIdRun() = default;
  explicit SpriteIdRun(std::span<const std::uint16_t> ids) noexcept
      : data_(ids.data()), size_(static_cast<std::uint32_t>(ids.size())) {}
  std::span<const std::uint16_t> ids() const noexcept { return {data_, size_}; }
  friend bool operator==(const SpriteIdRun& a, const SpriteIdRun& b) noexcept {
    return std::ranges::equal(a.ids(), b.ids());
  }

 private:
  const std::uint16_t* data_ = nullptr;
  std::uint32_t size_ = 0;
};

// Flat: the sprite ids live in the table's pool, so a type owns no memory of its own. A table
// holds thousands of types and its size is most of a parse's time, so the values a type may
// lack are kept bare with one presence bit each beside the flags, behind accessors that give
// them as optionals.
struct ThingType {
  // The frame block's sprite ids in file order: width varies fastest, then height, layers,
  // pattern x, pattern y, pattern z, and frames slowest (see sprite_index).
  std::span<const std::uint16_t> sprite_ids() const noexcept { return sprites.ids(); }
  // Points the type at ids that outlive it (a run of the table's SpriteIdPool).
  void set_sprite_ids(std::span<const std::uint16_t> ids) noexcept { sprites = SpriteIdRun(ids); }

  SpriteIdRun sprites;

 private:
  // An absent value is held as zero, so that equal types compare equal member by member.
  std::uint16_t ground_speed_ = 0;
  std::uint16_t elevation_ = 0;
  std::uint16_t minimap_color_ = 0;
  ThingLight light_;
  ThingDisplacement displacement_;

 public:
  std::uint16_t id = 0;     // item id (100...), looktype, effect id or missile id
  std::uint8_t width = 1;   // in 32-pixel cells
  std::uint8_t height = 1;  // in 32-pixel cells
  std::uint8_t layers = 1;
  std::uint8_t pattern_x = 1;
  std::uint8_t pattern_y = 1;
  std::uint8_t pattern_z = 1;  // always 1 in the older layout
  std::uint8_t frames = 1;     // animation phases
  ThingCategory category = ThingCategory::Item;

  // One bit each, to keep the type small: a table holds thousands of them.
  bool floor_change : 1 = false;
  bool container : 1 = false;
  bool stackable : 1 = false;
  // Carries a fluid subtype; set by both the fluid-container and the splash attribute.
  bool fluid_container : 1 = false;
  bool splash : 1 = false;
  bool pickupable : 1 = false;
  bool not_walkable : 1 = false;
  bool not_moveable : 1 = false;
  bool hangable : 1 = false;
  bool rotatable : 1 = false;
  bool multi_use : 1 = false;
  bool force_use : 1 = false;
  bool full_ground : 1 = false;
  bool lying_corpse : 1 = false;
  bool animate_always : 1 = false;
  bool on_bottom : 1 = false;
  bool on_top : 1 = false;
  bool dont_hide : 1 = false;
  bool block_projectile : 1 = false;
  bool avoid : 1 = false;

 private:
  bool has_ground_speed_ : 1 = false;
  bool has_light_ : 1 = false;
  bool has_displacement_ : 1 = false;
  bool has_elevation_ : 1 = false;
  bool has_minimap_color_ : 1 = false;

 public:
  std::optional<std::uint16_t> ground_speed() const noexcept { return maybe(has_ground_speed_, ground_speed_); }
  std::optional<ThingLight> light() const noexcept { return maybe(has_light_, light_); }
  // Drawing offset in pixels.
  std::optional<ThingDisplacement> displacement() const noexcept { return maybe(has_displacement_, displacement_); }
  // Pixels by which the thing lifts what is drawn above it on the same square.
  std::optional<std::uint16_t> elevation() const noexcept { return maybe(has_elevation_, elevation_); }
  std::optional<std::uint16_t> minimap_color() const noexcept { return maybe(has_minimap_color_, minimap_color_); }

  void set_ground_speed(std::optional<std::uint16_t> v) noexcept { has_ground_speed_ = store(v, ground_speed_); }
  void set_light(std::optional<ThingLight> v) noexcept { has_light_ = store(v, light_); }
  void set_displacement(std::optional<ThingDisplacement> v) noexcept { has_displacement_ = store(v, displacement_); }
  void set_elevation(std::optional<std::uint16_t> v) noexcept { has_elevation_ = store(v, elevation_); }
  void set_minimap_color(std::optional<std::uint16_t> v) noexcept { has_minimap_color_ = store(v, minimap_color_); }

  // The flag member that `flag` names.
  bool flag(ThingFlag flag) const noexcept;
  void set_flag(ThingFlag flag, bool on) noexcept;

  // Index into sprite_ids() of one cell of one picture. The caller keeps every argument below
  // its count.
  std::size_t sprite_index(std::size_t frame, std::size_t pz, std::size_t py, std::size_t px, std::size_t layer,
                           std::size_t h, std::size_t w) const noexcept {
    return ((((((frame * pattern_z + pz) * pattern_y + py) * pattern_x + px) * layers + layer) * height + h) * width +
            w);
  }

  friend bool operator==(const ThingType&, const ThingType&) = default;

 private:
  template <class T>
  static std::optional<T> maybe(bool present, const T& value) noexcept {
    return present ? std::optional<T>(value) : std::nullopt;
  }
  // Keeps the value (zero when absent) and gives its presence.
  template <class T>
  static bool store(const std::optional<T>& v, T& value) noexcept {
    value = v.value_or(T{});
    return v.has_value();
  }
};

static_assert(sizeof(ThingType) <= 40, "a table holds thousands of thing types; keep them small");

inline constexpr std::uint16_t k_first_item_id = 100;

// The widest and tallest thing, in tiles, whose picture a sprite page of 2048 pixels holds. A thing
// type of the file that is larger is refused: it is read, then left as a placeholder (one empty
// sprite, every count 1) with a warning, so that nothing sized from it asks for gigabytes.
inline constexpr std::uint8_t k_max_thing_tiles = 64;

struct DatFile;
// What path finding asks of every item id (assets/world_map.hpp).
struct ItemPathTable;

// Keeps the ItemPathTable of a DatFile's item types once a search has worked it out, so that
// searches over the same types read each type once rather than once a search. The item types
// are made, merged and amended while the assets load, before any search; a table is kept only
// while the items stay the same list of the same length, and a copied or newly assigned DatFile
// works its own out again.
class ItemPathTableSlot {
 public:
  ItemPathTableSlot() = default;
  ItemPathTableSlot(const ItemPathTableSlot&) noexcept {}
  ItemPathTableSlot& operator=(const ItemPathTableSlot&) noexcept {
    const std::lock_guard lock(mutex_);
    table_.reset();
    return *this;
  }
  // The table follows from the item types, so it takes no part in comparing tables.
  friend bool operator==(const ItemPathTableSlot&, const ItemPathTableSlot&) noexcept { return true; }

 private:
  friend std::shared_ptr<const ItemPathTable> item_path_table(const DatFile& things);
  mutable std::mutex mutex_;  // guards the members below
  mutable std::shared_ptr<const ItemPathTable> table_;
  mutable const ThingType* items_ = nullptr;  // the list and length the table was made from
  mutable std::size_t count_ = 0;
};

struct DatFile {
  std::vector<ThingType> items;     // item id i is entry i - 100
  std::vector<ThingType> outfits;   // looktype l is entry l - 1
  std::vector<ThingType> effects;   // effect id e is entry e - 1
  std::vector<ThingType> missiles;  // missile id m is entry m - 1
  std::uint32_t signature = 0;      // the file's first four bytes
  // Where the types' sprite ids live; a copy of the table shares it.
  SpriteIdPool sprite_pool;
  // Made by path finding (item_path_table) when it first reads these types.
  ItemPathTableSlot path_table;

  // Stores `ids` in the pool and points `type` at them.
  void set_sprite_ids(ThingType& type, std::span<const std::uint16_t> ids) {
    type.set_sprite_ids(sprite_pool.store(ids));
  }
  void set_sprite_ids(ThingType& type, std::initializer_list<std::uint16_t> ids) {
    type.set_sprite_ids(sprite_pool.store(ids));
  }

  // The thing type of an id, or null when the id is below its list's first id or past its end.
  const ThingType* item(std::uint16_t id) const noexcept { return at(items, id, k_first_item_id); }
  const ThingType* outfit(std::uint16_t looktype) const noexcept { return at(outfits, looktype, 1); }
  const ThingType* effect(std::uint16_t id) const noexcept { return at(effects, id, 1); }
  const ThingType* missile(std::uint16_t id) const noexcept { return at(missiles, id, 1); }

  friend bool operator==(const DatFile&, const DatFile&) = default;

 private:
  static const ThingType* at(const std::vector<ThingType>& list, std::uint16_t id, std::uint16_t first) noexcept {
    if (id < first || static_cast<std::size_t>(id - first) >= list.size()) return nullptr;
    return &list[id - first];
  }
};

// Reads the whole file in the given layout. Bytes after the last missile are ignored.
AssetResult<DatFile> parse_dat(std::span<const std::uint8_t> bytes, core::ClientVersion version);

// Reads one list of the file (ids first_id to highest_id; none when highest_id < first_id)
// from where the cursor stands; the sprite ids go into `pool`.
AssetResult<std::vector<ThingType>> parse_things(ByteCursor& cursor, ThingCategory category, std::uint16_t first_id,
                                                 std::uint16_t highest_id, core::ClientVersion version,
                                                 SpriteIdPool& pool);

}  // namespace kavra::assets
