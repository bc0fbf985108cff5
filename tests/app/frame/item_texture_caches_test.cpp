/*
 * Checks how sprites are put together into item pictures: one square picture for items of several
 * tiles, one picture per animation frame for layered single-tile items, one frame of an effect,
 * and the choice of frame in a looping icon. The tests build a sheet whose sprites each have one
 * flat colour, give their ids to a thing type and read single pixels back, so the colour found at
 * a point tells which sprite was drawn there last. Ids start at 1, and id 0 stands for no sprite.
 */
#include "app/frame/item_texture_caches.hpp"
#include "tests/support/sprite_ids.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"

#include <array>
#include <optional>
#include <vector>

namespace kavra::app {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Fills a sprite in steps of four bytes, one RGBA pixel at a time.
assets::SpritePixels solid(Rgba colour) {
  assets::SpritePixels pixels{};
  for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(colour.begin(), colour.end(), pixels.begin() + i);
  return pixels;
}

// Sprites 1, 2, ... of one colour each.
assets::SpriteSheet sheet_of(std::vector<Rgba> colours) {
  std::vector<assets::SpritePixels> pictures;
  for (const Rgba& c : colours) pictures.push_back(solid(c));
  assets::SpriteSheet sheet;
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used in
  // a function that returns a sheet.
  EXPECT_TRUE(sheet.append_sprites(std::move(pictures)).has_value());
  return sheet;
}

// Rows follow one another from the top, four bytes to a pixel: (48, 48) in a picture 64 wide
// starts at byte (48 * 64 + 48) * 4 = 12480. There is no range check, so x and y must lie inside
// the picture.
Rgba at(const ItemPicture& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * picture.width + x) * 4;
  return {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2], picture.rgba[i + 3]};
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 255, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
constexpr Rgba kWhite{255, 255, 255, 255};
// Alpha 0, which is what a pixel reads when no tile was drawn over it.
constexpr Rgba kClear{0, 0, 0, 0};

TEST(WholeItemPicture, TilesStartAtTheBottomRightAndGrowLeftAndUp) {
  const assets::SpriteSheet sheet = sheet_of({kRed, kGreen, kBlue, kWhite});
  assets::ThingType type;
  type.width = 2;
  type.height = 2;
  test::set_sprite_ids(type, {1, 2, 3, 4});  // (0,0), (1,0), (0,1), (1,1)
  const std::optional<ItemPicture> picture = whole_item_picture(sheet, type);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64u);
  // With 32-pixel sprites the points 16 and 48 are the middles of the two columns and rows. Tile
  // (0,0) is therefore found at (48, 48), bottom right, and tile (1,0) to its left at (16, 48).
  EXPECT_EQ(at(*picture, 48, 48), kRed);
  EXPECT_EQ(at(*picture, 16, 48), kGreen);
  EXPECT_EQ(at(*picture, 48, 16), kBlue);
  EXPECT_EQ(at(*picture, 16, 16), kWhite);
}

TEST(WholeItemPicture, ATallItemIsASquareAndLaterLayersDrawOver) {
  const assets::SpriteSheet sheet = sheet_of({kRed, kGreen, kBlue});
  assets::ThingType type;
  type.width = 1;
  type.height = 2;
  type.layers = 2;
  // Layer 0: (0,0) red, (0,1) green; layer 1: (0,0) blue, (0,1) none.
  test::set_sprite_ids(type, {1, 2, 3, 0});
  const std::optional<ItemPicture> picture = whole_item_picture(sheet, type);
  ASSERT_TRUE(picture);
  // The edge comes from the longer side: two tiles of 32 pixels make 64, and the width follows the
  // height.
  EXPECT_EQ(picture->width, 64u);
  EXPECT_EQ(picture->height, 64u);
  EXPECT_EQ(at(*picture, 48, 48), kBlue);
  // The second layer has id 0 for this tile, so the green of the first layer must stay visible.
  EXPECT_EQ(at(*picture, 48, 16), kGreen);
  EXPECT_EQ(at(*picture, 16, 16), kClear) << "the left column has no tile";
}

TEST(WholeItemPicture, HighResolutionSpritesSetTheEdgeAndOneTileItemsGetNone) {
  assets::SpriteSheet sheet = sheet_of({kRed, kRed, kRed, kRed});
  // Each sprite gets a 64 by 64 image with all bytes 200, so two tiles make an edge of 128 and the
  // value 200 proves that these images were used in place of the red sprites.
  for (std::uint16_t id = 1; id <= 4; ++id) sheet.set_hi_res_image(id, std::vector<std::uint8_t>(64 * 64 * 4, 200));
  assets::ThingType big;
  big.width = 2;
  big.height = 2;
  test::set_sprite_ids(big, {1, 2, 3, 4});
  const std::optional<ItemPicture> picture = whole_item_picture(sheet, big);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 128u);
  EXPECT_EQ(at(*picture, 127, 127), (Rgba{200, 200, 200, 200}));

  assets::ThingType small;
  test::set_sprite_ids(small, {1});
  EXPECT_FALSE(whole_item_picture(sheet, small));
  assets::ThingType empty;
  // Two tiles wide, so its size alone would allow a picture; with both ids 0 the result must be no
  // picture instead of a blank one.
  empty.width = 2;
  test::set_sprite_ids(empty, {0, 0});
  EXPECT_FALSE(whole_item_picture(sheet, empty)) << "nothing drawn";
}

