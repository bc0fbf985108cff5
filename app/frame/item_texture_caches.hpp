#pragma once
// The pictures of items that the game windows show beside the atlas sprites: large items composed
// whole, one-tile items with several layers composed per animation frame, and the swirl that
// stands for an invisible creature. The composing is pure (RGBA bytes from the sprite sheet and the
// thing types); ItemTextureCaches registers the results as UI textures. An item's pictures are
// made when a window first asks for them, during the UI pass that draws them (a texture registered
// then is drawn by the same frame's render pass); an item with none is remembered as such. Only
// the swirl is made at once.
//
// The animated icons are the layered items that the start-up's animation-frame table lists (an item
// whose every frame has an atlas sprite), with one picture per listed frame: each frame shows for
// the item's frame time and the list loops. An item the table leaves out shows its first frame.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/frame/frame_collections.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/hud/item_slot.hpp"
#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "render/atlas.hpp"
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

// Its pictures of the first `frames` animation frames (at least one), stopping at the first frame
// without one.
std::vector<ItemPicture> item_layer_pictures(const assets::SpriteSheet& sheet, const assets::ThingType& type,
                                             std::size_t frames);

// The invisible creature's swirl: 32 × 32 of effect 13 (its only frame, the second of two, else
// the one before the last). None when the effect list is shorter.
std::optional<ItemPicture> swirl_picture(const assets::SpriteSheet& sheet, const assets::DatFile& things);

// The frame of an animated icon shown `elapsed_ms` after the start, each frame lasting `frame_ms`
// (0 counts as the default 500 ms); none for an icon without frames.
std::optional<std::size_t> animated_icon_frame(std::uint64_t elapsed_ms, std::uint64_t frame_ms, std::size_t frames);

class ItemTextureCaches final : public hud::ComposedItemPictures {
 public:
  // Points the caches at where pictures come from; call in every frame before the UI pass (the
  // application state that owns these may have moved since the last one). The first call makes the
  // swirl.
  void attach(UiTextureStore& textures, const assets::SpriteSheet& sheet, const assets::DatFile& things,
              const render::ItemAnimFrames& anim_frames);

  // The item's whole picture, or its layered picture at the frame it shows now; composed and
  // registered on the first ask. None for an item that has neither, and none before attach.
  std::optional<ui::IconTexture> composed_picture(std::uint16_t item_id) override;

  // Points every animated item at its frame for `elapsed_ms` since the start; an item made later
  // in the frame starts at its frame for that time too.
  void advance_animated_icons(std::uint64_t elapsed_ms);

  // "invisible-swirl"; empty without effect 13 or before attach.
  const UiTextureHandle& swirl_icon() const { return swirl_icon_; }

 private:
  void compose(std::uint16_t item_id);
  void show_frame(std::uint16_t item_id);

  UiTextureStore* textures_ = nullptr;
  const assets::SpriteSheet* sheet_ = nullptr;
  const assets::DatFile* things_ = nullptr;
  const render::ItemAnimFrames* anim_frames_ = nullptr;
  bool swirl_made_ = false;
  UiTextureHandle swirl_icon_;
  // "item-whole-<id>"
  std::unordered_map<std::uint16_t, UiTextureHandle> whole_items_;
  // "item-layers-<id>-<frame>"
  std::unordered_map<std::uint16_t, std::vector<TextureWithRect>> item_layers_;
  // The items asked for so far, with or without pictures: each is composed once.
  std::unordered_set<std::uint16_t> composed_;
  // The item ids whose layered pictures have more than one frame.
  std::vector<std::uint16_t> animated_items_;
  // The time the animation was last advanced to.
  std::uint64_t elapsed_ms_ = 0;
  // What the item slots show in place of an item's first sprite: its whole picture, or its layered
  // picture at the frame it shows now.
  ui::ItemSpriteIndex icons_;
};

}  // namespace kavra::app
