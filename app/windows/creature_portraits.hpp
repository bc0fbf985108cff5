#pragma once
// Creature portraits: small toolkit textures of how a creature looks, its outfit seen from the
// front in its four colours, or the item it looks like. Composed on the CPU from the sprite sheet
// once per look and kept in the two bounded portrait caches (app/frame/keyed_tables.hpp), which
// are emptied whole at their limits. Main thread, during the UI pass.
//
// Other windows that show creatures (the cyclopedia, the trackers) take their pictures through
// creature_portrait(App&, ...), which keeps the caches' rules.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/frame/keyed_tables.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/windows/game_lists_state.hpp"
#include "app/windows/image_crop.hpp"
#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "ui/payment_qr.hpp"

namespace kavra::app {

struct App;

// Head, body, legs, feet: palette indices.
using OutfitColours = std::array<std::uint8_t, 4>;

// What a portrait shows: an outfit (looktype not 0) in its colours, else the item `look_item`.
struct PortraitLook {
  OutfitColours colours{};
  std::uint16_t looktype = 0;
  std::uint16_t look_item = 0;
  friend bool operator==(const PortraitLook&, const PortraitLook&) = default;
};

// A composed portrait: its texture and its size in pixels.
struct ComposedPortrait {
  UiTextureHandle texture;
  float width = 0.0f;
  float height = 0.0f;
};

// A single-cell portrait: its texture and the part of it to draw (always the whole texture).
struct CellPortrait {
  UiTextureHandle texture;
  std::array<float, 4> uv = {0.0f, 0.0f, 1.0f, 1.0f};
};

// The names the textures are registered under: "portrait-128-[78, 69, 58, 76]",
// "portrait-item-2400" and "battle-player-128-[78, 69, 58, 76]".
std::string outfit_portrait_name(std::uint16_t looktype, const OutfitColours& colours);
std::string item_portrait_name(std::uint16_t item_id);
std::string cell_portrait_name(std::uint16_t looktype, const OutfitColours& colours);

// The pictures themselves, straight-alpha RGBA; none when the thing type is missing or no sprite
// shows anything.
//
// The outfit seen from the front (pattern x 2), all its cells with cell (0, 0) at the bottom
// right, recoloured with its mask, from the first animation frame that shows a pixel, cropped to
// its visible part.
std::optional<RgbaImage> outfit_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                               std::uint16_t looktype, const OutfitColours& colours);
// The item's first sprite, 32 × 32.
std::optional<RgbaImage> item_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                             std::uint16_t item_id);
// The front cell of the first frame of a one-cell outfit, recoloured, 32 × 32.
std::optional<RgbaImage> cell_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                             std::uint16_t looktype, const OutfitColours& colours);

// Registers a picture with the toolkit under a name.
using PortraitRegistrar = std::function<UiTextureHandle(std::string name, const ui::RgbaImage& image)>;

// What the cached portraits are made from. `frame` is the toolkit's current frame number: the
// textures a full cache lets go of are kept in `retired` until a later frame.
struct PortraitMaker {
  const assets::DatFile& things;
  const assets::SpriteSheet& sprites;
  PortraitRegistrar register_texture;
  RetiredTextures& retired;
  int frame = 0;
};

// The composed portrait of a look, from the cache or made and cached; a missing portrait is not
// cached, so the next call looks again. A full cache (512) is emptied before a new entry goes in.
std::optional<ComposedPortrait> composed_portrait(PortraitCache& cache, PortraitMaker& maker, const PortraitLook& look);
// The single-cell portrait of a one-cell outfit, likewise (limit 256).
std::optional<CellPortrait> cell_portrait(PlayerPortraitCache& cache, PortraitMaker& maker, std::uint16_t looktype,
                                          const OutfitColours& colours);

// Drops the retired textures once the frame that retired them is over (frame > theirs).
void release_retired_textures(RetiredTextures& retired, int frame);

// The portrait of a look in the running client, through the application's caches; none before
// the toolkit's textures exist or when the look has no picture.
std::optional<ComposedPortrait> creature_portrait(App& app, const PortraitLook& look);

}  // namespace kavra::app
