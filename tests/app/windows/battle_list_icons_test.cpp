// The battle list's outfit icons, made from synthetic thing types and atlas entries, and the
// hovered row's creature as the game view's highlight.

#include "app/windows/battle_list_icons.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/frame/keyed_tables.hpp"
#include "core/types.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

// Sprite s sits on page s % 2 at (s / 100, s / 1000), one hundredth of the page a side.
render::SpriteAtlas atlas_with(std::vector<std::uint16_t> sprites) {
  render::SpriteAtlas atlas;
  // Ids from 1000 up have no entry at all. An id passed in must be below 1000, as the indexing
  // below does not check it.
  atlas.entries.resize(1000);
  for (const std::uint16_t s : sprites) {
    // Sprite 17, for example, lies on page 1 at (0.17, 0.017). The two divisors differ so that
    // swapped axes would be noticed.
    atlas.entries[s] = render::AtlasEntry{{s / 100.0f, s / 1000.0f}, {0.01f, 0.01f}, s % 2u};
  }
  return atlas;
}

// Sprite ids 1, 2, 3, ... in file order.
assets::ThingType outfit(std::uint16_t id, std::uint8_t width, std::uint8_t height, std::uint8_t layers,
                         std::uint8_t pattern_x) {
  assets::ThingType type;
  type.category = assets::ThingCategory::Outfit;
  type.id = id;
  type.width = width;
  type.height = height;
  type.layers = layers;
  type.pattern_x = pattern_x;
  std::vector<std::uint16_t> ids;
  // One id for every cell, layer and direction: 2 by 2 cells, 2 layers and 4 directions give the
  // ids 1 to 32. Counting starts at 1 because sprite 0 stands for no icon.
  for (std::size_t n = 0; n < std::size_t{width} * height * layers * pattern_x; ++n) {
    ids.push_back(static_cast<std::uint16_t>(n + 1));
  }
  test::set_sprite_ids(type, ids);
  return type;
}

// The offset keeps page 0 from becoming a null texture id.
ImTextureID page(std::uintptr_t n) { return reinterpret_cast<ImTextureID>(n + 0x100); }

TEST(BattleListIcons, EachOutfitGetsTheFirstSpriteOfItsFrontView) {
  struct Case {
    std::string name;
    assets::ThingType type;
    std::optional<std::uint16_t> sprite;  // none: no icon
  };
  // Index 2 is the front view of a four-direction outfit, so clearing just that one must cost the
  // icon.
  assets::ThingType blank = outfit(5, 1, 1, 1, 4);
  test::set_sprite_id(blank, 2, 0);
  // With two ids left, the front view's index 2 lies past the end of the list.
  assets::ThingType short_list = outfit(6, 1, 1, 1, 4);
  test::set_sprite_ids(short_list, short_list.sprite_ids().first(2));
  // Ids equal index plus one. In the two-layer outfit a direction takes 2 × 2 × 2 = 8 sprites, so
  // the third direction starts at index 16, which is sprite 17. With a single direction the index
  // falls back to 0, sprite 1.
  const std::vector<Case> cases = {
      {"four directions, the third is the front", outfit(1, 1, 1, 1, 4), 3},
      {"two layers and two by two cells before each column", outfit(2, 2, 2, 2, 4), 17},
      {"one direction only", outfit(3, 1, 1, 1, 1), 1},
      {"a sprite the atlas lacks", outfit(4, 1, 1, 1, 4), std::nullopt},
      {"sprite 0", blank, std::nullopt},
      {"a list too short", short_list, std::nullopt},
  };
  std::vector<assets::ThingType> outfits;
  for (const Case& c : cases) outfits.push_back(c.type);
  // The fourth outfit's sprites are numbered past what the atlas holds.
  std::vector<std::uint16_t> past = test::sprite_id_list(outfits[3]);
  // The ids 1 to 4 become 1001 to 1004, beyond the 1000 entries of the atlas.
  for (std::uint16_t& s : past) s = static_cast<std::uint16_t>(s + 1000);
  test::set_sprite_ids(outfits[3], past);
  const render::SpriteAtlas atlas = atlas_with({1, 3, 17});
  const std::vector<ImTextureID> pages = {page(0), page(1)};

  const ui::ItemSpriteIndex icons = build_outfit_icon_map(outfits, atlas, pages);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = icons.find(c.type.id);
    // Compares presence both ways, so an icon that should be missing fails as well as one that is
    // not there.
    ASSERT_EQ(found != icons.end(), c.sprite.has_value());
    if (!c.sprite) continue;
    const float u = *c.sprite / 100.0f;
    const float v = *c.sprite / 1000.0f;
    // The three expected sprites are odd and so lie on page 1; a builder that took the first page
    // each time would fail here.
    EXPECT_EQ(found->second.texture_id, page(*c.sprite % 2u));
    EXPECT_EQ(found->second.uv, (std::array<float, 4>{u, v, u + 0.01f, v + 0.01f}));
  }
  // No entry may have been added under an id that the loop did not look up.
  EXPECT_EQ(icons.size(), 3u);
}

