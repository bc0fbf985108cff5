#include "app/frame/render_targets.hpp"

#include <algorithm>
#include <cmath>
#include <expected>
#include <span>
#include <string>

#include "app/shell/ui_setup.hpp"
#include "render/builtin_images.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {
namespace {

// Halves away from zero.
float round_half_away(float value) { return std::round(value); }

}  // namespace

WorldTarget resize_world_target(const gpu::Device& device, gpu::TextureFormat surface_format,
                                std::array<std::uint32_t, 2> size) {
  WorldTarget target;
  target.size = {std::max(size[0], 1u), std::max(size[1], 1u)};
  target.texture = device.create_texture(gpu::TextureDescriptor{
      .label = "kavra-app world render target",
      .size = {target.size[0], target.size[1], 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = surface_format,
      .usage = gpu::TextureUsage::CopySrc | gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment,
  });
  target.view = target.texture.create_view();
  return target;
}

WorldViewLayout world_view_layout(std::array<float, 2> panel_position, std::array<float, 2> panel_size,
                                  float pixels_per_point) {
  const std::array<float, 2> corner = {panel_position[0] * pixels_per_point, panel_position[1] * pixels_per_point};
  const std::array<float, 2> size = {panel_size[0] * pixels_per_point, panel_size[1] * pixels_per_point};
  // fmin takes the other ratio when one is not a number; a panel with no size at all gets the
  // smallest scale.
  float scale =
      std::fmin(size[0] / static_cast<float>(k_world_view_width), size[1] / static_cast<float>(k_world_view_height));
  if (std::isnan(scale)) scale = 0.1f;
  scale = std::clamp(scale, 0.1f, 8.0f);

  WorldViewLayout layout;
  layout.scale = scale;
  layout.target_scale = static_cast<std::uint32_t>(std::clamp(std::ceil(scale), 1.0f, 8.0f));
  layout.target_size = {k_world_view_width * layout.target_scale, k_world_view_height * layout.target_scale};
  const std::array<float, 2> viewport = {
      std::max(round_half_away(static_cast<float>(k_world_view_width) * scale), 1.0f),
      std::max(round_half_away(static_cast<float>(k_world_view_height) * scale), 1.0f),
  };
  layout.viewport_size = {static_cast<std::uint32_t>(viewport[0]), static_cast<std::uint32_t>(viewport[1])};
  for (int axis = 0; axis < 2; ++axis) {
    layout.viewport_position[axis] = round_half_away(corner[axis] + (size[axis] - viewport[axis]) / 2.0f);
  }
  return layout;
}

std::vector<UiIcon> load_minimap_flag_icons(const gpu::Device& device, const gpu::Queue& queue,
                                            ui::ImguiRenderer& renderer) {
  return load_icon_family(device, queue, renderer, render::icon_family(render::IconFamily::MinimapFlag),
                          k_minimap_flag_icons);
}

std::unordered_map<std::uint8_t, UiIcon> load_slot_ghost_icons(const gpu::Device& device, const gpu::Queue& queue,
                                                               ui::ImguiRenderer& renderer) {
  std::unordered_map<std::uint8_t, UiIcon> icons;
  std::uint8_t slot = 0;
  for (const UiIcon& icon :
       load_icon_family(device, queue, renderer, render::icon_family(render::IconFamily::SlotPlaceholder),
                        k_slot_placeholder_icons)) {
    icons.emplace(slot++, icon);
  }
  return icons;
}

}  // namespace kavra::app
