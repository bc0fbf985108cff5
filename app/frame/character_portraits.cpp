/*
 * Plans the portraits on the CPU first, then draws them in one render pass and gives the finished
 * map to the characters screen. The character's index in the list is its slot, and both the tile
 * positions and the texture rectangle are derived from that slot's bottom-right corner, so the two
 * must change together. The frame step runs plan, render and hand-over in that order.
 */
#include "app/frame/character_portraits.hpp"

#include <algorithm>

#include "app/frame/creature_draw_list.hpp"
#include "app/shell/app_state.hpp"
#include "render/outfit_icon.hpp"

namespace kavra::app {

// A size of 0 × 0 counts as one tile and larger outfits are cut to two: 1 × 2 gives 2, and so does
// 3 × 1.
std::uint32_t portrait_tiles(std::uint8_t width, std::uint8_t height) {
  const std::uint32_t larger = std::max(width, height);
  return larger == 0 ? 1 : std::min<std::uint32_t>(larger, 2);
}

// Slot 10 is column 2 of row 1, so its corner is (64 · 2 + 64, 64 · 1 + 64) = (192, 128).
std::array<float, 2> portrait_cell_corner(std::size_t slot) {
  return {k_portrait_cell * static_cast<float>(slot % 8) + k_portrait_cell,
          k_portrait_cell * static_cast<float>(slot / 8) + k_portrait_cell};
}

std::array<float, 4> portrait_uv(std::size_t slot, std::uint32_t tiles) {
  const auto [x, y] = portrait_cell_corner(slot);
  // A 32-unit tile is a sixteenth of the 512-unit square. Slot 10 with one tile gives (0.3125,
  // 0.1875, 0.375, 0.25), the bottom-right quarter of its cell.
  const float edge = static_cast<float>(tiles) / 16.0f;
  return {x / k_portrait_square - edge, y / k_portrait_square - edge, x / k_portrait_square, y / k_portrait_square};
}

PortraitPlan plan_character_portraits(std::span<const net::CharacterEntry> characters, const assets::DatFile& things,
                                      const render::SpriteAtlas& atlas, ImTextureID texture) {
  PortraitPlan plan;
  const std::size_t count = std::min(characters.size(), k_max_portraits);
  for (std::size_t slot = 0; slot < count; ++slot) {
    const net::CharacterEntry& entry = characters[slot];
    // A skipped character still uses up its slot: its cell stays transparent and the later ones
    // keep their places.
    if (!entry.details) continue;
    const assets::ThingType* outfit = things.outfit(entry.details->looktype);
    if (outfit == nullptr) continue;
    const std::uint32_t tiles = portrait_tiles(outfit->width, outfit->height);
    const auto [corner_x, corner_y] = portrait_cell_corner(slot);
    const std::uint32_t colours =
        render::outfit_colour_word(entry.details->head, entry.details->body, entry.details->legs, entry.details->feet);
    for (std::uint32_t ty = 0; ty < tiles; ++ty) {
      for (std::uint32_t tx = 0; tx < tiles; ++tx) {
        // Tile (0, 0) sits at the corner and the others extend left and up from it. For the corner
        // (192, 128), tile (0, 0) starts at (160, 96) and tile (1, 1) at (128, 64).
        const std::array<float, 2> at{corner_x - 32.0f * static_cast<float>(tx + 1),
                                      corner_y - 32.0f * static_cast<float>(ty + 1)};
        const auto made = make_outfit_instance(atlas.entries, *outfit, static_cast<std::uint8_t>(tx),
                                               static_cast<std::uint8_t>(ty), colours, at);
        if (made && made->first < atlas.pages.size()) plan.instances.push_back(made->second);
      }
    }
    // The portrait is entered even if no tile could be made for it, and of two entries with the
    // same name the later one stays.
    plan.portraits[entry.name] = ui::IconTexture{texture, portrait_uv(slot, tiles)};
  }
  return plan;
}

void render_character_portraits(const PortraitTarget& target, const PortraitPlan& plan) {
  target.camera.write(target.queue);
  gpu::CommandEncoder encoder = target.device.create_command_encoder({.label = "kavra-app portrait encoder"});
  {
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "kavra-app portrait pass",
        .color_attachments = {{target.view, {gpu::LoadOp::clear(gpu::Color{0.0, 0.0, 0.0, 0.0}), gpu::StoreOp::Store}}},
    });
    target.pipeline.prepare_and_draw(target.device, target.queue, pass, target.camera, plan.instances);
    // The pass must end before the encoder is finished below.
    pass.end();
  }
  target.queue.submit(encoder.finish());
}

void hand_over_portraits(Screen& screen, std::map<std::string, ui::IconTexture> portraits) {
  if (CharacterScreen* characters = std::get_if<CharacterScreen>(&screen)) {
    set_character_portraits(*characters, std::move(portraits));
  }
}

bool character_portraits_phase(App& app) {
  const CharacterScreen* characters = std::get_if<CharacterScreen>(&app.screen);
  // Without item types this returns before it changes anything, so the portraits stay stale and a
  // later frame tries again.
  if (characters == nullptr || !characters->portraits_dirty || !app.thing_types) return false;
  PortraitPlan plan =
      plan_character_portraits(characters->characters, *app.thing_types, app.atlas, app.portrait_texture);
  const PortraitTarget target{app.device, app.queue, app.gpu.world_pipeline, app.gpu.portrait_camera,
                              app.gpu.portrait_view};
  render_character_portraits(target, plan);
  hand_over_portraits(app.screen, std::move(plan.portraits));
  return true;
}

}  // namespace kavra::app
