#include "assets/dat_file.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "assets/byte_cursor.hpp"
#include "assets/prefault.hpp"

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

// The same rules for the unchecked reader, which gathers a type's flags and the presence of its
// values in one mask and its values in slots, and writes them into the type once at the end.
enum class AttributeKind : std::uint8_t {
  Unknown,
  End,
  Flag,         // no payload
  FlagAndByte,  // one payload byte, passed over
  Skip2,        // two payload bytes, passed over
  // Flag, FlagAndByte and Skip2 clear `clear` in the mask and set `bits`.
  Word,               // one 16-bit value
  Pair,               // two 16-bit values
  FixedDisplacement,  // no payload: (8, 8)
};

// Bits 0 to 19 of the mask are the flags (by ThingFlag); the values' presence bits follow.
constexpr std::uint32_t k_has_ground = 1u << 20;
constexpr std::uint32_t k_has_light = 1u << 21;
constexpr std::uint32_t k_has_displacement = 1u << 22;
constexpr std::uint32_t k_has_elevation = 1u << 23;
constexpr std::uint32_t k_has_minimap = 1u << 24;
constexpr std::uint32_t k_flag_bits = (1u << 20) - 1;

constexpr std::uint32_t flag_bit(ThingFlag flag) { return 1u << static_cast<unsigned>(flag); }

enum ValueSlot : std::uint8_t {
  k_slot_ground = 0,        // spare 1
  k_slot_light = 2,         // level, colour
  k_slot_elevation = 4,     // spare 5
  k_slot_displacement = 6,  // x, y
  k_slot_minimap = 8,       // spare 9
  k_slot_spare = 10,        // and 11
  k_slot_count = 12,
};

struct AttributeStep {
  std::uint32_t bits = 0;
  std::uint32_t clear = 0;
  AttributeKind kind = AttributeKind::Unknown;
  std::uint8_t slot = k_slot_spare;
};

using AttributeStepTable = std::array<AttributeStep, 256>;

constexpr AttributeStepTable make_attribute_steps(const RuleTable& rules, bool has_pair_payload) {
  AttributeStepTable t{};
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const Rule& rule = rules[i];
    AttributeStep& step = t[i];
    // Payloads of passed attributes are 0 or 2 bytes, and of fluid attributes 0 or 1.
    const AttributeKind passed = rule.skip == 0   ? AttributeKind::Flag
                                 : rule.skip == 1 ? AttributeKind::FlagAndByte
                                                  : AttributeKind::Skip2;
    switch (rule.action) {
      case Action::Unknown:
        step.kind = AttributeKind::Unknown;
        break;
      case Action::End:
        step.kind = AttributeKind::End;
        break;
      case Action::Flag:
        step = {flag_bit(rule.flag), 0, AttributeKind::Flag, k_slot_spare};
        break;
      case Action::Skip:
        step = {0, 0, passed, k_slot_spare};
        break;
      case Action::Ground:
        step = {k_has_ground, 0, AttributeKind::Word, k_slot_ground};
        break;
      case Action::FluidContainer:
        step = {flag_bit(ThingFlag::FluidContainer), flag_bit(ThingFlag::Splash), passed, k_slot_spare};
        break;
      case Action::Splash:
        step = {flag_bit(ThingFlag::FluidContainer) | flag_bit(ThingFlag::Splash), 0, passed, k_slot_spare};
        break;
      case Action::Light:
        step = {k_has_light, 0, AttributeKind::Pair, k_slot_light};
        break;
      case Action::Elevation:
        step = {k_has_elevation, 0, AttributeKind::Word, k_slot_elevation};
        break;
      case Action::Displacement:
        step = {k_has_displacement, 0, has_pair_payload ? AttributeKind::Pair : AttributeKind::FixedDisplacement,
                k_slot_displacement};
        break;
      case Action::MinimapColor:
        step = {k_has_minimap, 0, AttributeKind::Word, k_slot_minimap};
        break;
    }
  }
  return t;
}

constexpr AttributeStepTable k_steps_740 = make_attribute_steps(k_rules_740, false);
constexpr AttributeStepTable k_steps_772 = make_attribute_steps(k_rules_772, true);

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

// The type's one-bit members lie in one word right after `category`, in the order of the
// mask's bits, wherever the compiler lays bit-fields out from the low bit up. Checked once; a
// layout that differs sets the flags one by one.
unsigned char* flag_word(ThingType& t) noexcept { return reinterpret_cast<unsigned char*>(&t.category) + 1; }
constexpr std::uint32_t k_mask_bits = (1u << 25) - 1;

