#pragma once
// The characters screen's portraits: each of the first 64 characters with an outfit is drawn,
// standing and facing south, into its 64 × 64-unit cell of the portrait texture (8 cells a row),
// and the screen gets the cell's rectangle of the texture under the character's name. The pass
// runs only while the screen's portraits are stale.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/screens/screen.hpp"
#include "assets/dat_file.hpp"
#include "gpu/gpu.hpp"
#include "net/character.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/world_pipeline.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

struct App;

inline constexpr std::size_t k_max_portraits = 64;
inline constexpr float k_portrait_cell = 64.0f;
inline constexpr float k_portrait_square = 512.0f;

// The tiles an outfit of this size takes per side: 1 or 2.
std::uint32_t portrait_tiles(std::uint8_t width, std::uint8_t height);

// The bottom-right corner of slot `slot`'s cell, in portrait units.
std::array<float, 2> portrait_cell_corner(std::size_t slot);

// The texture rectangle (min u, min v, max u, max v) of an outfit n tiles wide in slot `slot`.
std::array<float, 4> portrait_uv(std::size_t slot, std::uint32_t tiles);

// The instances to draw (of any atlas page) and the portraits they make.
struct PortraitPlan {
  std::vector<render::WorldInstance> instances;
  std::map<std::string, ui::IconTexture> portraits;
};

PortraitPlan plan_character_portraits(std::span<const net::CharacterEntry> characters, const assets::DatFile& things,
                                      const render::SpriteAtlas& atlas, ImTextureID texture);

// What the pass draws with.
struct PortraitTarget {
  const gpu::Device& device;
  const gpu::Queue& queue;
  render::WorldPipeline& pipeline;
  render::Camera& camera;
  const gpu::TextureView& view;
};

// Clears the target to transparent, draws the plan's pages and submits.
void render_character_portraits(const PortraitTarget& target, const PortraitPlan& plan);

// Gives the portraits to the characters screen; dropped when another screen is shown by now.
void hand_over_portraits(Screen& screen, std::map<std::string, ui::IconTexture> portraits);

// The frame step: on the characters screen with stale portraits, plans, renders and hands them
// over. True when it rendered.
bool character_portraits_phase(App& app);

}  // namespace kavra::app
