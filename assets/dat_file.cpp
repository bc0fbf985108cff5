#include "assets/dat_file.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "assets/byte_cursor.hpp"
#include "assets/prefault.hpp"
#include "core/log.hpp"

// Sections:
//   [SECTION] Attribute tables of the two layouts
//   [SECTION] Reading one thing
//   [SECTION] Flags by name
//   [SECTION] Reading the lists

namespace kavra::assets {
namespace {

using core::ClientVersion;

//-------------------------------------------------------------------------------------------------
// [SECTION] Attribute tables of the two layouts
//-------------------------------------------------------------------------------------------------

enum class Action : std::uint8_t {
  Unknown,         // rejected with UnknownAttribute
  End,             // 0xFF: the frame block follows
  Flag,            // sets `flag`
  Skip,            // passes `skip` payload bytes over
  Ground,          // u16 ground speed
  FluidContainer,  // sets fluid_container, clears splash; then passes `skip` bytes over
  Splash,          // sets fluid_container and splash; then passes `skip` bytes over
  Light,           // u16 level, u16 colour
  Elevation,       // u16
  Displacement,    // u16 x, u16 y; or, without payload, (8, 8)
  MinimapColor,    // u16
};

struct Rule {
  Action action = Action::Unknown;
  std::uint8_t skip = 0;
  ThingFlag flag = ThingFlag::FloorChange;
};

using RuleTable = std::array<Rule, 256>;

struct FlagByte {
  std::uint8_t byte;
  ThingFlag flag;
};

constexpr void set_flags(RuleTable& table, std::initializer_list<FlagByte> flags) {
  for (const FlagByte& f : flags) table[f.byte] = Rule{Action::Flag, 0, f.flag};
}

constexpr RuleTable make_740_rules() {
  RuleTable t{};
  t[0xFF] = {Action::End};
  t[0x00] = {Action::Ground};
  set_flags(t, {{0x01, ThingFlag::OnBottom},
                {0x02, ThingFlag::OnTop},
                {0x03, ThingFlag::Container},
                {0x04, ThingFlag::Stackable},
                {0x05, ThingFlag::MultiUse},
                {0x06, ThingFlag::ForceUse},
                {0x0B, ThingFlag::NotWalkable},
                {0x0C, ThingFlag::NotMoveable},
                {0x0D, ThingFlag::BlockProjectile},
                {0x0E, ThingFlag::Avoid},
                {0x0F, ThingFlag::Pickupable},
                {0x11, ThingFlag::FloorChange},
                {0x12, ThingFlag::FullGround},
                {0x17, ThingFlag::Rotatable},
                {0x18, ThingFlag::LyingCorpse},
                {0x19, ThingFlag::Hangable},
                {0x1C, ThingFlag::AnimateAlways}});
  t[0x07] = t[0x08] = {Action::Skip, 2};
  t[0x09] = {Action::FluidContainer, 0};
  t[0x0A] = {Action::Splash, 0};
  t[0x10] = {Action::Light};
  t[0x13] = {Action::Elevation};
  t[0x14] = {Action::Displacement};
  t[0x16] = {Action::MinimapColor};
  t[0x1A] = t[0x1B] = {Action::Skip, 0};
  t[0x1D] = {Action::Skip, 2};
  return t;
}

constexpr RuleTable make_772_rules() {
  RuleTable t{};
  t[0xFF] = {Action::End};
  t[0x00] = {Action::Ground};
  set_flags(t, {{0x02, ThingFlag::OnBottom},
                {0x03, ThingFlag::OnTop},
                {0x04, ThingFlag::Container},
                {0x05, ThingFlag::Stackable},
                {0x07, ThingFlag::MultiUse},
                {0x06, ThingFlag::ForceUse},
                {0x0C, ThingFlag::NotWalkable},
                {0x0D, ThingFlag::NotMoveable},
                {0x0E, ThingFlag::BlockProjectile},
                {0x0F, ThingFlag::Avoid},
                {0x10, ThingFlag::Pickupable},
                {0x17, ThingFlag::FloorChange},
                {0x1E, ThingFlag::FullGround},
                {0x14, ThingFlag::Rotatable},
                {0x1A, ThingFlag::LyingCorpse},
                {0x11, ThingFlag::Hangable},
                {0x1B, ThingFlag::AnimateAlways},
                {0x16, ThingFlag::DontHide}});
  t[0x08] = t[0x09] = {Action::Skip, 2};
  t[0x0A] = {Action::FluidContainer, 1};
  t[0x0B] = {Action::Splash, 1};
  t[0x15] = {Action::Light};
  t[0x19] = {Action::Elevation};
  t[0x18] = {Action::Displacement};
  t[0x1C] = {Action::MinimapColor};
  t[0x01] = t[0x12] = t[0x13] = t[0x1F] = {Action::Skip, 0};
  t[0x1D] = {Action::Skip, 2};
  return t;
}

constexpr RuleTable k_rules_740 = make_740_rules();
constexpr RuleTable k_rules_772 = make_772_rules();

// The smallest record a layout allows: the closing 0xFF and a frame block of a 1x1 thing with
// no sprites. Bounds how many records the bytes left can hold.
std::size_t min_record_size(ClientVersion version) { return version == ClientVersion::Kavra772 ? 8 : 7; }

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading one thing
//-------------------------------------------------------------------------------------------------

// Reads attributes up to the closing 0xFF. False when an attribute byte has no rule in the
// layout (`unknown` is that byte); a read past the end is left in the cursor.
bool read_attributes(ByteCursor& cursor, const RuleTable& rules, bool has_pair_payload, ThingType& thing,
                     std::uint8_t& unknown) noexcept {
  for (;;) {
    const std::uint8_t attr = cursor.u8();
    if (cursor.failed()) return true;
    const Rule& rule = rules[attr];
    switch (rule.action) {
      case Action::Unknown:
        unknown = attr;
        return false;
      case Action::End:
        return true;
      case Action::Flag:
        thing.set_flag(rule.flag, true);
        break;
      case Action::Skip:
        cursor.pass(rule.skip);
        break;
      case Action::Ground:
        thing.set_ground_speed(cursor.u16());
        break;
      case Action::FluidContainer:
        thing.fluid_container = true;
        thing.splash = false;
        cursor.pass(rule.skip);
        break;
      case Action::Splash:
        thing.fluid_container = true;
        thing.splash = true;
        cursor.pass(rule.skip);
        break;
      case Action::Light: {
        const std::uint16_t level = cursor.u16();
        const std::uint16_t color = cursor.u16();
        thing.set_light(ThingLight{level, color});
        break;
      }
      case Action::Elevation:
        thing.set_elevation(cursor.u16());
        break;
      case Action::Displacement: {
        if (!has_pair_payload) {
          thing.set_displacement(ThingDisplacement{8, 8});
          break;
        }
        const std::uint16_t x = cursor.u16();
        const std::uint16_t y = cursor.u16();
        thing.set_displacement(ThingDisplacement{x, y});
        break;
      }
      case Action::MinimapColor:
        thing.set_minimap_color(cursor.u16());
        break;
    }
  }
}

void read_frame_block(ByteCursor& cursor, ClientVersion version, ThingType& thing, SpriteIdPool& pool) {
  // The counts take at most 8 bytes; when that many are left they are read without a check each.
  if (cursor.remaining() >= 8) {
    const std::uint8_t* p = cursor.bytes().data() + cursor.position();
    std::size_t used = 0;
    thing.width = p[used++];
    thing.height = p[used++];
    if (thing.width > 1 || thing.height > 1) ++used;  // exact size, passed over
    thing.layers = p[used++];
    thing.pattern_x = p[used++];
    thing.pattern_y = p[used++];
    thing.pattern_z = version == ClientVersion::Kavra772 ? p[used++] : 1;
    thing.frames = p[used++];
    cursor.seek(cursor.position() + used);
  } else {
    // Near the end of the data each count is checked, so that a missing one is named.
    thing.width = cursor.u8();
    thing.height = cursor.u8();
    if (thing.width > 1 || thing.height > 1) cursor.pass(1);  // exact size
    thing.layers = cursor.u8();
    thing.pattern_x = cursor.u8();
    thing.pattern_y = cursor.u8();
    thing.pattern_z = version == ClientVersion::Kavra772 ? cursor.u8() : 1;
    thing.frames = cursor.u8();
    if (cursor.failed()) return;
  }

  // Seven byte counts multiply to at most 255^7 (about 7e16), which fits in 64 bits. The list
  // is allocated only when the file holds all of it, so a hostile count cannot allocate more
  // than the file's size; the failure is the same as reading the ids one by one: at the first
  // id that is not wholly there.
  const std::uint64_t count = std::uint64_t{thing.width} * thing.height * thing.layers * thing.pattern_x *
                              thing.pattern_y * thing.pattern_z * thing.frames;
  if (count > cursor.remaining() / 2) {
    cursor.pass(cursor.remaining() / 2 * 2);
    cursor.u16();
    return;
  }
  const std::span<std::uint16_t> ids = pool.allocate(static_cast<std::size_t>(count));
  cursor.u16_array(ids);
  thing.set_sprite_ids(ids);
}

std::string_view category_name(ThingCategory category) {
  switch (category) {
    case ThingCategory::Item:
      return "item";
    case ThingCategory::Outfit:
      return "outfit";
    case ThingCategory::Effect:
      return "effect";
    case ThingCategory::Missile:
      return "missile";
  }
  return "thing";
}

// A thing larger than a sprite page holds keeps its flags and values but loses its pictures.
void refuse_oversized(ThingType& thing, SpriteIdPool& pool) {
  log::warn("kavra_assets",
            "thing type {} ({}) is {} x {} tiles, larger than a sprite page holds ({} x {}); it is drawn as nothing",
            thing.id, category_name(thing.category), thing.width, thing.height, k_max_thing_tiles, k_max_thing_tiles);
  thing.width = thing.height = thing.layers = thing.pattern_x = thing.pattern_y = thing.pattern_z = thing.frames = 1;
  const std::span<std::uint16_t> empty = pool.allocate(1);
  empty[0] = 0;
  thing.set_sprite_ids(empty);
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Flags by name
//-------------------------------------------------------------------------------------------------

bool ThingType::flag(ThingFlag flag) const noexcept {
  switch (flag) {
    case ThingFlag::FloorChange:
      return floor_change;
    case ThingFlag::Container:
      return container;
    case ThingFlag::Stackable:
      return stackable;
    case ThingFlag::FluidContainer:
      return fluid_container;
    case ThingFlag::Splash:
      return splash;
    case ThingFlag::Pickupable:
      return pickupable;
    case ThingFlag::NotWalkable:
      return not_walkable;
    case ThingFlag::NotMoveable:
      return not_moveable;
    case ThingFlag::Hangable:
      return hangable;
    case ThingFlag::Rotatable:
      return rotatable;
    case ThingFlag::MultiUse:
      return multi_use;
    case ThingFlag::ForceUse:
      return force_use;
    case ThingFlag::FullGround:
      return full_ground;
    case ThingFlag::LyingCorpse:
      return lying_corpse;
    case ThingFlag::AnimateAlways:
      return animate_always;
    case ThingFlag::OnBottom:
      return on_bottom;
    case ThingFlag::OnTop:
      return on_top;
    case ThingFlag::DontHide:
      return dont_hide;
    case ThingFlag::BlockProjectile:
      return block_projectile;
    case ThingFlag::Avoid:
      return avoid;
  }
  return false;
}

void ThingType::set_flag(ThingFlag flag, bool on) noexcept {
  switch (flag) {
    case ThingFlag::FloorChange:
      floor_change = on;
      return;
    case ThingFlag::Container:
      container = on;
      return;
    case ThingFlag::Stackable:
      stackable = on;
      return;
    case ThingFlag::FluidContainer:
      fluid_container = on;
      return;
    case ThingFlag::Splash:
      splash = on;
      return;
    case ThingFlag::Pickupable:
      pickupable = on;
      return;
    case ThingFlag::NotWalkable:
      not_walkable = on;
      return;
    case ThingFlag::NotMoveable:
      not_moveable = on;
      return;
    case ThingFlag::Hangable:
      hangable = on;
      return;
    case ThingFlag::Rotatable:
      rotatable = on;
      return;
    case ThingFlag::MultiUse:
      multi_use = on;
      return;
    case ThingFlag::ForceUse:
      force_use = on;
      return;
    case ThingFlag::FullGround:
      full_ground = on;
      return;
    case ThingFlag::LyingCorpse:
      lying_corpse = on;
      return;
    case ThingFlag::AnimateAlways:
      animate_always = on;
      return;
    case ThingFlag::OnBottom:
      on_bottom = on;
      return;
    case ThingFlag::OnTop:
      on_top = on;
      return;
    case ThingFlag::DontHide:
      dont_hide = on;
      return;
    case ThingFlag::BlockProjectile:
      block_projectile = on;
      return;
    case ThingFlag::Avoid:
      avoid = on;
      return;
  }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Reading the lists
//-------------------------------------------------------------------------------------------------

AssetResult<std::vector<ThingType>> parse_things(ByteCursor& cursor, ThingCategory category, std::uint16_t first_id,
                                                 std::uint16_t highest_id, ClientVersion version, SpriteIdPool& pool) {
  const std::size_t count = highest_id >= first_id ? std::size_t{highest_id} - first_id + 1 : 0;
  const RuleTable& rules = version == ClientVersion::Kavra772 ? k_rules_772 : k_rules_740;
  const bool has_pair_payload = version == ClientVersion::Kavra772;

  std::vector<ThingType> things;
  things.reserve(std::min(count, cursor.remaining() / min_record_size(version)));
  prefault_for_write(things.data(), things.capacity() * sizeof(ThingType));
  for (std::size_t i = 0; i < count; ++i) {
    // Built in place; on failure the whole list is dropped anyway.
    ThingType& thing = things.emplace_back();
    thing.id = static_cast<std::uint16_t>(first_id + i);
    thing.category = category;
    std::uint8_t unknown = 0;
    if (!read_attributes(cursor, rules, has_pair_payload, thing, unknown)) {
      return std::unexpected(AssetError::UnknownAttribute{unknown, thing.id});
    }
    if (!cursor.failed()) read_frame_block(cursor, version, thing, pool);
    if (cursor.failed()) return std::unexpected(cursor.error());
    if (thing.width > k_max_thing_tiles || thing.height > k_max_thing_tiles) refuse_oversized(thing, pool);
  }
  return things;
}

AssetResult<DatFile> parse_dat(std::span<const std::uint8_t> bytes, ClientVersion version) {
  ByteCursor cursor(bytes);
  DatFile dat;
  dat.signature = cursor.u32();
  std::uint16_t highest[4];
  for (std::uint16_t& h : highest) h = cursor.u16();
  if (cursor.failed()) return std::unexpected(cursor.error());
  // Every id takes two bytes of the file, so one block holds them all.
  dat.sprite_pool.reserve(cursor.remaining() / 2);

  struct List {
    std::vector<ThingType>* out;
    ThingCategory category;
    std::uint16_t first_id;
  };
  const List lists[4] = {{&dat.items, ThingCategory::Item, k_first_item_id},
                         {&dat.outfits, ThingCategory::Outfit, 1},
                         {&dat.effects, ThingCategory::Effect, 1},
                         {&dat.missiles, ThingCategory::Missile, 1}};
  for (int i = 0; i < 4; ++i) {
    auto things = parse_things(cursor, lists[i].category, lists[i].first_id, highest[i], version, dat.sprite_pool);
    if (!things) return std::unexpected(std::move(things.error()));
    *lists[i].out = std::move(*things);
  }
  return dat;
}

}  // namespace kavra::assets
