#pragma once
// The outfit preview: a small offscreen render of one outfit, facing south on its standing frame,
// in the colours the player is choosing. The outfit window asks for it while it is open; the frame
// draws it every frame while asked, and the window shows the target as an image.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "assets/dat_file.hpp"
#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/world_pipeline.hpp"

namespace kavra::app {

struct App;

// What the outfit window wants to see: the look type and the four colour indices packed as
// render::outfit_colour_word packs them (head, body, legs, feet).
struct OutfitPreviewRequest {
  std::uint16_t look_type = 0;
  std::uint32_t colours = 0;
  friend bool operator==(const OutfitPreviewRequest&, const OutfitPreviewRequest&) = default;
};

// The preview's one outfit cell, centred on the world origin: its atlas page and instance. None
// when the look type has no outfit or its cell has no sprite.
std::optional<std::pair<std::uint32_t, render::WorldInstance>> outfit_preview_instance(
    const assets::DatFile& things, const render::SpriteAtlas& atlas, const OutfitPreviewRequest& request);

// What one preview render uses: the preview's own pipeline, camera and target.
struct OutfitPreviewTarget {
  const gpu::Device& device;
  const gpu::Queue& queue;
  render::WorldPipeline& pipeline;
  render::Camera& camera;
  const gpu::TextureView& view;
};

// Renders the requested outfit into the preview target, cleared to transparent first, and submits
// it. `instances` is reused storage for the instance list. Returns false, leaving the target as
// it was, when there is nothing to draw.
bool render_outfit_preview(const OutfitPreviewTarget& target, const assets::DatFile& things,
                           const render::SpriteAtlas& atlas, const OutfitPreviewRequest& request,
                           std::vector<render::WorldInstance>& instances);

// The frame's outfit preview step: renders the App's request, when there is one.
void outfit_preview_phase(App& app);

}  // namespace kavra::app
