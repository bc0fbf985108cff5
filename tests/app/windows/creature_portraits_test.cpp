// Creature portraits composed from synthetic thing types and sprites: which frame and cells are
// used, where the cells land, the crop, the texture names, and the two caches' limits.
#include "app/windows/creature_portraits.hpp"
#include "tests/support/sprite_ids.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavra::app {
namespace {

using Pixel = std::array<std::uint8_t, 4>;
constexpr Pixel k_red{200, 0, 0, 255};
constexpr Pixel k_blue{0, 0, 200, 255};
constexpr Pixel k_green{0, 200, 0, 255};

// A sprite painted `colour` over the rectangle [x0, x1) × [y0, y1), transparent elsewhere.
assets::SpritePixels sprite(Pixel colour, int x0 = 0, int y0 = 0, int x1 = 32, int y1 = 32) {
  assets::SpritePixels pixels{};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) std::copy(colour.begin(), colour.end(), pixels.begin() + (y * 32 + x) * 4);
  }
  return pixels;
}

Pixel pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

assets::ThingType outfit(std::uint16_t id, std::uint8_t width, std::uint8_t height, std::uint8_t layers,
                         std::uint8_t frames, std::vector<std::uint16_t> sprite_ids) {
  assets::ThingType type;
  type.id = id;
  type.category = assets::ThingCategory::Outfit;
  type.width = width;
  type.height = height;
  type.layers = layers;
  type.pattern_x = 4;
  type.frames = frames;
  test::set_sprite_ids(type, std::move(sprite_ids));
  return type;
}

class Portraits : public ::testing::Test {
 protected:
  // Appends the sprites to the sheet; the id of the first.
  std::uint16_t add(std::vector<assets::SpritePixels> blocks) { return *sheet.append_sprites(std::move(blocks)); }

  PortraitMaker maker(int frame = 1) {
    return PortraitMaker{
        things, sheet,
        [this](std::string name, const ui::RgbaImage& image) {
          registered.push_back(name + " " + std::to_string(image.width) + "x" + std::to_string(image.height));
          return UiTextureHandle{};
        },
        retired, frame};
  }

  assets::DatFile things;
  assets::SpriteSheet sheet;
  RetiredTextures retired;
  std::vector<std::string> registered;
};

TEST_F(Portraits, TheFirstFrameWithAVisiblePixelIsUsed) {
  // Four patterns a frame: the front view of frame f is sprite f × 4 + 2.
  const std::uint16_t red = add({sprite(k_red, 4, 5, 5, 6)});
  const std::uint16_t blue = add({sprite(k_blue)});
  std::vector<std::uint16_t> ids(12, 0);
  ids[1 * 4 + 2] = red;
  ids[2 * 4 + 2] = blue;
  ids[0 * 4 + 1] = blue;  // another direction of frame 0, never looked at
  things.outfits.push_back(outfit(7, 1, 1, 1, 3, ids));

  const auto image = outfit_portrait_image(things, sheet, 7, {});
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 1u);
  EXPECT_EQ(image->height, 1u);
  EXPECT_EQ(pixel_at(*image, 0, 0), k_red);
}

TEST_F(Portraits, CellsLandFromTheBottomRightAndThePictureIsCroppedToWhatShows) {
  // 2 × 2 cells; visible pixels only in the lower-right 40 × 40 of the 64 × 64 picture.
  const std::uint16_t first = add({
      sprite(k_red),                   // cell (0, 0): bottom right, whole
      sprite(k_blue, 24, 0, 32, 32),   // cell (1, 0): bottom left, its right 8 columns
      sprite(k_green, 0, 24, 32, 32),  // cell (0, 1): top right, its lower 8 rows
      sprite(k_blue, 24, 24, 32, 32),  // cell (1, 1): top left, its lower-right corner
  });
  std::vector<std::uint16_t> ids(2 * 4 * 4, 0);
  for (std::uint16_t r = 0; r < 2; ++r) {
    for (std::uint16_t c = 0; c < 2; ++c) ids[(2 * 2 + r) * 2 + c] = static_cast<std::uint16_t>(first + r * 2 + c);
  }
  things.outfits.push_back(outfit(9, 2, 2, 1, 1, ids));

  const auto image = outfit_portrait_image(things, sheet, 9, {});
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 40u);
  EXPECT_EQ(image->height, 40u);
  EXPECT_EQ(pixel_at(*image, 39, 39), k_red);
  EXPECT_EQ(pixel_at(*image, 0, 39), k_blue);
  EXPECT_EQ(pixel_at(*image, 39, 0), k_green);
  EXPECT_EQ(pixel_at(*image, 0, 0), k_blue);
}

TEST_F(Portraits, SpriteIndexesFollowTheFrameLayerAndCellOrder) {
  // Two layers, one cell: the front base is sprite (2 × 2 + 0), its mask sprite (2 × 2 + 1);
  // the single-cell portrait takes the same two.
  const std::uint16_t base = add({sprite(k_green, 0, 0, 3, 2)});
  const std::uint16_t decoy = add({sprite(k_red)});
  std::vector<std::uint16_t> ids(8, decoy);
  ids[4] = base;
  ids[5] = 0;  // a transparent mask changes nothing
  things.outfits.push_back(outfit(3, 1, 1, 2, 1, ids));

  const auto composed = outfit_portrait_image(things, sheet, 3, {10, 20, 30, 40});
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(composed->width, 3u);
  EXPECT_EQ(composed->height, 2u);
  EXPECT_EQ(pixel_at(*composed, 2, 1), k_green);

  const auto cell = cell_portrait_image(things, sheet, 3, {10, 20, 30, 40});
  ASSERT_TRUE(cell.has_value());
  EXPECT_EQ(cell->width, 32u);
  EXPECT_EQ(pixel_at(*cell, 2, 1), k_green);
  EXPECT_EQ(pixel_at(*cell, 3, 1)[3], 0);
}