bool flag_word_matches() noexcept {
  const auto word = [](ThingType t) {
    std::uint32_t w = 0;
    std::memcpy(&w, flag_word(t), sizeof w);
    return w & k_mask_bits;
  };
  ThingType plain;
  if (flag_word(plain) + sizeof(std::uint32_t) > reinterpret_cast<unsigned char*>(&plain) + sizeof plain) return false;
  if (word(plain) != 0) return false;
  for (unsigned f = 0; f < 20; ++f) {
    ThingType t;
    t.set_flag(static_cast<ThingFlag>(f), true);
    if (word(t) != (1u << f)) return false;
  }
  ThingType t;
  t.set_ground_speed(1);
  t.set_light(ThingLight{});
  t.set_displacement(ThingDisplacement{});
  t.set_elevation(1);
  t.set_minimap_color(1);
  return word(t) == (k_has_ground | k_has_light | k_has_displacement | k_has_elevation | k_has_minimap);
}

// Sets the flags and presence bits of a mask on a type whose are all clear (and whose values
// are set apart). With `one_word` (flag_word_matches()), in a single store: the word's bits
// beyond the mask's are no member's.
void apply_thing_flags(ThingType& t, std::uint32_t mask, bool one_word) noexcept {
  if (one_word) [[likely]] {
    std::memcpy(flag_word(t), &mask, sizeof mask);
    return;
  }
  for (unsigned f = 0; f < 20; ++f) {
    if (mask & (1u << f)) t.set_flag(static_cast<ThingFlag>(f), true);
  }
  // The presence bits come with the values (set_thing_values).
}

// Sets the values whose presence bits the mask holds, from their slots.
void set_thing_values(ThingType& t, std::uint32_t mask, const std::uint16_t (&values)[k_slot_count]) noexcept {
  if (mask & k_has_ground) t.set_ground_speed(values[k_slot_ground]);
  if (mask & k_has_light) t.set_light(ThingLight{values[k_slot_light], values[k_slot_light + 1]});
  if (mask & k_has_displacement) {
    t.set_displacement(ThingDisplacement{values[k_slot_displacement], values[k_slot_displacement + 1]});
  }
  if (mask & k_has_elevation) t.set_elevation(values[k_slot_elevation]);
  if (mask & k_has_minimap) t.set_minimap_color(values[k_slot_minimap]);
}

// `n` little-endian 16-bit values from `in` to `out`.
inline void copy_ids_le(const std::uint8_t* in, std::size_t n, std::uint16_t* out) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, in, n * sizeof(std::uint16_t));
  } else {
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<std::uint16_t>(in[2 * k] | (in[2 * k + 1] << 8));
  }
}

