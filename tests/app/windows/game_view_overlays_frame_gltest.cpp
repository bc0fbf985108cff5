// The overlays over the world as a whole frame of the program draws them, read back from the
// surface: bars lifted with the creature standing on a high item, grey bars for creatures a floor
// above hides, the tier glow and dot behind a name, no bar or name over the empty bands beside the
// drawn world, and the marker on a click walk's goal.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/shell/demo_assets.hpp"
#include "app/shell/map_loading.hpp"
#include "app/windows/game_view_pointer_input.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

using Colour = std::array<int, 3>;

constexpr Colour k_outfit_blue = {60, 60, 200};
constexpr Colour k_bar_green = {0, 192, 0};
constexpr Colour k_bar_grey = {96, 96, 96};
constexpr Colour k_goal_yellow = {255, 230, 0};
// An item of the demo sheet's brown sprite that lifts what stands on it by 8 pixels.
constexpr std::uint16_t k_crate = 103;
constexpr std::uint32_t k_first_monster = 0x40000001;

bool near(const std::uint8_t* p, const Colour& c, int tolerance = 3) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(p[i] - c[i]) > tolerance) return false;
  }
  return true;
}

// One drawn frame: the surface's pixels and where the world lay in it.
struct DrawnFrame {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
  ui::Rect view;
  windows::ViewCamera camera;

  // The surface pixel of a world pixel.
  std::array<int, 2> to_px(float wx, float wy) const {
    const float cx = view.left + view.width() / 2.0f;
    const float cy = view.top + view.height() / 2.0f;
    return {static_cast<int>(std::lround(cx + (wx - camera.centre[0]) * camera.zoom)),
            static_cast<int>(std::lround(cy + (wy - camera.centre[1]) * camera.zoom))};
  }
  const std::uint8_t* at(int x, int y) const {
    return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
  }
  // The pixels of a colour inside [x0, x1) × [y0, y1), clipped to the surface.
  std::vector<std::array<int, 2>> find(const Colour& colour, int x0, int y0, int x1, int y1, int tolerance = 3) const {
    std::vector<std::array<int, 2>> out;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        if (near(at(x, y), colour, tolerance)) out.push_back({x, y});
      }
    }
    return out;
  }
  // The pixels around tile (x, y): from a tile up and left to a tile down and right of it.
  std::vector<std::array<int, 2>> around_tile(const Colour& colour, int x, int y, int tolerance = 3) const {
    const auto [x0, y0] = to_px((x - 1) * 32.0f, (y - 1) * 32.0f);
    const auto [x1, y1] = to_px((x + 2) * 32.0f, (y + 1) * 32.0f);
    return find(colour, x0, y0, x1, y1, tolerance);
  }
};

class OverlayFrameGl : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    AssetSet assets = build_demo_assets();
    assets::ThingType crate = *assets.things.item(101);
    crate.id = k_crate;
    crate.set_elevation(8);
    assets.things.items.push_back(crate);
    WorldMap world;
    world.tiles = demo_world_tiles();
    assets::Tile crate_tile;
    crate_tile.ground = 100;
    crate_tile.items = {assets::TileItem{.item_id = k_crate, .count = {}, .tier = 0}};
    world.tiles.insert_or_assign(core::Position{3, 3, 7}, crate_tile);
    // A roof over (3, 7): floor 6 drawn over floor 7 lies one tile down and right.
    assets::Tile roof;
    roof.ground = 100;
    world.tiles.insert_or_assign(core::Position{4, 8, 6}, roof);
    // The program's usual 1280 x 720 window: the HUD's windows lie right of the game view there.
    SDL_SetWindowSize(gpu_.gl->window(), 1280, 720);
    app_.emplace(demo_app_with(std::move(assets), std::move(world)));
    app_->surface_config.width = 1280;
    app_->surface_config.height = 720;
    ASSERT_NO_FATAL_FAILURE(give_surface(*app_));
    ASSERT_EQ(app().frame.player.position, (core::Position{5, 5, 7}));
  }

  App& app() { return *app_; }

  void add_creature(std::uint32_t id, std::string name, core::Position at, std::uint8_t tier = 0) {
    net::CreatureInfo creature;
    creature.id = id;
    creature.name = std::move(name);
    creature.position = at;
    creature.health = 100;
    creature.outfit.looktype = 1;
    creature.creature_flag = tier;
    app().world_map.creatures.emplace(id, creature);
    app().interaction.creature_order.push_back(id);
  }

  // Runs whole frames of the program (every phase but the dump) and reads the last one back.
  DrawnFrame draw_frames(int count = 3) {
    DrawnFrame drawn;
    for (int i = 0; i < count; ++i) {
      FrameScratch scratch;
      run_frame_without_dump(app(), scratch);
      if (i + 1 < count) continue;
      if (!scratch.surface_texture || !scratch.game_view_rect) {
        ADD_FAILURE() << "the frame drew no game view";
        return drawn;
      }
      drawn.pixels = test::read_texture(gpu_.device, gpu_.queue, *scratch.surface_texture);
      drawn.width = static_cast<int>(scratch.surface_texture->size().width);
      drawn.height = static_cast<int>(scratch.surface_texture->size().height);
      drawn.view = *scratch.game_view_rect;
      drawn.camera = windows::view_camera_of(app(), scratch);
    }
    return drawn;
  }

  void send_mouse(SDL_Event event) { feed_ui_input(app(), event); }

  std::optional<App> app_;
};