TEST(BattleListIcons, AnIconWhosePageIsUnknownIsLeftOutAndALaterTypeOfTheSameIdWins) {
  std::vector<assets::ThingType> outfits = {outfit(9, 1, 1, 1, 1), outfit(9, 1, 1, 1, 1)};
  test::set_sprite_ids(outfits[0], {2});
  test::set_sprite_ids(outfits[1], {3});
  const render::SpriteAtlas atlas = atlas_with({2, 3, 4});
  const std::vector<ImTextureID> one_page = {page(0)};

  // Sprite 3 lies on page 1, which has no texture: the earlier entry stands.
  ui::ItemSpriteIndex icons = build_outfit_icon_map(outfits, atlas, one_page);
  ASSERT_EQ(icons.count(9), 1u);
  // The left edge tells which sprite was used: 0.02 is sprite 2.
  EXPECT_EQ(icons.at(9).uv[0], 2 / 100.0f);

  // Sprite 4 is even and lies on the known page, so now the second type's entry replaces the
  // first.
  test::set_sprite_ids(outfits[1], {4});
  icons = build_outfit_icon_map(outfits, atlas, one_page);
  EXPECT_EQ(icons.at(9).uv[0], 4 / 100.0f);
}

// The highlight function takes any table of creatures with a position; nothing else is needed
// here.
struct Creature {
  core::Position position;
};

TEST(BattleListIcons, TheHoveredRowsCreatureIsHighlightedInTheGameView) {
  const std::unordered_map<std::uint32_t, Creature> creatures = {
      {0x40000001, {{5, 5, 7}}}, {0x40000002, {{6, 5, 7}}}, {0x40000003, {{7, 5, 7}}}};
  struct Case {
    std::string name;
    std::optional<std::uint32_t> row;
    std::optional<std::uint32_t> view;
    std::optional<std::uint32_t> near_white;
  };
  const std::vector<Case> cases = {
      {"a hovered row alone", 0x40000002, std::nullopt, 0x40000002},
      // The pointer is over the window, whatever game-view tile lies beneath it.
      {"a hovered row over a creature of the view", 0x40000002, 0x40000003, 0x40000002},
      {"no row hovered", std::nullopt, 0x40000003, 0x40000003},
      {"neither", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The hovered row goes in ahead of the view's creature. The leading 7 is the floor on which
    // the three creatures stand.
    const HighlightInputs in{
        7, hovered_for_highlights(c.row, c.view), 0x40000001, std::nullopt, nullptr, KeyedClock::time_point{}};
    const CreatureHighlights marks = creature_highlights_for_frame(creatures, in);
    // The attack target, hovered by neither, keeps its own colour.
    EXPECT_EQ(marks.at(0x40000001), k_attack_highlight);
    for (const std::uint32_t id : {0x40000002u, 0x40000003u}) {
      // An empty near_white equals no id, so in the last case neither creature may be marked.
      EXPECT_EQ(marks.contains(id), c.near_white == id) << std::hex << id;
    }
    if (c.near_white) {
      EXPECT_EQ(marks.at(*c.near_white), k_hover_highlight);
    }
  }
}

}  // namespace
}  // namespace kavra::app