TEST_F(Portraits, AnIndexPastTheSpriteListLeavesItsCellEmpty) {
  const std::uint16_t red = add({sprite(k_red)});
  // 1 × 2 cells: the front view's cells are sprites 4 and 5; the list ends after the first.
  things.outfits.push_back(outfit(5, 1, 2, 1, 1, {0, 0, 0, 0, red}));
  const auto image = outfit_portrait_image(things, sheet, 5, {});
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 32u);
  EXPECT_EQ(image->height, 32u);

  things.outfits.push_back(outfit(6, 1, 1, 1, 1, {red, red}));  // no front view at all
  EXPECT_FALSE(outfit_portrait_image(things, sheet, 6, {}).has_value());
  EXPECT_FALSE(cell_portrait_image(things, sheet, 6, {}).has_value());
}

TEST_F(Portraits, TextureNames) {
  EXPECT_EQ(outfit_portrait_name(128, {78, 69, 58, 76}), "portrait-128-[78, 69, 58, 76]");
  EXPECT_EQ(item_portrait_name(2400), "portrait-item-2400");
  EXPECT_EQ(cell_portrait_name(128, {78, 69, 58, 76}), "battle-player-128-[78, 69, 58, 76]");
}

TEST_F(Portraits, EachLookIsComposedOnceAndOtherColoursMakeASecondEntry) {
  const std::uint16_t red = add({sprite(k_red)});
  things.outfits.push_back(outfit(128, 2, 1, 1, 1, std::vector<std::uint16_t>(16, red)));
  things.items.resize(1);
  things.items[0].id = 100;
  test::set_sprite_ids(things.items[0], {red});
  PortraitCache cache;
  PortraitMaker make = maker();

  const auto first = composed_portrait(cache, make, {{78, 69, 58, 76}, 128, 0});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->width, 64.0f);
  EXPECT_EQ(first->height, 32.0f);
  EXPECT_TRUE(composed_portrait(cache, make, {{78, 69, 58, 76}, 128, 0}).has_value());
  EXPECT_TRUE(composed_portrait(cache, make, {{1, 69, 58, 76}, 128, 0}).has_value());
  EXPECT_TRUE(composed_portrait(cache, make, {{}, 0, 100}).has_value());
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(registered, (std::vector<std::string>{"portrait-128-[78, 69, 58, 76] 64x32",
                                                  "portrait-128-[1, 69, 58, 76] 64x32", "portrait-item-100 32x32"}));
}

TEST_F(Portraits, AMissingLookIsNotCachedAndIsLookedForAgain) {
  PortraitCache cache;
  PlayerPortraitCache cells;
  PortraitMaker make = maker();
  EXPECT_FALSE(composed_portrait(cache, make, {{}, 77, 0}).has_value());
  EXPECT_FALSE(composed_portrait(cache, make, {{}, 0, 150}).has_value());
  EXPECT_FALSE(cell_portrait(cells, make, 77, {}).has_value());
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cells.size(), 0u);

  // The looktype arrives (a custom pack, say): the next frame finds it.
  const std::uint16_t red = add({sprite(k_red)});
  things.outfits.push_back(outfit(77, 1, 1, 2, 1, std::vector<std::uint16_t>(8, red)));
  EXPECT_TRUE(composed_portrait(cache, make, {{}, 77, 0}).has_value());
  EXPECT_TRUE(cell_portrait(cells, make, 77, {}).has_value());
}

TEST_F(Portraits, AFullCacheIsEmptiedWholeAndItsTexturesOutliveTheFrame) {
  const std::uint16_t red = add({sprite(k_red)});
  things.outfits.push_back(outfit(2, 1, 1, 2, 1, std::vector<std::uint16_t>(8, red)));
  PlayerPortraitCache cells;
  PortraitMaker make = maker(/*frame=*/5);
  for (int i = 0; i < 256; ++i) {
    ASSERT_TRUE(cell_portrait(cells, make, 2, {static_cast<std::uint8_t>(i), 0, 0, 0}).has_value());
  }
  EXPECT_EQ(cells.size(), 256u);
  EXPECT_TRUE(retired.textures.empty());
  ASSERT_TRUE(cell_portrait(cells, make, 2, {0, 1, 0, 0}).has_value());
  EXPECT_EQ(cells.size(), 1u);
  EXPECT_EQ(retired.textures.size(), 256u);

  release_retired_textures(retired, 5);
  EXPECT_EQ(retired.textures.size(), 256u);  // rows of this frame may still draw them
  release_retired_textures(retired, 6);
  EXPECT_TRUE(retired.textures.empty());
}

TEST_F(Portraits, ItemPortraitsCountAgainstTheComposedLimit) {
  const std::uint16_t red = add({sprite(k_red)});
  things.items.resize(600);
  for (std::size_t i = 0; i < things.items.size(); ++i) {
    things.items[i].id = static_cast<std::uint16_t>(100 + i);
    test::set_sprite_ids(things.items[i], {red});
  }
  PortraitCache cache;
  PortraitMaker make = maker();
  for (std::uint16_t i = 0; i < 512; ++i)
    ASSERT_TRUE(composed_portrait(cache, make, {{}, 0, static_cast<std::uint16_t>(100 + i)}).has_value());
  EXPECT_EQ(cache.size(), 512u);
  ASSERT_TRUE(composed_portrait(cache, make, {{}, 0, 612}).has_value());
  EXPECT_EQ(cache.size(), 1u);
}

}  // namespace
}  // namespace kavra::app
