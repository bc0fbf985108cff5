/*
 * Gathers the creatures of one floor and turns them into sprite instances, tile by tile.
 * Collecting gives each creature two places: a pixel position where it is drawn and a tile key
 * that decides with which tile it is drawn; while it walks, the key follows the gliding picture.
 * The map takes entries in any order, and sealing groups them by tile for binary search, so the
 * order is clear, add, seal, look up. Drawing then sends each entry of a tile to the marker, item
 * or outfit path. Sprites come from a shared atlas, and instances are appended per atlas page.
 */
#include "app/frame/creature_draw_list.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "render/outfit_icon.hpp"

// Sections:
//   [SECTION] FloorCreatureMap
//   [SECTION] Collecting a floor's creatures
//   [SECTION] Drawing a tile's creatures
//   [SECTION] Outfit instances

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] FloorCreatureMap
// ---------------------------------------------------------------------------------------------

namespace {

// Orders by floor, then x, then y. Sorting in seal() and searching in find() must both use this
// order, or the binary search would miss tiles.
bool key_less(const core::Position& a, const core::Position& b) {
  if (a.z != b.z) return a.z < b.z;
  if (a.x != b.x) return a.x < b.x;
  return a.y < b.y;
}

}  // namespace

// Ends the sealed state so that entries can be added again. Spans handed out earlier must not be
// used after this.
void FloorCreatureMap::clear() {
  pending_.clear();
  added_.clear();
  entries_.clear();
  groups_.clear();
  sealed_ = false;
}

void FloorCreatureMap::add(core::Position key, const CreatureEntry& entry) {
  if (sealed_) core::fatal("floor creature map: add() after seal(); clear() the map first");
  // The index is taken before the push, so it names the entry appended on the next line. Only
  // these small pairs are sorted later, not the entries themselves.
  pending_.emplace_back(key, static_cast<std::uint32_t>(added_.size()));
  added_.push_back(entry);
}

// Sorts the pairs, then copies the entries so that each tile's lie side by side, with one group
// giving their start and count. Adding A at x 5, B at x 4 and C at x 5, all with the same y and
// floor, gives the entries B, A, C and the groups (first 0, count 1) and (first 1, count 2). A
// second call does nothing.
void FloorCreatureMap::seal() {
  if (sealed_) return;
  sealed_ = true;
  // By tile, and within a tile in the order the entries were added.
  std::sort(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return key_less(a.first, b.first);
    // std::sort does not keep equal elements in order, so the index breaks the tie.
    return a.second < b.second;
  });
  entries_.clear();
  groups_.clear();
  for (const auto& [key, index] : pending_) {
    // Equal keys are adjacent after sorting, so comparing with the last group is enough.
    if (groups_.empty() || groups_.back().key != key) {
      groups_.push_back({key, static_cast<std::uint32_t>(entries_.size()), 0, false});
    }
    ++groups_.back().count;
    entries_.push_back(added_[index]);
  }
}

std::size_t FloorCreatureMap::find(core::Position tile) const {
  // An unsealed map with nothing added is let through; it has no groups, so each lookup misses.
  if (!sealed_ && !pending_.empty()) core::fatal("floor creature map: looked up before seal()");
  const auto it = std::lower_bound(groups_.begin(), groups_.end(), tile,
                                   [](const Group& g, const core::Position& p) { return key_less(g.key, p); });
  // lower_bound gives the first group not before the tile, which may be a different one, hence the
  // key test. The group count stands for "not found".
  if (it == groups_.end() || it->key != tile) return groups_.size();
  return static_cast<std::size_t>(it - groups_.begin());
}

std::span<const CreatureEntry> FloorCreatureMap::at(core::Position tile) const {
  const std::size_t i = find(tile);
  if (i == groups_.size()) return {};
  return {entries_.data() + groups_[i].first, groups_[i].count};
}

