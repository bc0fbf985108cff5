// The inventory's badges and how they share the badge box.
#include "app/hud/inventory_badges.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kavra::app::hud {
namespace {

// Checks the inventory's badges in two steps: how large a grid a number of badges gets, and which
// badges a shield, a skull and a set of conditions produce. Pictures are passed in as lists, and
// their presence decides whether shield and skull badges appear at all. Conditions get a badge
// either way.
TEST(BadgeGrid, fits_the_badges_by_the_widest_column_count_that_keeps_ten_points) {
  struct Case {
    std::size_t count;
    std::size_t columns;
    float side;
  };
  // The sides fit a width of 40 points with gaps of 3: three columns leave (40 - 6) / 3 = 34/3,
  // four leave (40 - 9) / 4 = 7.75, and one or two stop at 18. Nine badges get 8, less than the
  // width would allow.
  const Case cases[] = {
      {1, 1, 18.0f}, {2, 2, 18.0f}, {3, 3, 34.0f / 3.0f}, {4, 3, 34.0f / 3.0f}, {9, 3, 8.0f}, {10, 4, 7.75f},
  };
  for (const Case& c : cases) {
    const BadgeGrid grid = badge_grid(c.count);
    EXPECT_EQ(grid.columns, c.columns) << c.count;
    EXPECT_FLOAT_EQ(grid.side, c.side) << c.count;
    // The pitch runs from one badge's start to the next, so it is the side plus the gap of 3.
    EXPECT_FLOAT_EQ(grid.pitch, c.side + 3.0f) << c.count;
  }
  EXPECT_EQ(badge_grid(0).columns, 0u);
}

std::vector<std::string> letters_and_texts(const Badges& badges) {
  std::vector<std::string> out;
  // Joining letter and hover text lets one comparison cover both, along with the badges' order.
  for (const Badge& b : badges) out.push_back(std::string(b.letter) + " " + std::string(b.hover_text));
  return out;
}

TEST(InventoryBadges, shield_and_skull_need_a_picture_and_conditions_follow_in_table_order) {
  // The id only has to be non-zero to count as a picture; nothing is drawn here.
  const ui::IconTexture picture{reinterpret_cast<ImTextureID>(1)};
  // One picture more than the program has, so that shield 12 and skull 5 have one.
  const std::vector<ui::IconTexture> shields(12, picture);
  const std::vector<ui::IconTexture> skulls(5, picture);
  std::array<bool, 8> conditions{};
  conditions[7] = conditions[0] = true;
  const std::array<ui::IconTexture, 8> no_condition_pictures{};

  struct Case {
    std::uint8_t shield;
    std::uint8_t skull;
    std::vector<std::string> badges;
  };
  const Case cases[] = {
      {12, 5, {"P Party", "S Skull", "P Poisoned", "C In Combat"}},
      {3, 4, {"P Party member", "S Red skull - player killer", "P Poisoned", "C In Combat"}},
      {0, 0, {"P Poisoned", "C In Combat"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        letters_and_texts(inventory_badges(c.shield, c.skull, conditions, shields, skulls, no_condition_pictures)),
        c.badges);
  }
  // No picture for the shield or the skull: no badge for either.
  EXPECT_EQ(letters_and_texts(inventory_badges(12, 5, conditions, {}, {}, no_condition_pictures)),
            (std::vector<std::string>{"P Poisoned", "C In Combat"}));
  // A condition's picture is used when there is one; without one the badge is drawn plainly.
  std::array<ui::IconTexture, 8> condition_pictures{};
  condition_pictures[7] = picture;
  const Badges badges = inventory_badges(0, 0, conditions, {}, {}, condition_pictures);
  ASSERT_EQ(badges.size(), 2u);
  EXPECT_FALSE(badges[0].picture);
  // The picture was stored at condition 7, yet it belongs to the second badge: pictures are looked
  // up by condition, not by place in the row.
  EXPECT_EQ(badges[1].picture, picture);
}

TEST(InventoryBadges, party_hover_texts_cover_every_shield) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {1, "Invited to a party"},
      {2, "You invited a player"},
      {4, "Party leader"},
      {7, "Party member - Shared Experience inactive"},
      {9, "Party member - Shared Experience inactive"},
      {10, "Party leader - Shared Experience inactive"},
      {11, "Member of another party"},
      {200, "Party"},
  };
  // Shield 200 has no text of its own and falls back to "Party". The cast makes a failure print a
  // number instead of a character.
  for (const auto& [shield, text] : cases) EXPECT_EQ(party_shield_text(shield), text) << int(shield);
}

}  // namespace
}  // namespace kavra::app::hud
