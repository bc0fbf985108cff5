/*
 * Creates the long-lived GPU objects for the client's rendering and works out the two start values
 * that depend on loaded data: the world camera's centre and the backdrop's colour offset. The
 * sprite atlas has to be built first, because make_gpu_resources binds it to the pipelines that
 * draw sprites. The background pictures arrive from a shared future or are decoded on the spot,
 * are uploaded as textures, and are then read once more on the CPU for their sizes and the tile's
 * average colour. Centres are in world pixels, 32 to a tile, so the map's tile coordinates are
 * scaled before they reach a camera.
 */
#include "app/shell/gpu_resources.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <expected>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "app/shell/builtin_png.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

// Serves both the render targets and the uploaded pictures; only size, format and usage differ.
// The texture has one mip level and one sample, so callers can create a default view and draw into
// or sample the whole of it.
gpu::Texture make_target(const gpu::Device& device, std::string label, std::uint32_t width, std::uint32_t height,
                         gpu::TextureFormat format, gpu::TextureUsages usage) {
  return device.create_texture(gpu::TextureDescriptor{
      .label = std::move(label),
      .size = {width, height, 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = format,
      .usage = usage,
  });
}

// Such a texture is drawn in one pass and sampled in a later one, so it needs both usages.
const gpu::TextureUsages k_render_target_usage =
    gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment;
// CopyDst is what permits queue.write_texture; these pictures are never drawn into, so
// RenderAttachment is left out.
const gpu::TextureUsages k_upload_usage = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst;

// Uploads a built-in background picture in one write; a picture that did not decode ends the
// program.
gpu::Texture upload_background_image(const gpu::Device& device, const gpu::Queue& queue,
                                     const std::expected<DecodedPng, std::string>& decoded, PngChannels channels,
                                     const char* label, const char* broken_text) {
  // This check must come before any use of decoded->, and make_gpu_resources also relies on it
  // when it dereferences the same pictures after the upload.
  if (!decoded) core::fatal(fmt::format("{}: {}", broken_text, decoded.error()));
  // Has to agree with the texture format chosen below: Rgba8Unorm takes 4 bytes per pixel, R8Unorm
  // takes 1.
  const std::uint32_t bytes_per_pixel = channels == PngChannels::Rgba ? 4 : 1;
  gpu::Texture texture = make_target(
      device, label, decoded->width, decoded->height,
      channels == PngChannels::Rgba ? gpu::TextureFormat::Rgba8Unorm : gpu::TextureFormat::R8Unorm, k_upload_usage);
  // Rows are tightly packed, so the row stride is bytes per pixel times width: an RGBA picture 256
  // pixels wide has a stride of 1024 bytes, a grey one 256.
  queue.write_texture({texture, 0, {}, gpu::TextureAspect::All}, decoded->pixels,
                      {0, bytes_per_pixel * decoded->width, decoded->height}, {decoded->width, decoded->height, 1});
  return texture;
}

std::uint8_t tone_byte(float channel) {
  return static_cast<std::uint8_t>(std::clamp(std::round(channel * 255.0f), 0.0f, 255.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Start centre of the world camera
// ---------------------------------------------------------------------------------------------

std::array<float, 2> start_camera_centre(const assets::TileMap& tiles, std::optional<core::Position> preview_position) {
  // The position wins over the map's contents, and no half tile is added, so start_position gets
  // the same tile back: x = 100 gives 3200, and 3200 / 32 is 100.
  if (preview_position) {
    return {static_cast<float>(preview_position->x) * 32.0f, static_cast<float>(preview_position->y) * 32.0f};
  }
  // The bounds start inverted, minimum at the largest value and maximum at the smallest, so the
  // first matching tile sets all four. The flag is needed because without a match they would still
  // hold those extremes.
  bool any = false;
  std::int32_t min_x = std::numeric_limits<std::int32_t>::max();
  std::int32_t max_x = std::numeric_limits<std::int32_t>::min();
  std::int32_t min_y = min_x;
  std::int32_t max_y = max_x;
  for (const auto& [position, tile] : tiles) {
    if (position.z != 7) continue;
    any = true;
    min_x = std::min(min_x, position.x);
    max_x = std::max(max_x, position.x);
    min_y = std::min(min_y, position.y);
    max_y = std::max(max_y, position.y);
  }
  // 160 is 5 tiles of 32 pixels, so start_position turns this fallback into tile (5, 5).
  if (!any) return {160.0f, 160.0f};
  // The sums are 32-bit sums; they wrap rather than overflow for coordinates that far out.
  const auto wrapped_sum = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  // Halving after the conversion to float keeps the half tile: columns 10 to 13 sum to 23, which
  // gives 11.5 tiles or 368 pixels.
  return {static_cast<float>(wrapped_sum(min_x, max_x)) * 0.5f * 32.0f,
          static_cast<float>(wrapped_sum(min_y, max_y)) * 0.5f * 32.0f};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Desktop background tone
// ---------------------------------------------------------------------------------------------

BackdropTone backdrop_tone(std::span<const std::uint8_t> tile_rgba, const std::optional<RgbColor>& switch_colour) {
  BackdropTone tone;
  std::array<std::uint64_t, 3> sums = {0, 0, 0};
  // Steps over whole pixels and ignores alpha; the bound leaves out an incomplete last pixel,
  // which the integer division for the count drops too.
  for (std::size_t i = 0; i + 4 <= tile_rgba.size(); i += 4) {
    sums[0] += tile_rgba[i];
    sums[1] += tile_rgba[i + 1];
    sums[2] += tile_rgba[i + 2];
  }
  // At least 1, so an empty tile gives an average of 0 instead of a division by zero, and the
  // offset then equals the target.
  const double count = static_cast<double>(std::max<std::size_t>(tile_rgba.size() / 4, 1));
  for (int c = 0; c < 3; ++c) {
    tone.tile_average[c] = static_cast<float>(static_cast<double>(sums[c]) / count / 255.0);
  }
  const RgbColor target = switch_colour.value_or(k_default_backdrop_tone);
  tone.from_switch = switch_colour.has_value();
  tone.target = {target.red, target.green, target.blue};
  // The offset is signed and not clamped: a target of 0.102 against an average of 0.2 gives
  // -0.098, which darkens the channel.
  for (int c = 0; c < 3; ++c) tone.offset[c] = tone.target[c] - tone.tile_average[c];
  return tone;
}

// Prints the target, not the average, as the hex colour; the offsets carry an explicit sign in
// both directions.
std::string backdrop_tone_line(const BackdropTone& tone) {
  return fmt::format("backdrop tone #{:02x}{:02x}{:02x} ({}), offset {:+.3f} {:+.3f} {:+.3f}",
                     tone_byte(tone.target[0]), tone_byte(tone.target[1]), tone_byte(tone.target[2]),
                     tone.from_switch ? "KAVRA_BG_COLOR" : "default", tone.offset[0], tone.offset[1], tone.offset[2]);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Making the resources
// ---------------------------------------------------------------------------------------------

render::SpriteAtlas build_start_atlas(const gpu::Device& device, const gpu::Queue& queue,
                                      const assets::SpriteSheet& sheet) {
  return render::SpriteAtlas::build(render::atlas_grid(k_atlas_page_size), device, queue, sheet);
}

GpuResources make_gpu_resources(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat surface_format,
                                const render::SpriteAtlas& atlas, std::array<float, 2> camera_centre,
                                const std::shared_future<BackgroundPictures>& decoding) {
  GpuResources out;
  // Made first because the cameras and the world and flat-quad pipelines below are all created
  // against this one layout, which lets their bind groups and pipelines fit together.
  out.camera_layout = render::camera_bind_group_layout(device);

  out.camera = render::Camera::create(device, out.camera_layout);
  out.camera.position = camera_centre;

  out.world_pipeline = render::WorldPipeline(device, surface_format, out.camera_layout);
  // The atlas is set on each world pipeline separately; the two preview pipelines below need their
  // own call.
  out.world_pipeline.set_atlas(device, atlas);

  out.minimap_target = make_target(device, "kavra-app minimap render target", k_minimap_target_side,
                                   k_minimap_target_side, gpu::TextureFormat::Rgba8Unorm, k_render_target_usage);
  out.minimap_view = out.minimap_target.create_view();
  out.minimap_camera = render::Camera::create(device, out.camera_layout);
  // The viewport has to follow the target's size, so both use the same constant.
  out.minimap_camera.viewport = {static_cast<float>(k_minimap_target_side), static_cast<float>(k_minimap_target_side)};
  // Built for Rgba8Unorm because the minimap target has that format; change the two together.
  out.minimap_flat_pipeline = render::FlatQuadPipeline(device, gpu::TextureFormat::Rgba8Unorm, out.camera_layout);

  out.preview_target = make_target(device, "kavra-app outfit preview render target", k_preview_target_side,
                                   k_preview_target_side, gpu::TextureFormat::Rgba8Unorm, k_render_target_usage);
  out.preview_view = out.preview_target.create_view();
  out.preview_camera = render::Camera::create(device, out.camera_layout);
  out.preview_camera.viewport = {static_cast<float>(k_preview_target_side), static_cast<float>(k_preview_target_side)};
  out.preview_camera.zoom = k_preview_zoom;
  out.preview_pipeline = render::WorldPipeline(device, gpu::TextureFormat::Rgba8Unorm, out.camera_layout);
  out.preview_pipeline.set_atlas(device, atlas);

  // Only the pipeline and camera are made here; this pass gets no target, and the camera's
  // viewport and zoom stay as create leaves them.
  out.house_preview_pipeline = render::WorldPipeline(device, gpu::TextureFormat::Rgba8Unorm, out.camera_layout);
  out.house_preview_pipeline.set_atlas(device, atlas);
  out.house_preview_camera = render::Camera::create(device, out.camera_layout);

  {
    // Only the view is kept; it holds the texture.
    const gpu::Texture portraits =
        make_target(device, "kavra-app character portraits", k_portrait_target_side, k_portrait_target_side,
                    gpu::TextureFormat::Rgba8Unorm, k_render_target_usage);
    out.portrait_view = portraits.create_view();
  }
  out.portrait_camera = render::Camera::create(device, out.camera_layout);
  // At zoom 2 the 1024-pixel target spans 512 world pixels, so a centre of 256 makes the view run
  // from 0 to 512 on both axes.
  out.portrait_camera.position = {256.0f, 256.0f};
  out.portrait_camera.viewport = {static_cast<float>(k_portrait_target_side),
                                  static_cast<float>(k_portrait_target_side)};
  out.portrait_camera.zoom = 2.0f;

  out.blit_pipeline = render::BlitPipeline(device, queue, surface_format, blit_filter_setting());
  // Uses the surface format to match world_pipeline, and adds CopySrc so that the finished picture
  // can also be copied out.
  out.world_target = make_target(device, "kavra-app world render target", k_world_target_width, k_world_target_height,
                                 surface_format, k_render_target_usage | gpu::TextureUsage::CopySrc);
  out.world_view = out.world_target.create_view();
  // Refers to this particular world_view, so whoever replaces the world target must make the view
  // and then this bind group again.
  out.blit_bind_group = out.blit_pipeline.bind_group(device, out.world_view);

  out.light_pipeline = render::LightPipeline(device, surface_format, k_light_grid_columns, k_light_grid_rows);

  out.background_pipeline = render::BackgroundPipeline(device, surface_format);
  // Declared outside the condition because the reference below may point at it until the function
  // returns.
  BackgroundPictures decoded_here;
  if (!decoding.valid()) decoded_here = decode_background_pictures();
  // get() waits for a decoding still under way and returns a reference into the shared state, so
  // neither branch copies the pictures.
  const BackgroundPictures& pictures = decoding.valid() ? decoding.get() : decoded_here;
  const gpu::Texture tile_texture =
      upload_background_image(device, queue, pictures.tile, PngChannels::Rgba, "kavra-app desktop background tile",
                              "bundled desktop background PNG should decode");
  const gpu::Texture scratch_texture =
      upload_background_image(device, queue, pictures.scratch, PngChannels::Grey, "kavra-app desktop scratch sheet",
                              "bundled desktop scratch sheet should decode");
  // A setting of 3 gives full strength 1.0, and 1 gives about 0.33.
  out.scratch_strength = bg_scratches_setting() / 3.0f;
  out.background_bind_group =
      out.background_pipeline.bind_group(device, tile_texture.create_view(), scratch_texture.create_view());
  // Dereferencing is allowed only after both uploads, which end the program for a picture that
  // holds an error.
  const DecodedPng& tile = *pictures.tile;
  const DecodedPng& scratch = *pictures.scratch;
  out.background_sizes = {static_cast<float>(tile.width), static_cast<float>(tile.height),
                          static_cast<float>(scratch.width), static_cast<float>(scratch.height)};

  // Averages the decoded pixels in memory, so nothing has to be read back from the GPU.
  out.tone = backdrop_tone(tile.pixels, bg_color_setting());
  // The level is checked first so that the line is not formatted for nothing.
  if (log::enabled(log::Level::Info, "kavra_app")) log::info("kavra_app", "{}", backdrop_tone_line(out.tone));
  return out;
}

}  // namespace kavra::app
