/*
 * Makes the offscreen texture the world is drawn into, together with the view through which it is
 * used.
 */
#include "app/frame/render_targets.hpp"

#include <algorithm>

namespace kavra::app {

WorldTarget resize_world_target(const gpu::Device& device, gpu::TextureFormat surface_format,
                                std::array<std::uint32_t, 2> size) {
  WorldTarget target;
  // A zero side becomes 1, because a texture cannot have an empty extent: 0 × 352 gives 1 × 352,
  // and target.size records the clamped size.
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

}  // namespace kavra::app
