#pragma once
// The frame's minimap phase: steps the view (minimap_view.hpp), bakes the shown floor's squares
// into the minimap target when asked, and hands the window what to show.

#include <array>
#include <span>
#include <vector>

#include "app/frame/markers_file.hpp"
#include "app/frame/minimap_state.hpp"
#include "gpu/gpu.hpp"
#include "render/camera.hpp"
#include "render/flat_pipeline.hpp"

namespace kavra::app {

struct App;
struct FrameScratch;

// The minimap target's clear colour, also what a floor without squares shows.
inline constexpr gpu::Color k_minimap_clear{0.05, 0.05, 0.05, 1.0};

// Records and submits one bake: uploads the floor's squares first when `upload`, clears the target
// and draws the uploaded squares with the camera.
struct MinimapBakeTarget {
  const gpu::Device& device;
  const gpu::Queue& queue;
  const gpu::TextureView& target;
  render::FlatQuadPipeline& pipeline;
  render::Camera& camera;
};
void bake_minimap(const MinimapBakeTarget& gpu, const MinimapFloor* floor, bool upload, std::array<float, 2> centre,
                  float eff);

// The markers of the shown floor that lie on the picture, in tiles from its top-left corner.
std::vector<windows::MinimapMarkerPoint> minimap_marker_points(const MinimapCache& cache, const MinimapView& view,
                                                               std::span<const MinimapMarker> markers, float side);

// The minimap phase of the frame.
void update_minimap(App& app, FrameScratch& scratch);

}  // namespace kavra::app
