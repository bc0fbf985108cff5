#pragma once
// What the frame's walking, creature steps, render passes and frame dumps keep in the application
// state from one frame to the next. One field of the App holds it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/frame_dump.hpp"
#include "app/frame/light_grid.hpp"
#include "app/frame/player_walking.hpp"
#include "app/frame/preview_echo.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/frame/world_draw_list.hpp"
#include "render/world_pipeline.hpp"

namespace kavra::app {

struct GameFrameState {
  // The player's walking; the App's player position, camera, direction, glide and floors are
  // published from it after every change.
  PlayerWalk walk;
  bool walk_loaded = false;
  CreatureSteps creature_steps;
  // The own creature's id (0 until the server names it).
  std::uint32_t player_id = 0;

  // The world view of the last drawn frame.
  ViewGeometry view;
  bool game_view_visible = false;
  std::array<float, 2> world_camera = {0.0f, 0.0f};

  // When the world light began to fade from the App's `ambient` to its `ambient_target`; the
  // default lies far enough back that the fade has ended.
  Clock::time_point light_fade_start{};

  FrameDumpSchedule dumps;
  bool dumps_loaded = false;

  // The map preview's echo server; made on the first frame of the preview.
  std::unique_ptr<PreviewEcho> echo;

  // Reused every frame so that drawing allocates nothing once warmed up.
  WorldDrawList draw_list;
  FloorCreatureMap floor_creatures;
  OutfitWarnings outfit_warnings;
  std::vector<FloorLightInput> light_floors;
  std::vector<render::WorldInstance> outfit_preview_instances;
};

}  // namespace kavra::app
