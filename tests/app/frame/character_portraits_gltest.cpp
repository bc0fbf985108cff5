// The characters' portraits rendered into the 1024 × 1024 portrait target and read back: each
// outfit in its own cell, an empty cell transparent, and the plan's rectangles and hand-over.
#include "app/frame/character_portraits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/gpu_resources.hpp"
#include "tests/app/demo_world_gpu_fixture.hpp"

namespace kavra::app {
namespace {

// The details are filled in only for a dressed character; an entry without them is the case that
// gets no portrait.
net::CharacterEntry character(std::string name, bool outfit) {
  net::CharacterEntry entry;
  entry.name = std::move(name);
  entry.world = "Zoruvi";
  if (outfit) {
    entry.details.emplace();
    entry.details->level = 8;
    entry.details->looktype = 1;
  }
  return entry;
}

class CharacterPortraits : public testing::DemoWorldGpuTest {
 protected:
  void SetUp() override {
    DemoWorldGpuTest::SetUp();
    // A fatal failure in the base set-up merely returns from it, so without this check the lines
    // below would go on with a device that may not exist.
    if (HasFatalFailure()) return;
    portrait_camera = render::Camera::create(device, camera_layout);
    // At zoom 2 the 1024-pixel target shows 512 units, so centring on 256 puts unit 0 at the
    // target's edge and makes a 64-unit cell 128 pixels wide.
    portrait_camera.position = {256.0f, 256.0f};
    portrait_camera.viewport = {static_cast<float>(k_portrait_target_side), static_cast<float>(k_portrait_target_side)};
    portrait_camera.zoom = 2.0f;
    target.emplace(make_target(k_portrait_target_side, k_portrait_target_side));
    view.emplace(target->create_view());
  }

  std::vector<int> at(const std::vector<std::uint8_t>& pixels, int x, int y) {
    return pixel(pixels, k_portrait_target_side, x, y);
  }

  render::Camera portrait_camera;
  // Both are optional because they need the device from the set-up. The view is declared after its
  // texture and so is destroyed before it.
  std::optional<gpu::Texture> target;
  std::optional<gpu::TextureView> view;
};

// Cid has no outfit but still uses up index 2, so Dee lands in cell 3: cells follow the list, not
// the number of portraits.
TEST_F(CharacterPortraits, EachOutfitStandsInTheBottomRightOfItsCell) {
  const std::vector characters{character("Ann", true), character("Bob", true), character("Cid", false),
                               character("Dee", true)};
  const PortraitPlan plan = plan_character_portraits(characters, demo.things, atlas, nullptr);
  EXPECT_EQ(plan.portraits.size(), 3u);
  EXPECT_FALSE(plan.portraits.contains("Cid"));
  // A cell is 0.125 wide, so cell 3 spans 0.375 to 0.5 and the small outfit takes its right half,
  // from 0.4375.
  const std::array<float, 4> cell3{0.4375f, 0.0625f, 0.5f, 0.125f};  // corner (256, 64), edge 1 / 16
  EXPECT_EQ(plan.portraits.at("Dee").uv, cell3);

  render_character_portraits({device, queue, *pipeline, portrait_camera, *view}, plan);
  const auto pixels = read(*target);
  // Two pixels a unit: cell s spans 128 pixels; a 1 × 1 outfit takes the cell's bottom-right 64.
  const auto cell0 = at(pixels, 96, 96);
  EXPECT_EQ(cell0[3], 255);
  EXPECT_GT(cell0[2], cell0[1]) << "the demo outfit is blue";
  // Same cell, but in its top-left quarter, which a 1 × 1 outfit leaves transparent.
  EXPECT_EQ(at(pixels, 32, 32), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(at(pixels, 3 * 128 + 96, 96)[3], 255);
  // Cid's cell starts at pixel 256; one sample in each quarter shows that it stayed empty.
  for (const int x : {256 + 32, 256 + 96}) {
    for (const int y : {32, 96}) EXPECT_EQ(at(pixels, x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
  }
  // This is the cell below cell 0, index 8, past the end of the four characters.
  EXPECT_EQ(at(pixels, 96, 128 + 96), (std::vector<int>{0, 0, 0, 0}));
}

// The target holds 8 × 8 cells, so indices 0 to 63 fit and C64 is the first left out.
TEST_F(CharacterPortraits, OnlyTheFirst64GetPortraits) {
  std::vector<net::CharacterEntry> characters;
  for (int i = 0; i < 70; ++i) characters.push_back(character("C" + std::to_string(i), true));
  const PortraitPlan plan = plan_character_portraits(characters, demo.things, atlas, nullptr);
  EXPECT_EQ(plan.portraits.size(), 64u);
  EXPECT_TRUE(plan.portraits.contains("C63"));
  EXPECT_FALSE(plan.portraits.contains("C64"));
  EXPECT_EQ(plan.instances.size(), 64u);
}

TEST(PortraitGeometry, CellsAndRectangles) {
  // A size of 0 still counts as one tile, and 3 × 4 is capped at two.
  EXPECT_EQ(portrait_tiles(0, 0), 1u);
  EXPECT_EQ(portrait_tiles(1, 1), 1u);
  EXPECT_EQ(portrait_tiles(2, 1), 2u);
  EXPECT_EQ(portrait_tiles(3, 4), 2u);
  // The corner is the cell's bottom right in units: cell 9 is column 1, row 1, so (1 + 1) × 64 =
  // 128 both ways.
  EXPECT_EQ(portrait_cell_corner(0), (std::array{64.0f, 64.0f}));
  EXPECT_EQ(portrait_cell_corner(9), (std::array{128.0f, 128.0f}));
  EXPECT_EQ(portrait_cell_corner(63), (std::array{512.0f, 512.0f}));
  // A 2 × 2 outfit takes the whole cell, a 1 × 1 its bottom-right quarter.
  EXPECT_EQ(portrait_uv(0, 2), (std::array{0.0f, 0.0f, 0.125f, 0.125f}));
  EXPECT_EQ(portrait_uv(0, 1), (std::array{0.0625f, 0.0625f, 0.125f, 0.125f}));
}

TEST(PortraitHandOver, ReachesOnlyTheCharactersScreen) {
  const std::map<std::string, ui::IconTexture> portraits{{"Ann", ui::IconTexture{}}};
  Screen characters = new_character_screen({character("Ann", true)});
  hand_over_portraits(characters, portraits);
  EXPECT_FALSE(std::get<CharacterScreen>(characters).portraits_dirty);
  EXPECT_EQ(std::get<CharacterScreen>(characters).portraits, portraits);

  Screen login = LoginForm{};
  hand_over_portraits(login, portraits);
  EXPECT_TRUE(std::holds_alternative<LoginForm>(login));
}

}  // namespace
}  // namespace kavra::app
