#pragma once
// The records of the custom content manifest ("items.toml" in the pack folder): new item types,
// new creature outfits and new images for existing items, and the reader that maps the TOML text
// onto them. Plain values; including this costs <string>, <vector> and <variant>, not the TOML
// library.
//
// The reader only maps kinds and widths; the tests of values (counts at least 1, scale, light,
// slot, capacity, frame time, display scale, sheet sizes) belong to the pack loader.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kavra::assets {

//-----------------------------------------------------------------------------
// [SECTION] Free-form attribute values
//-----------------------------------------------------------------------------

// A TOML date, time or date-time, held as its TOML text ("1979-05-27T07:32:00Z").
struct AttributeDatetime {
  std::string text;
  friend bool operator==(const AttributeDatetime&, const AttributeDatetime&) = default;
};

struct AttributeValue;

// A table of attribute values, its keys sorted by their bytes and unique.
struct AttributeTable {
  std::vector<std::pair<std::string, AttributeValue>> entries;

  // Declared here and defaulted below, once AttributeValue is complete: the tables nest.
  AttributeTable() noexcept;
  AttributeTable(const AttributeTable&);
  AttributeTable(AttributeTable&&) noexcept;
  AttributeTable& operator=(const AttributeTable&);
  AttributeTable& operator=(AttributeTable&&) noexcept;
  ~AttributeTable();

  bool empty() const noexcept;
  std::size_t size() const noexcept;
  // The value under a key, or null.
  const AttributeValue* find(std::string_view key) const noexcept;

  friend bool operator==(const AttributeTable&, const AttributeTable&);
};

// Any TOML value: text, integer, float, boolean, date/time, array or table, nested to any depth.
struct AttributeValue {
  std::variant<std::string, std::int64_t, double, bool, AttributeDatetime, std::vector<AttributeValue>, AttributeTable>
      value;

  friend bool operator==(const AttributeValue&, const AttributeValue&);
};

// Defined here, where AttributeValue is complete.
inline AttributeTable::AttributeTable() noexcept = default;
inline AttributeTable::AttributeTable(const AttributeTable&) = default;
inline AttributeTable::AttributeTable(AttributeTable&&) noexcept = default;
inline AttributeTable& AttributeTable::operator=(const AttributeTable&) = default;
inline AttributeTable& AttributeTable::operator=(AttributeTable&&) noexcept = default;
inline AttributeTable::~AttributeTable() = default;
inline bool AttributeTable::empty() const noexcept { return entries.empty(); }
inline std::size_t AttributeTable::size() const noexcept { return entries.size(); }

//-----------------------------------------------------------------------------
// [SECTION] Definitions
//-----------------------------------------------------------------------------

// Two values of a TOML array: [width, height], [level, colour], [x, y].
using PairU8 = std::array<std::uint8_t, 2>;
using PairU16 = std::array<std::uint16_t, 2>;

// One new item type. Fields in the manifest's key order.
struct ItemDef {
  std::uint16_t client_id = 0;  // required
  std::string sprite;           // required: the sheet, a name inside the pack folder
  std::uint8_t frames = 1;
  PairU8 tiles{1, 1};
  std::uint8_t scale = 1;  // 1: 32-pixel tiles, 2: 64-pixel tiles
  std::optional<std::string> name;
  std::optional<std::string> article;
  std::optional<std::uint32_t> weight;
  std::optional<std::string> description;
  bool pickupable = false;
  bool stackable = false;
  bool container = false;
  bool multi_use = false;
  bool force_use = false;
  bool not_walkable = false;
  bool not_moveable = false;
  bool block_projectile = false;
  bool avoid = false;
  bool on_top = false;
  bool on_bottom = false;
  bool hangable = false;
  bool rotatable = false;
  bool full_ground = false;
  bool floor_change = false;
  bool lying_corpse = false;
  // Not set: the item type animates always exactly when it has two or more frames.
  std::optional<bool> animate_always;
  std::optional<std::uint16_t> ground_speed;
  std::optional<PairU16> light;  // level, colour
  std::optional<std::uint16_t> elevation;
  std::optional<PairU16> displacement;  // x, y
  std::optional<std::uint16_t> minimap_color;
  bool soft_alpha = false;
  std::optional<std::uint16_t> frame_ms;
  std::optional<std::string> slot;
  std::optional<std::uint16_t> capacity;
  std::optional<float> display_scale;
  AttributeTable attributes;

  friend bool operator==(const ItemDef&, const ItemDef&) = default;
};

// One new creature outfit. Fields in the manifest's key order.
struct CreatureDef {
  std::uint16_t looktype = 0;  // required
  std::string sprite;          // required
  std::optional<std::string> mask;
  std::uint8_t walk_frames = 3;
  PairU8 tiles{1, 1};
  std::uint8_t scale = 1;
  std::optional<std::string> name;

  friend bool operator==(const CreatureDef&, const CreatureDef&) = default;
};

// New images for an item type of the thing-type file. Fields in the manifest's key order.
struct OverrideDef {
  std::uint16_t client_id = 0;  // required
  std::string sprite;           // required
  std::uint8_t frames = 1;
  PairU8 tiles{1, 1};
  std::uint8_t scale = 1;
  std::optional<std::string> name;

  friend bool operator==(const OverrideDef&, const OverrideDef&) = default;
};

// The whole manifest: each list in file order.
struct Manifest {
  std::vector<ItemDef> item;
  std::vector<CreatureDef> creature;
  std::vector<OverrideDef> override;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

//-----------------------------------------------------------------------------
// [SECTION] Reading
//-----------------------------------------------------------------------------

// Parses the manifest text as TOML and maps it onto a Manifest. All or nothing: the first
// offending place in the file refuses the whole manifest. The error text gives the line and
// column, shows that source line with a marker under the place and ends with the message.
std::expected<Manifest, std::string> parse_manifest(std::string_view text);

}  // namespace kavra::assets
