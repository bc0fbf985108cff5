// Which picture an item shows for its count or fluid kind.
#include "ui/item_patterns.hpp"

#include <gtest/gtest.h>

namespace kavra::ui {
namespace {

// A picture that names its item and cell, so a test can tell which one came back.
IconTexture picture(std::uint16_t id, int x, int y) {
  // The id becomes the texture handle and the cell the first two of the four numbers. No renderer
  // ever sees these handles; they are only compared.
  return IconTexture{reinterpret_cast<ImTextureID>(std::uintptr_t{id}),
                     {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f}};
}
IconTexture plain_picture(std::uint16_t id) {
  // No grid cell yields four nines, since cells go up to (3, 1) and end in zeros, so a fallback to
  // the plain sprite cannot be mistaken for a cell.
  return IconTexture{reinterpret_cast<ImTextureID>(std::uintptr_t{id}), {9, 9, 9, 9}};
}

constexpr std::uint16_t kCoins = 3031;       // stackable, 4 x 2
constexpr std::uint16_t kVial = 2874;        // fluid, 4 x 2
constexpr std::uint16_t kSplash = 2886;      // fluid, 4 x 1
constexpr std::uint16_t kPlainSword = 3264;  // plain
constexpr std::uint16_t kHoleCoins = 3035;   // stackable 4 x 2 whose cell (1, 1) has sprite 0

struct Fixture {
  ItemSpriteIndex plain;
  ItemPatternSprites patterns = new_item_pattern_sprites();
  Fixture() {
    // Every item gets a plain sprite, even those with patterns, because the lookup falls back to
    // it when a cell is empty.
    for (std::uint16_t id : {kCoins, kVial, kSplash, kPlainSword, kHoleCoins}) plain[id] = plain_picture(id);
    for (std::uint8_t x = 0; x < 4; ++x) {
      for (std::uint8_t y = 0; y < 2; ++y) {
        insert_pattern(patterns, kCoins, x, y, picture(kCoins, x, y));
        insert_fluid_pattern(patterns, kVial, x, y, 4, 2, picture(kVial, x, y));
        // Leaves out the cell that counts 10 to 24 select, which gives the fallback case below
        // something to hit.
        if (!(x == 1 && y == 1)) insert_pattern(patterns, kHoleCoins, x, y, picture(kHoleCoins, x, y));
      }
      insert_fluid_pattern(patterns, kSplash, x, 0, 4, 1, picture(kSplash, x, 0));
    }
  }
};

TEST(ItemSpriteFor, picks_the_cell_of_the_count_or_fluid_and_falls_back_to_the_plain_sprite) {
  const Fixture f;
  struct Case {
    const char* what;
    std::uint16_t id;
    bool has_subtype;
    std::uint8_t subtype;
    std::optional<IconTexture> expected;
  };
  // Stacks of 1 to 4 take the top row, one cell each; the bottom row starts at 5, 10, 25 and 50,
  // and the cases sit on both sides of most of these steps. A fluid takes its column from the
  // remainder by the width and its row from the quotient, wrapped by the height: 6 on 4 x 2 gives
  // column 2, row 1, while 9 gives column 1 and row 2, which wraps to 0. Without a subtype the
  // number is ignored and cell (0, 0) is used.
  const Case cases[] = {
      {"stack of 1", kCoins, true, 1, picture(kCoins, 0, 0)},
      {"stack of 3", kCoins, true, 3, picture(kCoins, 2, 0)},
      {"stack of 4", kCoins, true, 4, picture(kCoins, 3, 0)},
      {"stack of 5", kCoins, true, 5, picture(kCoins, 0, 1)},
      {"stack of 7", kCoins, true, 7, picture(kCoins, 0, 1)},
      {"stack of 10", kCoins, true, 10, picture(kCoins, 1, 1)},
      {"stack of 24", kCoins, true, 24, picture(kCoins, 1, 1)},
      {"stack of 25", kCoins, true, 25, picture(kCoins, 2, 1)},
      {"stack of 49", kCoins, true, 49, picture(kCoins, 2, 1)},
      {"stack of 50", kCoins, true, 50, picture(kCoins, 3, 1)},
      {"stack of 100", kCoins, true, 100, picture(kCoins, 3, 1)},
      {"count byte 0", kCoins, true, 0, picture(kCoins, 0, 0)},
      {"no count", kCoins, false, 7, picture(kCoins, 0, 0)},
      {"fluid 6 on a 4 x 2 grid", kVial, true, 6, picture(kVial, 2, 1)},
      {"fluid 9 wraps on a 4 x 2 grid", kVial, true, 9, picture(kVial, 1, 0)},
      {"fluid without subtype", kVial, false, 6, picture(kVial, 0, 0)},
      {"fluid 6 on a 4 x 1 grid", kSplash, true, 6, picture(kSplash, 2, 0)},
      {"item without patterns", kPlainSword, true, 7, plain_picture(kPlainSword)},
      {"cell without a sprite", kHoleCoins, true, 12, plain_picture(kHoleCoins)},
      {"unknown id", 999, true, 7, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_sprite_for(f.plain, f.patterns, c.id, c.has_subtype, c.subtype), c.expected) << c.what;
  }
}

TEST(ItemSpriteFor, a_fluid_grid_of_zero_size_counts_as_one_cell) {
  ItemPatternSprites patterns = new_item_pattern_sprites();
  insert_fluid_pattern(patterns, 7, 0, 0, 0, 0, picture(7, 0, 0));
  EXPECT_TRUE(is_fluid_item(patterns, 7));
  EXPECT_FALSE(is_fluid_item(patterns, 8));
  // A width or height of 0 must not be used as a divisor. Taken as 1, it sends any subtype, such
  // as 13, to cell (0, 0).
  EXPECT_EQ(pattern_cell_for(patterns, 7, true, 13), (PatternCell{0, 0}));
}

}  // namespace
}  // namespace kavra::ui
