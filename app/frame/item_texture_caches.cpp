/*
 * Composes RGBA pictures of items from their sprites, registers them as UI textures and answers
 * which texture an item shows at the moment. The first ask through composed_picture runs compose,
 * which tries the whole picture, then the layered frames, and leaves the result in icons_; later
 * asks just look there. The icon entries carry texture ids, while the handles stay in whole_items_
 * and item_layers_. Nothing can be composed until attach has run, and advance_animated_icons then
 * moves the animated entries to the frame for the given time.
 */
#include "app/frame/item_texture_caches.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/frame/thing_icons.hpp"
#include "assets/custom_merge.hpp"
#include "core/log.hpp"
#include "render/atlas.hpp"

namespace kavra::app {

namespace {

constexpr std::size_t k_swirl_effect_index = 12;  // effect 13
constexpr std::uint64_t k_default_frame_ms = 500;

// Draws `src` (edge × edge) over `dst` (side × side) with its top-left corner at (left, top).
// Returns whether a visible pixel was drawn.
bool draw_tile(std::vector<std::uint8_t>& dst, std::uint32_t side, const std::vector<std::uint8_t>& src,
               std::uint32_t edge, std::uint32_t left, std::uint32_t top) {
  bool drawn = false;
  for (std::uint32_t y = 0; y < edge; ++y) {
    for (std::uint32_t x = 0; x < edge; ++x) {
      const std::uint8_t* s = src.data() + (std::size_t{y} * edge + x) * 4;
      // Fully transparent source pixels are neither blended nor counted, so a tile made of nothing
      // else returns false.
      if (s[3] == 0) continue;
      std::uint8_t* d = dst.data() + ((std::size_t{top} + y) * side + left + x) * 4;
      blend_over(d, s);
      drawn = true;
    }
  }
  return drawn;
}

ui::RgbaImage rgba_image(const ItemPicture& picture) {
  return ui::RgbaImage{static_cast<int>(picture.width), static_cast<int>(picture.height), picture.rgba};
}

}  // namespace

std::uint32_t item_picture_edge(const assets::SpriteSheet& sheet, const assets::ThingType& type) {
  if (type.sprite_ids().empty()) return 32;
  return sheet.hi_res_size(type.sprite_ids().front()).value_or(32);
}

std::optional<ItemPicture> whole_item_picture(const assets::SpriteSheet& sheet, const assets::ThingType& type) {
  if (type.width < 2 && type.height < 2) return std::nullopt;
  const std::uint32_t edge = item_picture_edge(sheet, type);
  const std::uint32_t tiles = std::max(type.width, type.height);
  // The side follows the larger dimension: an item 1 tile wide and 2 high at edge 32 gets a 64 ×
  // 64 picture whose left half stays transparent. It also keeps (x + 1) × edge within the side, so
  // the unsigned offsets below cannot wrap.
  const std::uint32_t side = tiles * edge;
  // A picture larger than a sprite page could never be shown whole; its tiles still draw.
  if (side > render::k_atlas_page_side) {
    log::warn("kavra_app", "item {}: its whole picture would be {} pixels wide, more than a sprite page's {}; skipped",
              type.id, side, render::k_atlas_page_side);
    return std::nullopt;
  }
  ItemPicture picture{side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 4, 0)};
  bool drawn = false;
  for (std::uint32_t layer = 0; layer < type.layers; ++layer) {
    for (std::uint32_t y = 0; y < type.height; ++y) {
      for (std::uint32_t x = 0; x < type.width; ++x) {
        // Ids run by x, then y, then layer. In a 2 × 2 item, tile (1, 0) of layer 1 is 1 + (0 + 1
        // × 2) × 2 = 5; at edge 32 it lands at left 64 - 64 = 0, top 64 - 32 = 32, over what layer
        // 0 drew there.
        const std::size_t index = x + (y + std::size_t{layer} * type.height) * type.width;
        // A list that ends early or an id of 0 leaves a gap in the picture instead of failing it.
        if (index >= type.sprite_ids().size() || type.sprite_ids()[index] == 0) continue;
        const std::optional<std::vector<std::uint8_t>> tile = sprite_rgba(sheet, type.sprite_ids()[index], edge);
        if (!tile) continue;
        // Tile (0, 0) is the bottom-right one; x grows to the left and y upwards.
        drawn |= draw_tile(picture.rgba, side, *tile, edge, side - (x + 1) * edge, side - (y + 1) * edge);
      }
    }
  }
  if (!drawn) return std::nullopt;
  return picture;
}

bool item_has_layer_pictures(const assets::ThingType& type) {
  // Asking for exactly one tile keeps this apart from whole_item_picture, which needs at least 2
  // in one direction, so no item qualifies for both.
  return type.width == 1 && type.height == 1 && type.layers >= 2 && type.pickupable && !type.stackable &&
         !type.fluid_container;
}

std::vector<ItemPicture> item_layer_pictures(const assets::SpriteSheet& sheet, const assets::ThingType& type,
                                             std::size_t frames) {
  std::vector<ItemPicture> pictures;
  if (!item_has_layer_pictures(type)) return pictures;
  const std::uint32_t edge = item_picture_edge(sheet, type);
  // A frame byte names at most 256 frames.
  const std::size_t count = std::clamp<std::size_t>(frames, 1, 256);
  for (std::size_t frame = 0; frame < count; ++frame) {
    std::optional<std::vector<std::uint8_t>> rgba =
        thing_icon_rgba(sheet, type, static_cast<std::uint8_t>(frame), edge);
    // Stopping instead of skipping keeps the vector index equal to the frame number: if frame 2 of
    // 4 is missing, 0 and 1 are kept and 3 is not tried.
    if (!rgba) break;
    pictures.push_back(ItemPicture{edge, edge, std::move(*rgba)});
  }
  return pictures;
}