TEST(WholeItemPicture, APictureWiderThanASpritePageIsRefusedWithAWarning) {
  // 9 tiles of 256-pixel sprites: 2304 pixels, where 8 (2048) still fit.
  assets::SpriteSheet sheet = sheet_of({kRed});
  sheet.set_hi_res_image(1, std::vector<std::uint8_t>(256 * 256 * 4, 200));
  assets::ThingType fits;
  fits.id = 500;
  fits.width = 8;
  test::set_sprite_ids(fits, std::vector<std::uint16_t>(8, 1));
  // A copy of the type that fits, so only the id, the width and the sprite list differ between the
  // two.
  assets::ThingType too_wide = fits;
  too_wide.id = 501;
  too_wide.width = 9;
  test::set_sprite_ids(too_wide, std::vector<std::uint16_t>(9, 1));
  log::CaptureLog log(log::Level::Warn);
  const std::optional<ItemPicture> picture = whole_item_picture(sheet, fits);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 2048u);
  EXPECT_FALSE(whole_item_picture(sheet, too_wide));
  EXPECT_TRUE(
      log.contains("item 501: its whole picture would be 2304 pixels wide, more than a sprite page's 2048; skipped"));
  // Exactly 2048 pixels is within the limit and must not warn.
  EXPECT_FALSE(log.contains("item 500"));
}

TEST(LayerPictures, OnlyPickupableSingleTileItemsWithLayersAndOneFramePerAnimationPhase) {
  // A type that meets all the conditions. Each case below works on a fresh copy and breaks one of
  // them, so a failure names the condition that was missed.
  assets::ThingType type;
  type.layers = 2;
  type.frames = 3;
  type.pickupable = true;
  EXPECT_TRUE(item_has_layer_pictures(type));
  struct Case {
    const char* what;
    void (*change)(assets::ThingType&);
  };
  for (const Case& c : std::vector<Case>{{"one layer", [](assets::ThingType& t) { t.layers = 1; }},
                                         {"not pickupable", [](assets::ThingType& t) { t.pickupable = false; }},
                                         {"stackable", [](assets::ThingType& t) { t.stackable = true; }},
                                         {"fluid", [](assets::ThingType& t) { t.fluid_container = true; }},
                                         {"two tiles", [](assets::ThingType& t) { t.width = 2; }}}) {
    assets::ThingType changed = type;
    c.change(changed);
    EXPECT_FALSE(item_has_layer_pictures(changed)) << c.what;
  }

  // Three frames asked for: frames 0 and 1 have pictures, frame 2 none: the list stops there.
  const assets::SpriteSheet sheet = sheet_of({kRed, kGreen, kBlue});
  // The ids run through the layers of one frame before the next frame: 1 and 2 are frame 0, 3 and
  // 0 are frame 1, 0 and 0 are frame 2. Frame 0 thus ends green, with sprite 2 over sprite 1, and
  // frame 1 shows blue alone.
  test::set_sprite_ids(type, {1, 2, 3, 0, 0, 0});
  const std::vector<ItemPicture> frames = item_layer_pictures(sheet, type, 3);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(at(frames[0], 5, 5), kGreen) << "the second layer over the first";
  EXPECT_EQ(at(frames[1], 5, 5), kBlue);
  // One asked for (an item without a frame list), or none: the first frame alone.
  EXPECT_EQ(item_layer_pictures(sheet, type, 1).size(), 1u);
  EXPECT_EQ(item_layer_pictures(sheet, type, 0).size(), 1u);
}

TEST(SwirlPicture, EffectThirteensFrameDependsOnItsFrameCount) {
  const assets::SpriteSheet sheet = sheet_of({kRed, kGreen, kBlue, kWhite});
  assets::DatFile things;
  // Effects are numbered from 1 but stored from index 0, so effect 13 is at index 12 and a list of
  // twelve does not reach it.
  things.effects.resize(12);
  EXPECT_FALSE(swirl_picture(sheet, things)) << "only twelve effects";
  struct Case {
    std::uint8_t frames;
    Rgba shown;
  };
  // The colour gives away the frame: with 1, 2 and 4 frames the picture must come from frame index
  // 0, 1 and 2.
  for (const Case& c : std::vector<Case>{{1, kRed}, {2, kGreen}, {4, kBlue}}) {
    assets::DatFile with;
    with.effects.resize(13);
    with.effects[12].frames = c.frames;
    // All four sprites are set whatever the frame count, so a wrong frame shows as a wrong colour.
    test::set_sprite_ids(with.effects[12], {1, 2, 3, 4});
    const std::optional<ItemPicture> swirl = swirl_picture(sheet, with);
    ASSERT_TRUE(swirl);
    EXPECT_EQ(swirl->width, 32u);
    EXPECT_EQ(at(*swirl, 0, 0), c.shown) << int{c.frames};
  }
}

TEST(AnimatedIcons, FramesLoopAtTheirFrameTimeAndNeverDivideByZero) {
  struct Case {
    std::uint64_t elapsed;
    std::uint64_t frame_ms;
    std::size_t frames;
    std::optional<std::size_t> shown;
  };
  // The frame is the elapsed time divided by the frame time, wrapped at the number of frames: 2600
  // / 250 is 10, and 10 % 4 is 2. At 999 ms with 500 ms frames the second frame, index 1, still
  // shows. With no frames there is nothing to wrap at, so the answer is empty.
  for (const Case& c : std::vector<Case>{{2600, 250, 4, 2},
                                         {999, 500, 2, 1},
                                         {1000, 0, 3, 2},  // 0 counts as 500 ms
                                         {0, 100, 3, 0},
                                         {5000, 100, 0, std::nullopt}}) {
    EXPECT_EQ(animated_icon_frame(c.elapsed, c.frame_ms, c.frames), c.shown) << c.elapsed << " " << c.frame_ms;
  }
}

}  // namespace
}  // namespace kavra::app
