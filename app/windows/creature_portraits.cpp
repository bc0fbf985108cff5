/*
 * Builds creature and item pictures from sprites and hands them out as cached textures. A request
 * first looks in the cache; on a miss the sprites are decoded, recoloured and joined into an
 * image, which is registered under a name, and the handle is stored and returned. The image
 * functions read only their arguments, while the cached paths share the maker's retired list.
 * Textures emptied from a full cache wait there, and creature_portrait() frees them on a call in a
 * later frame.
 */
#include "app/windows/creature_portraits.hpp"

#include <imgui.h>

#include <algorithm>
#include <span>
#include <utility>

#include "app/shell/app_state.hpp"
#include "render/outfit_icon.hpp"

namespace kavra::app {

namespace {

constexpr std::size_t k_cell = assets::k_sprite_side;

// Searches the list from the front, so the first entry with the id wins. The pointer refers into
// the list and is valid only while the list is unchanged.
const assets::ThingType* find_by_id(const std::vector<assets::ThingType>& list, std::uint16_t id) {
  const auto found = std::ranges::find(list, id, &assets::ThingType::id);
  return found == list.end() ? nullptr : &*found;
}

// The sprite at a place of the type's sprite list; none past the list or when it does not decode.
std::optional<assets::SpritePixels> sprite_at(const assets::SpriteSheet& sprites, const assets::ThingType& type,
                                              std::size_t index) {
  if (index >= type.sprite_ids().size()) return std::nullopt;
  auto decoded = sprites.decode_sprite(type.sprite_ids()[index]);
  if (!decoded) return std::nullopt;
  return *decoded;
}

// Without a mask the recolouring gets an empty optional, not an empty span, so the two cases stay
// distinct for it.
std::vector<std::uint8_t> recoloured(const assets::SpritePixels& base, const std::optional<assets::SpritePixels>& mask,
                                     const OutfitColours& colours) {
  std::optional<std::span<const std::uint8_t>> mask_span;
  if (mask) mask_span = std::span<const std::uint8_t>(*mask);
  return render::recolour_outfit_rgba(base, mask_span,
                                      render::outfit_colour_word(colours[0], colours[1], colours[2], colours[3]));
}

std::string colour_list(const OutfitColours& colours) {
  return "[" + std::to_string(colours[0]) + ", " + std::to_string(colours[1]) + ", " + std::to_string(colours[2]) +
         ", " + std::to_string(colours[3]) + "]";
}

// One byte per colour, the first one lowest, so different colour sets never share a key: [78, 69,
// 58, 76] becomes 0x4C3A454E.
std::uint32_t packed(const OutfitColours& colours) {
  return std::uint32_t{colours[0]} | (std::uint32_t{colours[1]} << 8) | (std::uint32_t{colours[2]} << 16) |
         (std::uint32_t{colours[3]} << 24);
}

ui::RgbaImage toolkit_image(RgbaImage image) {
  return ui::RgbaImage{static_cast<int>(image.width), static_cast<int>(image.height), std::move(image.pixels)};
}

RgbaImage sprite_image(std::span<const std::uint8_t> pixels) {
  return RgbaImage{std::vector<std::uint8_t>(pixels.begin(), pixels.end()), k_cell, k_cell};
}

// Lets the cache go when it is full, keeping its textures alive until the frame is over.
template <class Cache>
void make_room(Cache& cache, PortraitMaker& maker) {
  if (cache.size() < cache.limit()) return;
  cache.empty_into(maker.retired.textures);
  // The stamp covers the whole retired list, so textures already waiting there also wait until
  // this frame is over.
  maker.retired.frame = maker.frame;
}

}  // namespace

std::string outfit_portrait_name(std::uint16_t looktype, const OutfitColours& colours) {
  return "portrait-" + std::to_string(looktype) + "-" + colour_list(colours);
}

std::string item_portrait_name(std::uint16_t item_id) { return "portrait-item-" + std::to_string(item_id); }

std::string cell_portrait_name(std::uint16_t looktype, const OutfitColours& colours) {
  return "battle-player-" + std::to_string(looktype) + "-" + colour_list(colours);
}

std::optional<RgbaImage> outfit_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                               std::uint16_t looktype, const OutfitColours& colours) {
  const assets::ThingType* type = find_by_id(things.outfits, looktype);
  if (type == nullptr) return std::nullopt;
  // A size or frame count of 0 counts as 1 here, so the image is never empty and the loops run at
  // least once. The sprite index below uses the type's own width and height.
  const std::size_t cells_w = std::max<std::size_t>(type->width, 1);
  const std::size_t cells_h = std::max<std::size_t>(type->height, 1);
  const std::size_t frames = std::max<std::size_t>(type->frames, 1);
  const std::size_t width = type->width;
  const std::size_t height = type->height;
  const std::size_t layers = type->layers;
  // The number of pattern variants in one frame, and so the step from a frame to the same variant
  // in the next.
  const std::size_t patterns = std::size_t{type->pattern_z} * type->pattern_y * type->pattern_x;

  RgbaImage image{std::vector<std::uint8_t>(cells_w * k_cell * cells_h * k_cell * 4, 0),
                  static_cast<std::uint32_t>(cells_w * k_cell), static_cast<std::uint32_t>(cells_h * k_cell)};
  for (std::size_t f = 0; f < frames; ++f) {
    bool copied = false;
    // Facing south: pattern x 2, pattern y and z 0.
    const std::size_t front = f * patterns + 2;
    for (std::size_t r = 0; r < cells_h; ++r) {
      for (std::size_t c = 0; c < cells_w; ++c) {
        // Sprites are ordered by frame, pattern, layer, row and column, the column changing
        // fastest. For a 2 by 2 outfit with 2 layers, frame 0 gives front 2, so row 1, column 0 is
        // (2 * 2 * 2 + 1) * 2 + 0 = 18. Its mask lies one layer of 4 sprites further on, at 22.
        const std::optional<assets::SpritePixels> base =
            sprite_at(sprites, *type, (front * layers * height + r) * width + c);
        // A missing cell is left transparent and the others are still drawn; a missing mask does
        // not stop its cell either.
        if (!base) continue;
        std::optional<assets::SpritePixels> mask;
        if (layers >= 2) mask = sprite_at(sprites, *type, ((front * layers + 1) * height + r) * width + c);
        const std::vector<std::uint8_t> cell = recoloured(*base, mask, colours);
        // Cell (0, 0) is the bottom-right one.
        const std::size_t left = (cells_w - 1 - c) * k_cell;
        const std::size_t top = (cells_h - 1 - r) * k_cell;
        for (std::size_t y = 0; y < k_cell; ++y) {
          for (std::size_t x = 0; x < k_cell; ++x) {
            const std::size_t from = (y * k_cell + x) * 4;
            // Fully transparent pixels are not copied and do not count, so a frame made only of
            // them leads on to the next frame.
            if (cell[from + 3] == 0) continue;
            // With 32-pixel cells in a 2 by 2 outfit, cell (0, 0) has left and top 32, so its
            // first pixel goes to byte (32 * 64 + 32) * 4 = 8320.
            const std::size_t to = ((top + y) * image.width + left + x) * 4;
            std::copy_n(cell.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        image.pixels.begin() + static_cast<std::ptrdiff_t>(to));
            copied = true;
          }
        }
      }
    }
    // The first frame with a visible pixel ends the search. Until then nothing has been written,
    // so one blank image serves all frames.
    if (copied) return crop_to_opaque(image);
  }
  return std::nullopt;
}

