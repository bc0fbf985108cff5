// The house preview rendered over an application state on a real GPU device, read back: the demo
// grid's ground (10 x 10 tiles on floor 7) where tiles are, the preview's clear colour beyond
// them, no re-render for an unchanged house, and a new texture only for a new size.
#include "app/frame/house_preview.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/shell/app_start.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

constexpr std::array<int, 3> k_ground = {60, 140, 60};
constexpr std::array<int, 3> k_clear = {5, 5, 8};

class HousePreviewGl : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    WorldMap world;
    world.tiles = demo_world_tiles();
    app_.emplace(demo_app(std::move(world)));
  }

  App& app() { return *app_; }
  const HousePreviewState& state() { return app_->house_preview; }

  std::vector<std::uint8_t> read_preview() { return test::read_texture(gpu_.device, gpu_.queue, *state().texture, 0); }

  void expect_pixel(const std::vector<std::uint8_t>& pixels, std::uint32_t x, std::uint32_t y,
                    std::array<int, 3> expected, const char* what) {
    const auto width = static_cast<std::size_t>(state().size[0]);
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    ASSERT_LT(at + 3, pixels.size()) << what;
    for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(pixels[at + c] - expected[c]), 1) << what << " channel " << c;
    EXPECT_EQ(pixels[at + 3], 255) << what;
  }

  // Clears the preview texture to red behind the preview's back.
  void paint_red() {
    auto encoder = gpu_.device.create_command_encoder();
    {
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"paint", {{state().view, {gpu::LoadOp::clear(gpu::Color{1.0, 0.0, 0.0, 1.0}), gpu::StoreOp::Store}}}});
      pass.end();
    }
    gpu_.queue.submit(encoder.finish());
  }

  std::optional<App> app_;
};

TEST_F(HousePreviewGl, ground_is_drawn_where_tiles_are_and_the_clear_colour_beyond_the_map) {
  // Tiles 6 to 11 both ways: the grid ends at 9.
  const HousePreviewKey key{1, 7, 8, 8, 9, 9};
  EXPECT_EQ(house_preview_step(app(), key), key);

  ASSERT_TRUE(state().texture);
  EXPECT_EQ(state().texture->label(), "kavra-app house preview");
  EXPECT_EQ(state().texture->size(), (gpu::Extent3d{192, 192, 1}));
  EXPECT_EQ(state().texture->format(), gpu::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(state().size, (std::array<float, 2>{192.0f, 192.0f}));
  EXPECT_EQ(state().last_key, key);
  ASSERT_NE(state().ui_texture, nullptr);
  EXPECT_TRUE(app().ui_renderer->has_texture(state().ui_texture));

  const auto pixels = read_preview();
  expect_pixel(pixels, 16, 16, k_ground, "tile (6, 6)");
  expect_pixel(pixels, 3 * 32 + 31, 3 * 32 + 31, k_ground, "tile (9, 9)");
  expect_pixel(pixels, 4 * 32 + 16, 16, k_clear, "tile (10, 6)");
  expect_pixel(pixels, 176, 176, k_clear, "tile (11, 11)");
}

TEST_F(HousePreviewGl, no_creature_of_any_kind_is_drawn) {
  // The player stands on (5, 5, 7), in the middle of tiles 2 to 8; a creature shown as the red
  // item, one shown as an outfit and an invisible one stand beside.
  ASSERT_EQ(app().frame.player.position, (core::Position{5, 5, 7}));
  const auto add = [&](std::uint32_t id, core::Position at, net::Outfit outfit) {
    net::CreatureInfo creature;
    creature.id = id;
    creature.position = at;
    creature.outfit = outfit;
    app().world_map.creatures.emplace(id, creature);
  };
  add(0x40000001, {4, 5, 7}, net::Outfit{.item_look = 102, .shows_item = true});
  add(0x40000002, {6, 5, 7}, net::Outfit{.looktype = 1});
  add(0x40000003, {5, 4, 7}, net::Outfit{.invisible = true});
  ASSERT_TRUE(house_preview_step(app(), HousePreviewKey{1, 7, 4, 4, 6, 6}));
  const auto pixels = read_preview();
  expect_pixel(pixels, 3 * 32 + 16, 3 * 32 + 16, k_ground, "the player's tile");
  expect_pixel(pixels, 2 * 32 + 16, 3 * 32 + 16, k_ground, "the item-shaped creature's tile");
  expect_pixel(pixels, 4 * 32 + 16, 3 * 32 + 16, k_ground, "the outfit's tile");
  expect_pixel(pixels, 3 * 32 + 16, 2 * 32 + 16, k_ground, "the invisible creature's tile");
}

TEST_F(HousePreviewGl, above_ground_the_floors_below_are_drawn_shifted_down_and_right) {
  // A house on floor 6, where nothing lies: floor 7 shows through one tile down and to the right.
  ASSERT_TRUE(house_preview_step(app(), HousePreviewKey{1, 6, 2, 2, 3, 3}));
  const auto pixels = read_preview();
  expect_pixel(pixels, 16, 16, k_clear, "above the grid's corner");
  expect_pixel(pixels, 48, 48, k_ground, "floor 7's tile (0, 0)");
}

TEST_F(HousePreviewGl, an_unchanged_key_keeps_the_picture_and_a_new_key_of_the_same_size_keeps_the_texture) {
  const HousePreviewKey first{1, 7, 8, 8, 9, 9};
  ASSERT_TRUE(house_preview_step(app(), first));
  const auto texture = state().texture->impl();
  const ImTextureID registered = state().ui_texture;

  paint_red();
  EXPECT_EQ(house_preview_step(app(), first), std::nullopt);
  EXPECT_EQ(house_preview_step(app(), std::nullopt), std::nullopt);
  expect_pixel(read_preview(), 16, 16, {255, 0, 0}, "not rendered again");

  // Another house of the same size: rendered into the same texture.
  const HousePreviewKey second{2, 7, 8, 8, 9, 9};
  EXPECT_EQ(house_preview_step(app(), second), second);
  EXPECT_EQ(state().texture->impl(), texture);
  EXPECT_EQ(state().ui_texture, registered);
  expect_pixel(read_preview(), 16, 16, k_ground, "rendered for the new key");
}

TEST_F(HousePreviewGl, a_new_size_remakes_the_texture_and_its_registration) {
  ASSERT_TRUE(house_preview_step(app(), HousePreviewKey{1, 7, 8, 8, 9, 9}));
  const auto old_texture = state().texture->impl();
  const ImTextureID old_id = state().ui_texture;

  ASSERT_TRUE(house_preview_step(app(), HousePreviewKey{1, 7, 2, 3, 6, 4}));
  EXPECT_NE(state().texture->impl(), old_texture);
  // Tiles 0 to 8 by 1 to 6.
  EXPECT_EQ(state().texture->size(), (gpu::Extent3d{288, 192, 1}));
  EXPECT_EQ(state().size, (std::array<float, 2>{288.0f, 192.0f}));
  EXPECT_FALSE(app().ui_renderer->has_texture(old_id));
  EXPECT_TRUE(app().ui_renderer->has_texture(state().ui_texture));
  expect_pixel(read_preview(), 16, 16, k_ground, "tile (0, 1)");
}

}  // namespace
}  // namespace kavra::app
