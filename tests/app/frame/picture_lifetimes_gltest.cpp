// When the frame makes and drops its larger pictures, over whole frames of the demo application on
// a real GPU device: an item's composed pictures are made by the frame whose window first shows the
// item, and the title art lives while a login or character screen shows. The driver's count of
// texture bytes tells what exists.
#include <imgui.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/frame/world_events.hpp"
#include "app/shell/window_setup.hpp"
#include "render/title_pipeline.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

constexpr std::uint16_t k_large_chest = 103;   // 2 × 2 tiles: one whole picture of 64 × 64
constexpr std::uint16_t k_large_statue = 104;  // 2 × 2 tiles, never shown
constexpr std::uint16_t k_glowing_lamp = 105;  // one tile, two layers, two frames: two 32 × 32 pictures
constexpr std::uint16_t k_plain_item = 101;    // one tile, one layer: no composed picture
// One tile, two layers, two frames, but frame 1's first sprite is 0: the animation-frame table
// leaves it out, so it shows frame 0 alone.
constexpr std::uint16_t k_broken_lamp = 106;

constexpr std::uint64_t k_whole_bytes = 64 * 64 * 4;
constexpr std::uint64_t k_layer_bytes = 32 * 32 * 4;

class PictureLifetimes : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    AssetSet assets = build_demo_assets();
    assets::ThingType chest = *assets.things.item(k_plain_item);
    chest.id = k_large_chest;
    chest.width = 2;
    chest.height = 2;
    test::set_sprite_ids(chest, {2, 3, 3, 2});
    assets::ThingType statue = chest;
    statue.id = k_large_statue;
    assets::ThingType lamp = *assets.things.item(k_plain_item);
    lamp.id = k_glowing_lamp;
    lamp.layers = 2;
    lamp.frames = 2;
    // Frame 0: layers 2 and 3; frame 1: layers 3 and 2.
    test::set_sprite_ids(lamp, {2, 3, 3, 2});
    assets.things.items.push_back(chest);
    assets.things.items.push_back(statue);
    assets.things.items.push_back(lamp);
    assets::ThingType broken = lamp;
    broken.id = k_broken_lamp;
    test::set_sprite_ids(broken, {2, 3, 0, 2});
    assets.things.items.push_back(broken);
    app_.emplace(demo_app_with(std::move(assets), {}));
    ASSERT_NO_FATAL_FAILURE(give_surface(app()));
    ASSERT_TRUE(is_game_screen(app().screen));
    screen_hud(app().screen)->inventory.open = true;
  }

  App& app() { return *app_; }
  std::uint64_t texture_bytes() { return app().device.driver_work().texture_bytes; }

  void frame() {
    FrameScratch scratch;
    run_frame_without_dump(app(), scratch);
  }

  // Whether the toolkit's shapes of the last frame draw the texture.
  static bool drawn(ImTextureID texture) {
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr) return false;
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawCmd& command : data->CmdLists[l]->CmdBuffer) {
        if (command.TextureId == texture && command.ElemCount > 0) return true;
      }
    }
    return false;
  }

  std::optional<App> app_;
};

TEST_F(PictureLifetimes, an_item_gets_its_pictures_in_the_frame_that_first_shows_it_and_an_unshown_one_none) {
  frame();
  const std::uint64_t before = texture_bytes();

  net::ev::InventorySlot inventory;
  const std::array<std::uint16_t, 4> shown{k_large_chest, k_glowing_lamp, k_plain_item, k_broken_lamp};
  for (std::size_t slot = 0; slot < shown.size(); ++slot) {
    net::SlotItem item;
    item.item_id = shown[slot];
    inventory.slots[slot] = item;
  }
  apply_world_event(app(), inventory, std::chrono::steady_clock::now());
  frame();

  // The chest's whole picture, the lamp's two frames and the broken lamp's first frame alone, as the
  // start-up's animation-frame table lists them; the statue, never shown, has none.
  ASSERT_TRUE(app().item_anim_frames.contains(k_glowing_lamp));
  EXPECT_EQ(app().item_anim_frames.at(k_glowing_lamp).size(), 2u);
  EXPECT_FALSE(app().item_anim_frames.contains(k_broken_lamp));
  EXPECT_EQ(texture_bytes() - before, k_whole_bytes + 3 * k_layer_bytes);
  const std::optional<ui::IconTexture> chest = app().item_textures.composed_picture(k_large_chest);
  const std::optional<ui::IconTexture> lamp = app().item_textures.composed_picture(k_glowing_lamp);
  ASSERT_TRUE(chest);
  ASSERT_TRUE(lamp);
  EXPECT_TRUE(drawn(chest->texture_id)) << "the slot draws the chest's picture in the frame that made it";
  EXPECT_TRUE(drawn(lamp->texture_id));
  EXPECT_FALSE(app().item_textures.composed_picture(k_plain_item));
  EXPECT_TRUE(app().item_textures.composed_picture(k_broken_lamp));

  // Shown again, nothing more is made, the plain item included.
  frame();
  EXPECT_EQ(texture_bytes() - before, k_whole_bytes + 3 * k_layer_bytes);
}

TEST_F(PictureLifetimes, the_title_art_lives_on_the_title_screens_and_goes_when_the_game_takes_over) {
  RgbaImage art = decode_title_art();
  std::uint64_t title_bytes = 0;
  for (const std::vector<std::uint8_t>& level :
       render::build_title_mips(art.width, art.height, std::move(art.pixels)).levels) {
    title_bytes += level.size();
  }

  frame();
  EXPECT_FALSE(app().title_pipeline) << "a game frame has no title art";
  const std::uint64_t in_game = texture_bytes();

  Screen game = std::exchange(app().screen, Screen{LoginForm{}});
  frame();
  EXPECT_TRUE(app().title_pipeline);
  EXPECT_EQ(texture_bytes() - in_game, title_bytes) << "the login screen made the title art";
  app().screen = CharacterScreen{};
  frame();
  EXPECT_EQ(texture_bytes() - in_game, title_bytes) << "the character list keeps the same";
  const std::uint64_t most = app().device.driver_work().peak_texture_bytes;
  EXPECT_GE(most, in_game + title_bytes) << "the most alive at once counts the title art";

  app().screen = std::move(game);
  frame();
  EXPECT_FALSE(app().title_pipeline);
  EXPECT_EQ(texture_bytes(), in_game) << "entering the game dropped the title art";
  EXPECT_EQ(app().device.driver_work().peak_texture_bytes, most) << "a release leaves the most alive as it was";

  app().screen = LoginForm{};
  frame();
  EXPECT_EQ(texture_bytes() - in_game, title_bytes) << "back on the login screen it is made again";
}

}  // namespace
}  // namespace kavra::app
