/*
 * Checks the small built-in asset set at two levels: the raw bytes of its sprite file, and the
 * sprites and thing types that build_demo_assets returns. The two meet in the sprite ids 1 to 4:
 * each id decodes to one solid colour, and each thing refers to exactly one of them.
 */
#include "app/shell/demo_assets.hpp"
#include "tests/support/sprite_ids.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kavra::app {
namespace {

TEST(DemoAssets, TheSpriteFileIsLaidOutByteForByte) {
  const std::vector<std::uint8_t> spr = demo_spr_bytes();
  // The header takes 22 bytes: signature 4, count 2 and four offsets of 4. Each sprite block takes
  // 3081: colour key 3, data size 2 and 3076 of data. 22 + 4 * 3081 = 12346. The slices below rely
  // on this length.
  ASSERT_EQ(spr.size(), 12346u);
  const std::vector<std::uint8_t> header(spr.begin(), spr.begin() + 22);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{
                        0x5A, 0x5A, 0x00, 0x00,  // signature
                        4,    0,                 // sprite count
                        22,   0,    0,    0,     // offsets: 22, 3103, 6184, 9265
                        0x1F, 0x0C, 0,    0,     //
                        0x28, 0x18, 0,    0,     //
                        0x31, 0x24, 0,    0,     //
                    }));
  // Sprite 2's block: colour key 0, 0, 0; data size 3076; 0 transparent, 1024 coloured; brown.
  const std::vector<std::uint8_t> block(spr.begin() + 3103, spr.begin() + 3103 + 12);
  // Numbers are little-endian: 0x04, 0x0C is 0x0C04, or 3076, which is two 2-byte counts plus 1024
  // pixels of 3 bytes.
  EXPECT_EQ(block, (std::vector<std::uint8_t>{0, 0, 0, 0x04, 0x0C, 0, 0, 0x00, 0x04, 120, 90, 60}));
}

TEST(DemoAssets, EverySpriteDecodesToASolidSquareOfItsColour) {
  const AssetSet set = build_demo_assets();
  ASSERT_EQ(set.sprites.sprite_count(), 4u);
  const std::array<std::array<std::uint8_t, 3>, 4> colours = {
      {{60, 140, 60}, {120, 90, 60}, {200, 60, 60}, {60, 60, 200}}};
  // Sprite ids start at 1, so a sprite's colour is at id - 1.
  for (std::uint16_t id = 1; id <= 4; ++id) {
    const auto pixels = set.sprites.decode_sprite(id);
    ASSERT_TRUE(pixels.has_value()) << id;
    // Pixel i takes bytes 4 * i to 4 * i + 3, with full alpha last. The ASSERT stops at the first
    // wrong pixel instead of reporting up to 1024.
    for (std::size_t i = 0; i < 1024; ++i) {
      const auto& c = colours[id - 1];
      ASSERT_EQ((std::array<std::uint8_t, 4>{(*pixels)[4 * i], (*pixels)[4 * i + 1], (*pixels)[4 * i + 2],
                                             (*pixels)[4 * i + 3]}),
                (std::array<std::uint8_t, 4>{c[0], c[1], c[2], 255}))
          << "sprite " << id << " pixel " << i;
    }
  }
}

TEST(DemoAssets, TheThingTypesAreAGroundAnItemAContainerAndAnOutfit) {
  const AssetSet set = build_demo_assets();
  // A reference into `set`, which has to stay alive as long as it is used.
  const assets::DatFile& things = set.things;
  EXPECT_EQ(things.signature, 0x5A5Au);
  ASSERT_EQ(things.items.size(), 3u);
  ASSERT_EQ(things.outfits.size(), 1u);
  EXPECT_TRUE(things.effects.empty());
  EXPECT_TRUE(things.missiles.empty());

  const assets::ThingType* ground = things.item(100);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->ground_speed(), 100);
  EXPECT_EQ(test::sprite_id_list(*ground), std::vector<std::uint16_t>{1});
  EXPECT_TRUE(things.item(101)->pickupable);
  EXPECT_EQ(test::sprite_id_list(*things.item(101)), std::vector<std::uint16_t>{2});
  EXPECT_TRUE(things.item(102)->container);
  EXPECT_EQ(test::sprite_id_list(*things.item(102)), std::vector<std::uint16_t>{3});
  EXPECT_EQ(test::sprite_id_list(*things.outfit(1)), std::vector<std::uint16_t>{4});
  // With all seven dimensions at 1, a thing needs 1 sprite, in agreement with the one-element
  // lists above.
  for (const auto* thing : {things.item(100), things.item(101), things.item(102), things.outfit(1)}) {
    EXPECT_EQ(std::vector<int>({thing->width, thing->height, thing->layers, thing->pattern_x, thing->pattern_y,
                                thing->pattern_z, thing->frames}),
              std::vector<int>(7, 1));
  }
}

}  // namespace
}  // namespace kavra::app
