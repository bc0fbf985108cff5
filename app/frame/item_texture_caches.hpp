#pragma once
// The pictures of items that the game windows show beside the atlas sprites, made once when the
// first frame needs them: large items composed whole, one-tile items with several layers composed
// per animation frame, and the swirl that stands for an invisible creature. The composing is pure
// (RGBA bytes from the sprite sheet and the thing types); `build_item_texture_caches` registers
// the results as UI textures.
//
// The animated icons are the layered items with more than one frame: each frame shows for the
// item's frame time and the list loops.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

struct ItemPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// The edge in pixels of an item's pictures: its first sprite's high-resolution edge, else 32.
std::uint32_t item_picture_edge(const assets::SpriteSheet& sheet, const assets::ThingType& type);

// An item of two or more tiles in one picture: a square of side max(width, height) × edge, with
// the tiles of the first frame and pattern drawn layer over layer, tile (0, 0) in the bottom-right
// corner. None for a one-tile item or when no sprite could be drawn.
std::optional<ItemPicture> whole_item_picture(const assets::SpriteSheet& sheet, const assets::ThingType& type);

// Whether an item gets per-frame layered pictures: one tile, two or more layers, pickupable, not
// stackable, not a fluid container.
bool item_has_layer_pictures(const assets::ThingType& type);

// Its pictures, one per animation frame, stopping at the first frame without one.
std::vector<ItemPicture> item_layer_pictures(const assets::SpriteSheet& sheet, const assets::ThingType& type);

// The invisible creature's swirl: 32 × 32 of effect 13 (its only frame, the second of two, else
// the one before the last). None when the effect list is shorter.
std::optional<ItemPicture> swirl_picture(const assets::SpriteSheet& sheet, const assets::DatFile& things);

// The frame of an animated icon shown `elapsed_ms` after the start, each frame lasting `frame_ms`
// (0 counts as the default 500 ms); none for an icon without frames.
std::optional<std::size_t> animated_icon_frame(std::uint64_t elapsed_ms, std::uint64_t frame_ms, std::size_t frames);

struct ItemTextureCaches {
  bool built = false;
  // "item-whole-<id>"
  std::unordered_map<std::uint16_t, UiTextureHandle> whole_items;
  // "item-layers-<id>-<frame>"
  std::unordered_map<std::uint16_t, std::vector<UiTextureHandle>> item_layers;
  // "invisible-swirl"; empty without effect 13.
  UiTextureHandle swirl_icon;
  // The item ids whose layered pictures have more than one frame.
  std::vector<std::uint16_t> animated_items;
  // What the item slots show in place of an item's first sprite (hud::ItemPictures::composed): its
  // whole picture, or its layered picture at the frame it shows now.
  ui::ItemSpriteIndex icons;
};

// Composes and registers every picture; call once.
ItemTextureCaches build_item_texture_caches(UiTextureStore& textures, const assets::SpriteSheet& sheet,
                                            const assets::DatFile& things);

// Points every animated item at its frame for `elapsed_ms` since the start; `frame_ms` gives an
// item's frame time.
template <class FrameTime>
void advance_animated_icons(ItemTextureCaches& caches, std::uint64_t elapsed_ms, FrameTime frame_ms) {
  for (const std::uint16_t id : caches.animated_items) {
    const std::vector<UiTextureHandle>& frames = caches.item_layers.at(id);
    if (const std::optional<std::size_t> frame = animated_icon_frame(elapsed_ms, frame_ms(id), frames.size())) {
      caches.icons.insert_or_assign(id, ui::IconTexture{frames[*frame].id()});
    }
  }
}

}  // namespace kavra::app