// Pages of the pool's free space are asked for this many ids ahead of the writes.
constexpr std::size_t k_ids_prepared_ahead = 32 * 1024;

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
  const AttributeStepTable& steps = version == ClientVersion::Kavra772 ? k_steps_772 : k_steps_740;
  const bool has_pair_payload = version == ClientVersion::Kavra772;
  const bool has_pattern_z = version == ClientVersion::Kavra772;
  static const bool one_word = flag_word_matches();

  std::vector<ThingType> things;
  things.reserve(std::min(count, cursor.remaining() / min_record_size(version)));
  prefault_for_write(things.data(), things.capacity() * sizeof(ThingType));

  // Every id takes two bytes of the file, so the ids of the whole list fit in the pool's free
  // space from here on; they are written there one after the other and claimed at the end.
  const std::span<std::uint16_t> space =
      count > 0 && cursor.remaining() >= 2 ? pool.free_space(cursor.remaining() / 2) : std::span<std::uint16_t>{};
  std::uint16_t* const ids_begin = space.data();
  std::uint16_t* ids = ids_begin;
  std::uint16_t* ids_prepared = ids_begin;

  const std::uint8_t* const data = cursor.bytes().data();
  const std::uint8_t* const end = data + cursor.bytes().size();
  const std::uint8_t* p = data + std::min(cursor.position(), cursor.bytes().size());

  std::size_t i = 0;
  // Records read without a check per byte while enough bytes are left for the longest
  // attribute and for the frame block's counts; the last few go through the checked reads below.
  for (; i < count; ++i) {
    const std::uint8_t* const record = p;
    std::uint32_t mask = 0;
    std::uint16_t values[k_slot_count] = {};
    bool unknown = false;
    bool ended = false;
    for (;;) {
      if (end - p < 5) [[unlikely]]
        break;
      const AttributeStep& step = steps[*p];
      // A case per payload length, so that the next attribute's place is known ahead.
      switch (step.kind) {
        case AttributeKind::Flag:
          mask = (mask & ~step.clear) | step.bits;
          p += 1;
          continue;
        case AttributeKind::FlagAndByte:
          mask = (mask & ~step.clear) | step.bits;
          p += 2;
          continue;
        case AttributeKind::Skip2:
          mask = (mask & ~step.clear) | step.bits;
          p += 3;
          continue;
        case AttributeKind::Word:
          mask |= step.bits;
          values[step.slot] = static_cast<std::uint16_t>(p[1] | (p[2] << 8));
          p += 3;
          continue;
        case AttributeKind::Pair:
          mask |= step.bits;
          values[step.slot] = static_cast<std::uint16_t>(p[1] | (p[2] << 8));
          values[step.slot + 1] = static_cast<std::uint16_t>(p[3] | (p[4] << 8));
          p += 5;
          continue;
        case AttributeKind::FixedDisplacement:
          mask |= step.bits;
          values[step.slot] = values[step.slot + 1] = 8;
          p += 1;
          continue;
        case AttributeKind::End:
          ++p;
          ended = true;
          break;
        case AttributeKind::Unknown:
          unknown = true;
          break;
      }
      break;
    }
    if (unknown) {
      pool.claim(static_cast<std::size_t>(ids - ids_begin));
      return std::unexpected(AssetError::UnknownAttribute{*p, static_cast<std::uint16_t>(first_id + i)});
    }
    if (!ended || end - p < 8) [[unlikely]] {
      p = record;
      break;
    }

    const std::uint8_t width = p[0];
    const std::uint8_t height = p[1];
    const std::uint8_t* q = p + 2 + (width > 1 || height > 1 ? 1 : 0);  // exact size, passed over
    const std::uint8_t layers = q[0];
    const std::uint8_t pattern_x = q[1];
    const std::uint8_t pattern_y = q[2];
    const std::uint8_t pattern_z = has_pattern_z ? q[3] : 1;
    const std::uint8_t frames = has_pattern_z ? q[4] : q[3];
    q += has_pattern_z ? 5 : 4;
    // Multiplied as a tree: the next record's place waits on this product.
    const std::uint64_t sprites = (std::uint64_t{width} * height) * (std::uint64_t{layers} * pattern_x) *
                                  ((std::uint64_t{pattern_y} * pattern_z) * frames);
    if (sprites > static_cast<std::size_t>(end - q) / 2) [[unlikely]] {
      p = record;
      break;
    }

    ThingType& thing = things.emplace_back();
    thing.id = static_cast<std::uint16_t>(first_id + i);
    thing.category = category;
    thing.width = width;
    thing.height = height;
    thing.layers = layers;
    thing.pattern_x = pattern_x;
    thing.pattern_y = pattern_y;
    thing.pattern_z = pattern_z;
    thing.frames = frames;
    if (mask & ~k_flag_bits) set_thing_values(thing, mask, values);
    if (mask != 0) apply_thing_flags(thing, mask, one_word);

    if (sprites > 0) {
      const auto n = static_cast<std::size_t>(sprites);
      if (ids + std::max<std::size_t>(n, 16) > ids_prepared) {
        const std::size_t ahead = std::min(static_cast<std::size_t>(space.data() + space.size() - ids_prepared),
                                           std::max(n, k_ids_prepared_ahead));
        prefault_for_write(ids_prepared, ahead * sizeof(std::uint16_t));
        ids_prepared += ahead;
      }
      if (n <= 16 && end - q >= 32 && space.data() + space.size() - ids >= 16) {
        // Short runs, most of them, copied as one fixed block: the ids past the run land in
        // the pool's free space, where the next run overwrites them.
        copy_ids_le(q, 16, ids);
      } else {
        copy_ids_le(q, n, ids);
      }
      thing.set_sprite_ids({ids, n});
      ids += n;
      q += 2 * n;
    }
    p = q;
  }
  pool.claim(static_cast<std::size_t>(ids - ids_begin));
  cursor.seek(static_cast<std::size_t>(p - data));

  // The checked reads, near the end of the data.
  for (; i < count; ++i) {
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