std::optional<RgbaImage> item_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                             std::uint16_t item_id) {
  const assets::ThingType* type = find_by_id(things.items, item_id);
  if (type == nullptr || type->sprite_ids().empty()) return std::nullopt;
  const std::optional<assets::SpritePixels> first = sprite_at(sprites, *type, 0);
  if (!first) return std::nullopt;
  return sprite_image(*first);
}

std::optional<RgbaImage> cell_portrait_image(const assets::DatFile& things, const assets::SpriteSheet& sprites,
                                             std::uint16_t looktype, const OutfitColours& colours) {
  const assets::ThingType* type = find_by_id(things.outfits, looktype);
  if (type == nullptr) return std::nullopt;
  const std::size_t cells = std::size_t{type->width} * type->height;
  // The same place as in outfit_portrait_image for frame 0, pattern 2 and cell (0, 0). A one-cell
  // outfit with 2 layers has its base at 1 * 2 * 2 = 4 and its mask at 1 * (2 * 2 + 1) = 5.
  const std::optional<assets::SpritePixels> base = sprite_at(sprites, *type, cells * type->layers * 2);
  if (!base) return std::nullopt;
  std::optional<assets::SpritePixels> mask;
  if (type->layers > 1) mask = sprite_at(sprites, *type, cells * (2 * std::size_t{type->layers} + 1));
  return sprite_image(recoloured(*base, mask, colours));
}

