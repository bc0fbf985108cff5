/*
 * Draws the requested outfit into the preview texture. outfit_preview_phase starts it from the
 * application state, outfit_preview_instance turns the look and colours into one sprite instance,
 * and render_outfit_preview records and submits a pass of its own for it.
 */
#include "app/frame/outfit_preview.hpp"

#include "app/frame/creature_draw_list.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

std::optional<std::pair<std::uint32_t, render::WorldInstance>> outfit_preview_instance(
    const assets::DatFile& things, const render::SpriteAtlas& atlas, const OutfitPreviewRequest& request) {
  const assets::ThingType* outfit = things.outfit(request.look_type);
  if (outfit == nullptr) return std::nullopt;
  return make_outfit_instance(atlas.entries, *outfit, 0, 0, request.colours, {-16.0f, -16.0f});
}

bool render_outfit_preview(const OutfitPreviewTarget& target, const assets::DatFile& things,
                           const render::SpriteAtlas& atlas, const OutfitPreviewRequest& request,
                           std::vector<render::WorldInstance>& instances) {
  const auto made = outfit_preview_instance(things, atlas, request);
  if (!made) return false;
  const auto& [page, instance] = *made;
  // Cleared before the page check, so a page outside the atlas leaves the list empty; an unknown
  // look returns earlier and leaves it as it was.
  instances.clear();
  if (page >= atlas.pages.size()) return false;
  instances.push_back(instance);

  target.camera.write(target.queue);
  gpu::CommandEncoder encoder = target.device.create_command_encoder({.label = "kavra-app outfit preview encoder"});
  {
    // Clearing to transparent removes the previous look, which would otherwise show around the new
    // one.
    gpu::RenderPass pass = encoder.begin_render_pass({
        .label = "kavra-app outfit preview pass",
        .color_attachments = {{target.view, {gpu::LoadOp::clear(gpu::Color{0.0, 0.0, 0.0, 0.0}), gpu::StoreOp::Store}}},
    });
    target.pipeline.prepare_and_draw(target.device, target.queue, pass, target.camera, instances);
    // The pass must end before the encoder can be finished.
    pass.end();
  }
  target.queue.submit(encoder.finish());
  return true;
}

void outfit_preview_phase(App& app) {
  // Without a request nothing is submitted, and the texture keeps its last picture.
  if (!app.outfit_preview || !app.thing_types) return;
  const OutfitPreviewTarget target{app.device, app.queue, app.gpu.preview_pipeline, app.gpu.preview_camera,
                                   app.gpu.preview_view};
  render_outfit_preview(target, *app.thing_types, app.atlas, *app.outfit_preview,
                        app.game_frame.outfit_preview_instances);
}

}  // namespace kavra::app