// Like at(), but also marks the group as taken. Taking the same tile again returns the same span;
// an empty tile marks nothing.
std::span<const CreatureEntry> FloorCreatureMap::take(core::Position tile) {
  const std::size_t i = find(tile);
  if (i == groups_.size()) return {};
  groups_[i].taken = true;
  return {entries_.data() + groups_[i].first, groups_[i].count};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Collecting a floor's creatures
// ---------------------------------------------------------------------------------------------

namespace {

// The standard sRGB decoding curve for a channel from 0 to 1: linear near black, a power curve
// above.
float srgb_to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Where a look's picture is drawn from its tile corner: (8, 8) for look type 0, else the
// outfit's displacement.
std::array<float, 2> look_displacement(const DrawInputs& in, std::uint16_t look_type, bool invisible) {
  if (invisible || look_type == 0) return {8.0f, 8.0f};
  const assets::ThingType* outfit = find_outfit(in.things, look_type);
  if (outfit == nullptr || !outfit->displacement()) return {0.0f, 0.0f};
  return {static_cast<float>(outfit->displacement()->x), static_cast<float>(outfit->displacement()->y)};
}

// The tile a glide at pixel `glide` is drawn on: the tile its picture's bottom-right pixel reaches.
core::Position glide_key(std::array<float, 2> glide, std::array<float, 2> d, std::int8_t z) {
  const auto axis = [](float g, float dd) {
    // A 32-pixel picture starting at g - d has its last pixel at g - d + 31. Gliding from x 64 to
    // 96 with no displacement, pixel 64 gives 95 / 32, tile 2, but pixel 65 already gives 96 / 32,
    // tile 3. A negative displacement counts as zero, and floor keeps pixels left of the origin on
    // the right tile.
    return core::saturating_cast<std::int32_t>(std::floor((static_cast<double>(g) - std::max(dd, 0.0f) + 31.0) / 32.0));
  };
  return {axis(glide[0], d[0]), axis(glide[1], d[1]), z};
}

std::uint32_t colour_word(const net::Outfit& outfit) {
  return render::outfit_colour_word(outfit.head, outfit.body, outfit.legs, outfit.feet);
}

bool in_area(const core::Position& p, const TileArea& area) {
  // Both ends of the area are inclusive.
  return p.x >= area.x0 && p.x <= area.x1 && p.y >= area.y0 && p.y <= area.y1;
}

}  // namespace

// Takes channels already multiplied by alpha. The curve is not linear, so alpha is divided out
// before decoding and multiplied in again after. Red 64 with alpha 128 becomes 0.5, decodes to
// about 0.214 and ends at about 0.107.
std::array<float, 4> square_colour_linear(const SquareColour& colour) {
  const auto [r, g, b, a] = colour;
  // Zero alpha would divide by zero, so the channels are decoded as they stand.
  if (a == 0) {
    return {srgb_to_linear(r / 255.0f), srgb_to_linear(g / 255.0f), srgb_to_linear(b / 255.0f), 0.0f};
  }
  const float alpha = a / 255.0f;
  const auto channel = [&](std::uint8_t c) { return srgb_to_linear(c / (255.0f * alpha)) * alpha; };
  return {channel(r), channel(g), channel(b), alpha};
}

const assets::ThingType* find_outfit(const assets::DatFile& things, std::uint16_t look_type) {
  // Searches by id, as the list position is not assumed to match it. The first match wins.
  for (const assets::ThingType& outfit : things.outfits) {
    if (outfit.id == look_type) return &outfit;
  }
  return nullptr;
}

void collect_floor_creatures(const DrawInputs& in, std::uint8_t floor, const TileArea& area, float offset,
                             FloorCreatureMap& out) {
  // Old entries are dropped first, so one map can be passed in again and again; a sealed map would
  // refuse the additions below.
  out.clear();
  const FrameState& frame = in.frame;
  const auto z = static_cast<std::int8_t>(floor);

  const PlayerState& player = frame.player;
  // The player is added first and so comes before other creatures with the same key. The area is
  // not tested for the player.
  if (player.position.z == z && !player.dead) {
    // An outfit change still pending is shown in place of the current outfit.
    const PlayerOutfit look = player.pending_outfit.value_or(player.outfit);
    CreatureEntry entry;
    entry.colours = look.colours;
    entry.look_type = look.look_type;
    entry.invisible = player.invisible;
    entry.direction = player.direction;
    entry.position = {player.camera_centre[0] + offset, player.camera_centre[1] + offset};
    core::Position key = player.position;
    if (player.walk) {
      entry.progress = step_progress(*player.walk, frame.now);
      entry.walking = entry.progress < 1.0f;
      // The key is worked out from the camera centre without the offset, which shifts only the
      // drawn position.
      key = glide_key(player.camera_centre, look_displacement(in, look.look_type, player.invisible), z);
    }
    out.add(key, entry);
  }

  for (const auto& [id, creature] : in.world.creatures) {
    // The area is tested against the creature's own tile, even when its glide is keyed to another
    // one.
    if (creature.position.z != z || !in_area(creature.position, area)) continue;
    const net::Outfit& outfit = creature.outfit;
    CreatureEntry entry;
    entry.shows_item = outfit.shows_item;
    entry.item_look = outfit.item_look;
    entry.colours = colour_word(outfit);
    entry.look_type = outfit.looktype;
    entry.invisible = outfit.invisible;
    // Invisible creatures with ids from the non-player range are not drawn at all; other invisible
    // ones still get a marker.
    entry.hidden = outfit.invisible && id >= k_first_non_player_id;
    entry.direction = creature.direction;
    core::Position key = creature.position;
    if (const auto anim = frame.creature_anims.find(id); anim != frame.creature_anims.end()) {
      const StepAnimation& step = anim->second;
      entry.progress = step_progress(step, frame.now);
      entry.walking = entry.progress < 1.0f;
      // Rounded to whole pixels before the key is taken, so key and drawn position agree. From 64
      // to 96 at progress 0.3 the glide is at 73.6, drawn at 74.
      const std::array<float, 2> glide = {std::round(step.from[0] + (step.to[0] - step.from[0]) * entry.progress),
                                          std::round(step.from[1] + (step.to[1] - step.from[1]) * entry.progress)};
      // The direction of the step overrides the creature's own, unless the step has none.
      if (step.direction != k_no_step_direction) entry.direction = static_cast<core::Direction>(step.direction);
      key = glide_key(glide, look_displacement(in, outfit.looktype, false), z);
      entry.position = {glide[0] + offset, glide[1] + offset};
    } else {
      entry.position = {static_cast<float>(32.0 * creature.position.x + offset),
                        static_cast<float>(32.0 * creature.position.y + offset)};
    }
    // Squares are attached only on the camera's floor. They keep the outfit's displacement so that
    // drawing can line them up with the picture.
    if (floor == frame.camera_floor) {
      if (const auto square = frame.creature_squares.find(id); square != frame.creature_squares.end()) {
        entry.has_square = true;
        entry.square_colour = square_colour_linear(square->second);
        entry.square_offset = look_displacement(in, outfit.looktype, false);
      }
    }
    out.add(key, entry);
  }
  // Lookups in a filled map are fatal until this has run.
  out.seal();
}

// Convenience form that builds a new map on each call; the form above lets a caller reuse one
// map's storage.
FloorCreatureMap collect_floor_creatures(const DrawInputs& in, std::uint8_t floor, const TileArea& area, float offset) {
  FloorCreatureMap map;
  collect_floor_creatures(in, floor, area, offset, map);
  return map;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Drawing a tile's creatures
// ---------------------------------------------------------------------------------------------

void draw_tile_creatures(const DrawInputs& in, WorldDrawList& list, std::span<const CreatureEntry> entries,
                         core::Position tile, std::array<float, 2> world, const Tint& tint, float elevation) {
  for (const CreatureEntry& entry : entries) {
    // Skipped before the square is drawn, so a hidden creature does not give itself away by its
    // square.
    if (entry.hidden) continue;
    if (entry.has_square) {
      // Beneath the creature: appended first.
      const render::AtlasEntry& cell = in.atlas.frame_cell;
      // The elevation is subtracted from both axes, which moves the square up and left together
      // with the creature.
      push_sprite(list, cell.page,
                  {{entry.position[0] - entry.square_offset[0] - elevation,
                    entry.position[1] - entry.square_offset[1] - elevation},
                   cell.uv_offset,
                   cell.uv_size,
                   entry.square_colour});
    }
    // Invisibility is tested first, so an invisible creature showing an item still gets the
    // marker. The item path is given the tile's world position instead of the entry's, and is the
    // only one of the three that receives the tint.
    if (entry.invisible) {
      push_invisible_marker(in, list, entry.position, elevation);
    } else if (entry.shows_item) {
      push_thing_sprites(in, list, entry.item_look, tile, world, tint, elevation, std::nullopt, 0);
    } else {
      push_outfit_instance(in, list, entry, elevation);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Outfit instances
// ---------------------------------------------------------------------------------------------

namespace {

// The pattern x of a direction: north 0, east 1, south 2, west 3; diagonals face east or west.
std::size_t direction_pattern(core::Direction direction) {
  switch (direction) {
    case core::Direction::North:
      return 0;
    case core::Direction::East:
    case core::Direction::NorthEast:
    case core::Direction::SouthEast:
      return 1;
    case core::Direction::South:
      return 2;
    case core::Direction::West:
    case core::Direction::SouthWest:
    case core::Direction::NorthWest:
      return 3;
  }
  // Reached only by a value outside the named directions, which the cast from a step's number
  // could produce; it then faces south.
  return 2;
}

// An outfit with fewer than four direction patterns shows its directions wrapped onto the ones
// it has, so that a direction never reads the pictures of the next animation frame.
std::size_t direction_picture(const assets::ThingType& outfit, std::size_t direction) {
  // With two patterns, west (3) shows picture 1; with one, each direction shows picture 0. The
  // lower bound of 1 avoids a remainder by zero.
  return direction % std::max<std::size_t>(outfit.pattern_x, 1);
}

const render::AtlasEntry* sprite_entry(std::span<const render::AtlasEntry> entries, const assets::ThingType& type,
                                       std::size_t index) {
  // Both the position in the outfit's list and the sprite id found there are checked, so short
  // data gives null instead of a read past the end.
  if (index >= type.sprite_ids().size()) return nullptr;
  const std::uint16_t sprite = type.sprite_ids()[index];
  return sprite < entries.size() ? &entries[sprite] : nullptr;
}

render::WorldInstance outfit_instance(std::array<float, 2> world_pos, const render::AtlasEntry& base,
                                      const render::AtlasEntry* mask, std::uint32_t colour_word) {
  render::WorldInstance instance;
  instance.kind = render::InstanceKind::Outfit;
  instance.world_pos = world_pos;
  instance.uv_offset = base.uv_offset;
  instance.uv_size = base.uv_size;
  if (mask != nullptr) {
    instance.mask_uv_offset = mask->uv_offset;
    instance.mask_uv_size = mask->uv_size;
  } else {
    // Without a mask, its rectangle is a zero-sized one at the base sprite's offset, which keeps
    // the fields defined.
    instance.mask_uv_offset = base.uv_offset;
    instance.mask_uv_size = {0.0f, 0.0f};
  }
  instance.colours = colour_word;
  instance.tint = k_opaque_white;
  return instance;
}

}  // namespace

void push_outfit_instance(const DrawInputs& in, WorldDrawList& list, const CreatureEntry& entry, float elevation) {
  const assets::ThingType* outfit = find_outfit(in.things, entry.look_type);
  if (outfit == nullptr) {
    // Once per look type: a creature standing in view would otherwise repeat it every frame.
    if (in.outfit_warnings.missing.insert(entry.look_type).second) {
      log::warn("kavra_app",
                "push_outfit_instance: no outfit entry for id={} (asset pack has {} outfits) — drawing nothing",
                entry.look_type, in.things.outfits.size());
    }
    return;
  }
  if (outfit->sprite_ids().empty()) {
    if (in.outfit_warnings.without_sprites.insert(entry.look_type).second) {
      log::warn("kavra_app", "push_outfit_instance: outfit id={} has zero sprite_ids — drawing nothing",
                entry.look_type);
    }
    return;
  }

  const std::array<float, 2> d = look_displacement(in, entry.look_type, false);
  std::size_t frame = 0;
  // At least two frames are needed, which also keeps the divisor frames - 1 above zero. A creature
  // that is not walking stays on frame 0.
  if (outfit->frames >= 2 && entry.walking) {
    // Pixels of the step still ahead; a new frame every 8 of them, never the standing frame.
    const std::int32_t ahead = core::saturating_cast<std::int32_t>(std::max(1.0f - entry.progress, 0.0f) * 32.0f);
    // With 3 frames and progress 0.25, 24 pixels are ahead: 24 / 8 = 3, 3 % 2 = 1, plus 1 is frame
    // 2. At progress 0.5 it is 16 / 8 = 2, 2 % 2 = 0, so frame 1.
    frame = static_cast<std::size_t>((ahead / 8) % (outfit->frames - 1)) + 1;
  }
  // Pictures are stored frame by frame with the direction varying fastest; patterns y and z stay
  // at 0. With four directions and single y and z patterns, frame 2 facing west is 2 * 4 + 3 = 11.
  const std::size_t picture = frame * outfit->pattern_z * outfit->pattern_x * outfit->pattern_y +
                              direction_picture(*outfit, direction_pattern(entry.direction));
  const std::size_t width = outfit->width;
  const std::size_t height = outfit->height;
  const std::size_t layers = outfit->layers;
  const std::span<const render::AtlasEntry> entries(in.atlas.entries);
  for (std::size_t h = 0; h < height; ++h) {
    for (std::size_t w = 0; w < width; ++w) {
      // Within a picture the cell column varies fastest, then the row, then the layer. For a 2 by
      // 2 outfit with 2 layers, picture 3, column 1 and row 0 give 1 + 2 * (2 * 2 * 3) = 25. The
      // mask is one layer further, at 29.
      const render::AtlasEntry* base = sprite_entry(entries, *outfit, w + width * (h + height * layers * picture));
      if (base == nullptr) continue;
      const render::AtlasEntry* mask = nullptr;
      if (layers > 1) {
        mask = sprite_entry(entries, *outfit, w + width * (h + height * (layers * picture + 1)));
        // An instance is appended under a single page, so a mask on another page cannot be used
        // with it. The cell is then drawn without its colours.
        if (mask != nullptr && mask->page != base->page) mask = nullptr;
      }
      // Cell (0, 0) is the bottom-right one; further columns go left and further rows go up, 32
      // pixels each.
      const std::array<float, 2> at = {entry.position[0] - d[0] - elevation - 32.0f * static_cast<float>(w),
                                       entry.position[1] - d[1] - elevation - 32.0f * static_cast<float>(h)};
      push_outfit(list, base->page, outfit_instance(at, *base, mask, mask != nullptr ? entry.colours : 0));
    }
  }
}

// Builds one cell of an outfit at a given position, outside the world's draw list. The cell must
// lie within the outfit's width and height, because a column too large would pick a sprite of
// another cell. Returns nothing if the base sprite is not in the list or the atlas.
std::optional<std::pair<std::uint32_t, render::WorldInstance>> make_outfit_instance(
    std::span<const render::AtlasEntry> entries, const assets::ThingType& outfit, std::uint8_t cx, std::uint8_t cy,
    std::uint32_t colour_word, std::array<float, 2> position) {
  const std::size_t width = outfit.width;
  const std::size_t height = outfit.height;
  const std::size_t layers = outfit.layers;
  // The standing frame facing south: picture 2 of an outfit with four directions.
  const std::size_t south = direction_picture(outfit, 2);
  const render::AtlasEntry* base = sprite_entry(entries, outfit, cx + width * (cy + height * south * layers));
  if (base == nullptr) return std::nullopt;
  const render::AtlasEntry* mask = nullptr;
  if (layers >= 2) {
    mask = sprite_entry(entries, outfit, cx + width * (cy + height * (south * layers + 1)));
    if (mask != nullptr && mask->page != base->page) mask = nullptr;
  }
  render::WorldInstance instance = outfit_instance(position, *base, mask, colour_word);
  // The page is stored in the instance as well as returned beside it, so both must name the base
  // sprite's page.
  instance.page = base->page;
  return std::pair{base->page, instance};
}

}  // namespace kavra::app