std::optional<ItemPicture> swirl_picture(const assets::SpriteSheet& sheet, const assets::DatFile& things) {
  if (things.effects.size() <= k_swirl_effect_index) return std::nullopt;
  const assets::ThingType& effect = things.effects[k_swirl_effect_index];
  // Counts 0 and 1 are split off because subtracting 2 would go below zero, and 2 because it would
  // give frame 0. Eight frames give frame 6.
  const std::uint8_t frame = effect.frames <= 1 ? 0 : effect.frames == 2 ? 1 : effect.frames - 2;
  std::optional<std::vector<std::uint8_t>> rgba = thing_icon_rgba(sheet, effect, frame, 32);
  if (!rgba) return std::nullopt;
  return ItemPicture{32, 32, std::move(*rgba)};
}

std::optional<std::size_t> animated_icon_frame(std::uint64_t elapsed_ms, std::uint64_t frame_ms, std::size_t frames) {
  // This also guards the modulo below against 0. With 4 frames and a frame time of 0, 2700 ms
  // gives 2700 / 500 = 5, and 5 % 4 = 1.
  if (frames == 0) return std::nullopt;
  const std::uint64_t duration = frame_ms == 0 ? k_default_frame_ms : frame_ms;
  return static_cast<std::size_t>((elapsed_ms / duration) % frames);
}

void ItemTextureCaches::attach(UiTextureStore& textures, const assets::SpriteSheet& sheet,
                               const assets::DatFile& things, const render::ItemAnimFrames& anim_frames) {
  textures_ = &textures;
  sheet_ = &sheet;
  things_ = &things;
  anim_frames_ = &anim_frames;
  if (swirl_made_) return;
  // Set before the attempt, so a missing effect or sprite is not tried again in later frames.
  swirl_made_ = true;
  if (const std::optional<ItemPicture> swirl = swirl_picture(sheet, things)) {
    swirl_icon_ = textures.register_ui_texture("invisible-swirl", rgba_image(*swirl));
  }
}

std::optional<ui::IconTexture> ItemTextureCaches::composed_picture(std::uint16_t item_id) {
  // Leaves before the id is recorded, so an item asked for too early is still composed when asked
  // for after attach.
  if (textures_ == nullptr) return std::nullopt;
  // The id is recorded whether or not compose finds a picture; without that, an item that has none
  // would be composed again on every ask.
  if (composed_.insert(item_id).second) compose(item_id);
  if (const auto found = icons_.find(item_id); found != icons_.end()) return found->second;
  return std::nullopt;
}

void ItemTextureCaches::compose(std::uint16_t item_id) {
  const assets::ThingType* type = things_->item(item_id);
  if (type == nullptr) return;
  if (const std::optional<ItemPicture> whole = whole_item_picture(*sheet_, *type)) {
    // The handle is kept in the map because the icon below stores the id alone and would not keep
    // the texture alive.
    const UiTextureHandle& handle = whole_items_[item_id] =
        textures_->register_ui_texture(fmt::format("item-whole-{}", item_id), rgba_image(*whole));
    icons_.insert_or_assign(item_id, ui::IconTexture{handle.id()});
    return;
  }
  // The frames are those the start-up's table lists for the item; without a list, the first alone.
  const auto listed = anim_frames_->find(item_id);
  // A list with no frames gives 0 here, which item_layer_pictures raises to 1.
  const std::size_t frame_count = listed != anim_frames_->end() ? listed->second.size() : 1;
  const std::vector<ItemPicture> frames = item_layer_pictures(*sheet_, *type, frame_count);
  if (frames.empty()) return;
  std::vector<UiTextureHandle> handles;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    handles.push_back(
        textures_->register_ui_texture(fmt::format("item-layers-{}-{}", item_id, f), rgba_image(frames[f])));
  }
  // Must come before the handles are moved away below. A single frame is left out because its icon
  // never changes. As compose runs once per id, no id is listed twice.
  if (handles.size() > 1) animated_items_.push_back(item_id);
  // Each frame is drawn whole.
  item_layers_[item_id] = collect_textures_with_rect(std::move(handles), ui::Rect{0.0f, 0.0f, 1.0f, 1.0f});
  show_frame(item_id);
}

void ItemTextureCaches::show_frame(std::uint16_t item_id) {
  // at throws for an id without stored layers. compose calls this after storing them, and
  // animated_items_ holds ids that went through compose.
  const std::vector<TextureWithRect>& frames = item_layers_.at(item_id);
  if (const std::optional<std::size_t> frame =
          animated_icon_frame(elapsed_ms_, assets::item_frame_ms(item_id), frames.size())) {
    const TextureWithRect& shown = frames[*frame];
    icons_.insert_or_assign(
        item_id,
        ui::IconTexture{shown.texture.id(), {shown.rect.left, shown.rect.top, shown.rect.right, shown.rect.bottom}});
  }
}

void ItemTextureCaches::advance_animated_icons(std::uint64_t elapsed_ms) {
  // Stored first because show_frame reads it. It is the total time, not a step, so missed calls
  // cannot make the icons drift.
  elapsed_ms_ = elapsed_ms;
  for (const std::uint16_t id : animated_items_) show_frame(id);
}

}  // namespace kavra::app