std::optional<ComposedPortrait> composed_portrait(PortraitCache& cache, PortraitMaker& maker,
                                                  const PortraitLook& look) {
  // The key holds all three parts of the look, so an outfit look that also names an item has an
  // entry of its own.
  const PortraitKey key{packed(look.colours), look.looktype, look.look_item};
  if (const UiTextureHandle* hit = cache.find(key)) {
    return ComposedPortrait{*hit, static_cast<float>(hit->width()), static_cast<float>(hit->height())};
  }
  const bool outfit = look.looktype != 0;
  std::optional<RgbaImage> image = outfit
                                       ? outfit_portrait_image(maker.things, maker.sprites, look.looktype, look.colours)
                                       : item_portrait_image(maker.things, maker.sprites, look.look_item);
  if (!image) return std::nullopt;
  // The size is read before the image is moved into the registration.
  const float width = static_cast<float>(image->width);
  const float height = static_cast<float>(image->height);
  std::string name = outfit ? outfit_portrait_name(look.looktype, look.colours) : item_portrait_name(look.look_item);
  UiTextureHandle texture = maker.register_texture(std::move(name), toolkit_image(std::move(*image)));
  // Item portraits count against the limit as well, so the cache stays bounded.
  make_room(cache, maker);
  // Stored after room is made, or the new texture would be retired with the old ones. The cache
  // gets a copy of the handle, which leaves this one free to move into the result.
  cache.get_or_make(key, [&] { return texture; });
  return ComposedPortrait{std::move(texture), width, height};
}

std::optional<CellPortrait> cell_portrait(PlayerPortraitCache& cache, PortraitMaker& maker, std::uint16_t looktype,
                                          const OutfitColours& colours) {
  const PlayerPortraitKey key{looktype, packed(colours)};
  if (const UiTextureHandle* hit = cache.find(key)) return CellPortrait{*hit};
  std::optional<RgbaImage> image = cell_portrait_image(maker.things, maker.sprites, looktype, colours);
  if (!image) return std::nullopt;
  UiTextureHandle texture =
      maker.register_texture(cell_portrait_name(looktype, colours), toolkit_image(std::move(*image)));
  make_room(cache, maker);
  cache.get_or_make(key, [&] { return texture; });
  return CellPortrait{std::move(texture)};
}

// A texture retired in frame 10 may still be in that frame's draw lists, so it stays through frame
// 10 and goes on the first call in frame 11 or later.
void release_retired_textures(RetiredTextures& retired, int frame) {
  if (!retired.textures.empty() && frame > retired.frame) retired.textures.clear();
}

std::optional<ComposedPortrait> creature_portrait(App& app, const PortraitLook& look) {
  if (!app.ui_textures || !app.thing_types) return std::nullopt;
  UiTextureStore& store = *app.ui_textures;
  // Asking for the frame count needs a toolkit context; without one the frame is 0.
  const int frame = ImGui::GetCurrentContext() != nullptr ? ImGui::GetFrameCount() : 0;
  RetiredTextures& retired = app.game_lists.retired_portraits;
  // Done before composing: if the cache is emptied in this call, older textures would otherwise
  // get the new frame stamp and be held longer.
  release_retired_textures(retired, frame);
  PortraitMaker maker{*app.thing_types, app.sprites,
                      [&store](std::string name, const ui::RgbaImage& image) {
                        return store.register_ui_texture(std::move(name), image);
                      },
                      retired, frame};
  return composed_portrait(app.portrait_textures, maker, look);
}

}  // namespace kavra::app