// The game view shows 64 pixels a tile around the player's (5, 5); the inventory window covers its
// top-left corner, so the tests use tiles from x = 2 on.
TEST_F(OverlayFrameGl, a_creature_on_a_high_item_has_its_bar_above_its_lifted_sprite) {
  add_creature(k_first_monster, "Rat", {3, 3, 7});
  add_creature(k_first_monster + 1, "Rat", {7, 3, 7});
  const DrawnFrame frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  for (const int x : {3, 7}) {
    const auto sprite = frame.around_tile(k_outfit_blue, x, 3);
    const auto bar = frame.around_tile(k_bar_green, x, 3);
    ASSERT_FALSE(sprite.empty()) << "creature on (" << x << ", 3)";
    ASSERT_FALSE(bar.empty()) << "bar of the creature on (" << x << ", 3)";
    const int sprite_top = std::ranges::min(sprite, {}, [](const auto& p) { return p[1]; })[1];
    const int bar_bottom = std::ranges::max(bar, {}, [](const auto& p) { return p[1]; })[1];
    EXPECT_LT(bar_bottom, sprite_top) << "creature on (" << x << ", 3)";
  }
}

TEST_F(OverlayFrameGl, a_creature_under_a_roof_seen_from_outside_has_a_grey_bar) {
  add_creature(k_first_monster, "Rat", {3, 7, 7});
  add_creature(k_first_monster + 1, "Rat", {7, 7, 7});
  const DrawnFrame frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  EXPECT_FALSE(frame.around_tile(k_bar_grey, 3, 7, 1).empty()) << "the covered creature's bar is grey";
  EXPECT_TRUE(frame.around_tile(k_bar_green, 3, 7).empty()) << "and not green";
  EXPECT_FALSE(frame.around_tile(k_bar_green, 7, 7).empty()) << "the creature in the open keeps its colour";
}

TEST_F(OverlayFrameGl, a_named_creature_with_a_tier_shows_the_glow_and_the_dot) {
  add_creature(k_first_monster, "Rat", {3, 3, 7}, 5);
  add_creature(k_first_monster + 1, "Rat", {7, 3, 7});
  const DrawnFrame frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  // Nothing else in the world or its overlays is bright red: the ground, the sprites and the names
  // carry little red, and the glow of tier 5 (255, 209, 63) adds it.
  const auto bright_red = [&](int x) {
    // The name stands over the creature's bar, above its tile (3 * 32 is the tile's top).
    const auto [x0, y0] = frame.to_px((x - 1) * 32.0f, 40.0f);
    const auto [x1, y1] = frame.to_px((x + 2) * 32.0f, 3 * 32.0f);
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, frame.height); ++y) {
      for (int px = std::max(x0, 0); px < std::min(x1, frame.width); ++px) count += frame.at(px, y)[0] > 200 ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(bright_red(3), 20) << "the tier's glow and dot";
  EXPECT_EQ(bright_red(7), 0) << "no glow without a tier";
}

// A game view much wider than high: the world fills its height and leaves empty bands at its
// sides. A creature whose tile lies in a band gets no bar or name drawn there over nothing, while
// one inside the world keeps them.
TEST_F(OverlayFrameGl, a_creature_beside_the_drawn_world_gets_no_bar_or_name_in_the_band) {
  ui::GameHud& hud = *screen_hud(app().screen);
  hud.game_view_pos = ui::Vec2f{20, 20};
  hud.game_view_size = ui::Vec2f{1200, 400};
  hud.apply_game_view_size = true;
  // The Hotkeys window would lie over the band right of the world.
  hud.hotkeys.open = false;
  add_creature(k_first_monster, "Wolf", {14, 5, 7});
  add_creature(k_first_monster + 1, "Rat", {7, 5, 7});
  const DrawnFrame frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  const auto [left, top, width, height] = app().game_frame.view.view_rect;
  const int world_right = static_cast<int>(left + width);
  const auto [wolf_x, wolf_y] = frame.to_px(14 * 32.0f + 16.0f, 5 * 32.0f + 16.0f);
  ASSERT_GT(wolf_x, world_right) << "the wolf stands beside the drawn world";
  ASSERT_LT(wolf_x, frame.view.right) << "and inside the game view";

  std::vector<std::array<int, 2>> in_band = frame.around_tile(k_bar_green, 14, 5);
  std::erase_if(in_band, [&](const auto& p) { return p[0] < world_right; });
  EXPECT_TRUE(in_band.empty()) << in_band.size() << " pixels of a bar or name in the band, the first at ("
                               << in_band.front()[0] << ", " << in_band.front()[1] << ")";
  EXPECT_FALSE(frame.around_tile(k_bar_green, 7, 5).empty()) << "the rat inside the world keeps its bar and name";
}

TEST_F(OverlayFrameGl, a_click_walk_marks_its_goal) {
  DrawnFrame frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  ASSERT_TRUE(frame.around_tile(k_goal_yellow, 2, 5).empty());
  const auto [x, y] = frame.to_px(2 * 32.0f + 16.0f, 5 * 32.0f + 16.0f);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = x;
  motion.motion.y = y;
  send_mouse(motion);
  draw_frames(1);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.state = SDL_PRESSED;
  press.button.clicks = 1;
  press.button.x = x;
  press.button.y = y;
  send_mouse(press);
  draw_frames(1);
  SDL_Event release = press;
  release.type = SDL_MOUSEBUTTONUP;
  release.button.state = SDL_RELEASED;
  send_mouse(release);
  // The click walks in the frame that takes it; the next frame's overlays show its goal.
  frame = draw_frames(2);
  ASSERT_EQ(app_walk(app()).shown_goal(), (std::optional<core::Position>{{2, 5, 7}}));
  EXPECT_FALSE(frame.around_tile(k_goal_yellow, 2, 5).empty()) << "the marker on the goal";
}

}  // namespace
}  // namespace kavra::app
