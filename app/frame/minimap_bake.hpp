#pragma once
// The frame's minimap phase: steps the view (minimap_view.hpp), bakes the shown floor's squares
// into the minimap target when asked, and hands the window what to show.

#include <array>
#include <optional>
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
// Only the squares that can reach the target are drawn when the uploaded list is `floor`'s; a
// bake without a floor draws the whole uploaded list. `picture`, when given, is the picture form
// of `floor`'s squares worked out already (render::flat_picture_of, minimap_grid_picture), for the
// upload.
void bake_minimap(const MinimapBakeTarget& gpu, const MinimapFloor* floor, bool upload, std::array<float, 2> centre,
                  float eff, const std::optional<render::FlatPicture>* picture = nullptr);

// The runs of a list sorted by tile x, then y (as MinimapFloor keeps it) whose squares, with their
// overscan, may reach the world rectangle `centre` ± `half_extent`: one run per column of tiles
// across it, joined where they meet, in ascending order. Every square that reaches the rectangle
// is in a run.
std::vector<render::InstanceRange> minimap_visible_runs(std::span<const render::FlatInstance> squares,
                                                        std::array<float, 2> centre, std::array<float, 2> half_extent);

// The markers of the shown floor that lie on the picture, in tiles from its top-left corner.
std::vector<windows::MinimapMarkerPoint> minimap_marker_points(const MinimapCache& cache, const MinimapView& view,
                                                               std::span<const MinimapMarker> markers, float side);

// The minimap phase of the frame.
void update_minimap(App& app, FrameScratch& scratch);

}  // namespace kavra::app
