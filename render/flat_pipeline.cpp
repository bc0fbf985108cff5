/*
 * Draws coloured tile squares either as instances from a vertex buffer or as one quad that looks
 * its colours up in a texture. flat_picture_of decides the form and upload acts on it; after that,
 * write_instance and draw branch on whether picture_ is set, while count_ holds the list's length
 * in both forms. A picture upload parks the old picture in previous_picture_, so that make_picture
 * can refill its texture when the area is unchanged. The functions that work out a picture touch
 * no GPU object, so a list can be prepared ahead of its upload.
 */
#include "render/flat_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "gpu/binding_entries.hpp"
#include "render/full_target_quad.hpp"

namespace kavra::render {
namespace {

// TILE_WORLD_SIZE and OVERSCAN repeat k_flat_tile_world_size and k_flat_overscan as literals, so
// the two places must change together. The tint is flat because it is the same at all four corners
// and needs no interpolation.
constexpr const char* k_flat_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
flat KAVRA_VARYING vec4 v_tint;

#ifdef KAVRA_VERTEX_STAGE
const float TILE_WORLD_SIZE = 40.0;
const float OVERSCAN = 4.0;
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 world_pos;
layout(location = 2) in vec4 tint;
void vs_main() {
  vec2 world = world_pos - vec2(OVERSCAN, OVERSCAN) + corner * TILE_WORLD_SIZE;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_tint = tint;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = v_tint; }
#endif
)";

// The picture: one texel per tile from `first_tile` on, alpha 0 where the list has no square. A
// fragment at p world units right of and below the first tile's corner lies in the squares of
// tiles floor((p + 4) / 32) and, within 8 units past that tile's start, of the tile before, on
// each axis; of those present the list painted the one with the larger x, then the larger y, last.
constexpr const char* k_picture_shader = R"(
layout(std140) uniform Camera { mat4 view_proj; vec4 center; } camera;
layout(std140) uniform FlatPicture { vec4 corner_and_size; ivec4 tiles; } picture;
uniform sampler2D flat_picture;
KAVRA_VARYING vec2 v_local;

#ifdef KAVRA_VERTEX_STAGE
const vec2 CORNERS[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
void vs_main() {
  vec2 span = picture.corner_and_size.zw;
  vec2 local = CORNERS[gl_VertexID] * span - vec2(4.0, 4.0);
  vec2 world = picture.corner_and_size.xy + local;
  gl_Position = camera.view_proj * vec4(world - camera.center.xy, 0.0, 1.0);
  v_local = local;
}
#endif

#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
bool take(ivec2 tile) {
  if (tile.x < 0 || tile.y < 0 || tile.x >= picture.tiles.x || tile.y >= picture.tiles.y) return false;
  vec4 texel = texelFetch(flat_picture, tile, 0);
  if (texel.a == 0.0) return false;
  out_color = texel;
  return true;
}
void fs_main() {
  vec2 p = v_local + vec2(4.0, 4.0);
  ivec2 high = ivec2(floor(p / 32.0));
  vec2 into = p - vec2(high) * 32.0;
  ivec2 low = high - ivec2(into.x < 8.0 ? 1 : 0, into.y < 8.0 ? 1 : 0);
  if (take(high)) return;
  if (take(ivec2(high.x, low.y))) return;
  if (take(ivec2(low.x, high.y))) return;
  if (take(low)) return;
  discard;
}
#endif
)";

// Mirrors the FlatPicture block of the picture shader member for member. Each array fills one
// 16-byte std140 slot, so no padding is needed between them.
struct PictureParams {
  std::array<float, 4> corner_and_size = {};  // the first tile's corner (world) and the quad's span
  std::array<std::int32_t, 4> tiles = {};     // columns, rows, 0, 0
};
static_assert(sizeof(PictureParams) == 32, "PictureParams is read as a 32-byte uniform block");

// A picture bigger than this on a side draws as squares.
constexpr std::uint32_t k_picture_max_side = 4096;
// ... and so does one whose area is more than this many cells per square (or the minimum).
constexpr double k_picture_cells_per_square = 4.0;
// 1,048,576 cells. The shortest picture list, 4096 squares, may thus be scattered over 1024 x 1024
// tiles; the per-square allowance takes over only above 262,144 squares.
constexpr double k_picture_cells_always = 1 << 20;

// The tile of a corner on a whole tile, or none.
std::optional<std::int32_t> whole_tile(float world) {
  // Past 2^24 floats no longer hold every integer; the minimap never comes near.
  if (!(std::fabs(world) < 16777216.0f)) return std::nullopt;
  // 32 is a power of two, so the division adds no rounding to a tile corner: -64 gives tile -2,
  // while 48 gives 1.5 and is refused.
  const float tile = world / 32.0f;
  if (tile != std::floor(tile)) return std::nullopt;
  return static_cast<std::int32_t>(tile);
}

std::uint8_t unorm8(float value) {
  const float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
  // Halves away from zero, as lround; a float plus one half is exact in double.
  if (scaled >= 0.0f && scaled <= 255.0f) return static_cast<std::uint8_t>(static_cast<double>(scaled) + 0.5);
  return static_cast<std::uint8_t>(std::lround(scaled));
}

// The tiles whose corners a float holds exactly: |32 · t| < 2^24.
constexpr std::int64_t k_picture_tile_limit = std::int64_t{1} << 19;

// Shared by the empty buffer of the constructor and the larger ones made by upload, so the label
// stays the same as the buffer grows.
constexpr const char* k_instance_buffer_label = "kavra-render flat quad instance buffer";
// CopyDst is needed because both upload and write_instance fill the buffer through the queue.
constexpr gpu::BufferUsages k_instance_usage = gpu::BufferUsage::Vertex | gpu::BufferUsage::CopyDst;

}  // namespace

namespace {

// Slot 0 steps per vertex through the unit quad's corners, two floats or 8 bytes each; slot 1
// steps per instance through FlatInstance. The attribute offsets come from offsetof, but the
// locations 0, 1 and 2 have to agree with the shader's layout qualifiers by hand.
gpu::RenderPipeline make_squares_pipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                                          const gpu::BindGroupLayout& camera_layout) {
  const gpu::ShaderModule module = device.create_shader_module({"kavra-render flat quad shader", k_flat_shader});
  const gpu::PipelineLayout layout =
      device.create_pipeline_layout({"kavra-render flat quad pipeline layout", {camera_layout}});
  return device.create_render_pipeline(gpu::RenderPipelineDescriptor{
      .label = "kavra-render flat quad pipeline",
      .layout = layout,
      .vertex = {module,
                 "vs_main",
                 {
                     gpu::VertexBufferLayout{8, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x2, 0, 0}}},
                     gpu::VertexBufferLayout{sizeof(FlatInstance),
                                             gpu::VertexStepMode::Instance,
                                             {
                                                 {gpu::VertexFormat::Float32x2, offsetof(FlatInstance, world_pos), 1},
                                                 {gpu::VertexFormat::Float32x4, offsetof(FlatInstance, tint), 2},
                                             }},
                 }},
      .primitive = {},
      .multisample = {},
      .fragment =
          gpu::FragmentState{module,
                             "fs_main",
                             {gpu::ColorTargetState{target_format, gpu::BlendState::replace(), gpu::color_writes_all}}},
  });
}

}  // namespace

// Only the picture pipeline is linked here; upload links the squares' one when it first needs it,
// which is why the target format and camera layout are kept as members. The instance buffer starts
// with zero bytes and capacity_ 0, so the first non-empty list drawn as squares replaces it.
FlatQuadPipeline::FlatQuadPipeline(const gpu::Device& device, gpu::TextureFormat target_format,
                                   const gpu::BindGroupLayout& camera_layout)
    : target_format_(target_format), camera_layout_(camera_layout) {
  quad_ = UnitQuad::create(device, "kavra-render flat");
  instances_ = device.create_buffer({k_instance_buffer_label, 0, k_instance_usage});

  const gpu::ShaderModule picture_module =
      device.create_shader_module({"kavra-render flat picture shader", k_picture_shader});
  // The binding numbers must match the entries make_picture puts in its bind group. The uniform is
  // visible to both stages because the vertex stage reads corner_and_size and the fragment stage
  // reads tiles.
  picture_layout_ = device.create_bind_group_layout({
      "kavra-render flat picture bind group layout",
      {
          gpu::texture_entry(0, gpu::ShaderStage::Fragment, "flat_picture", 1),
          gpu::sampler_entry(1, gpu::ShaderStage::Fragment),
          gpu::uniform_entry(2, gpu::ShaderStage::Vertex | gpu::ShaderStage::Fragment, "FlatPicture"),
      },
  });
  // The shader reads with texelFetch, which ignores filtering and wrapping, so the sampler's
  // settings do not affect the picture.
  picture_sampler_ = device.create_sampler({.label = "kavra-render flat picture sampler"});
  const gpu::PipelineLayout picture_pipeline_layout =
      device.create_pipeline_layout({"kavra-render flat picture pipeline layout", {camera_layout, picture_layout_}});
  // Replacing is enough for the gaps too: a fragment that finds no square is discarded and leaves
  // the target's pixel as it was.
  picture_pipeline_ = make_bufferless_pipeline(device, "kavra-render flat picture pipeline", picture_pipeline_layout,
                                               picture_module, target_format, gpu::BlendState::replace());
}

// Works in two passes: the first checks each square and gathers the bounds, the second fills the
// texels. The sort order is a condition because the picture shader tries the tile with the larger
// x, then the larger y, first; only in an ascending list is that also the square painted last.
std::optional<FlatPicture> flat_picture_of(std::span<const FlatInstance> instances) {
  if (instances.size() < FlatQuadPipeline::k_picture_min_squares) return std::nullopt;
  // Whole tiles, opaque, in strictly ascending (x, y) order; the bounds on the way.
  std::int64_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  std::array<std::int64_t, 2> previous = {0, 0};
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const FlatInstance& square = instances[i];
    const std::optional<std::int32_t> x = whole_tile(square.world_pos[0]);
    const std::optional<std::int32_t> y = whole_tile(square.world_pos[1]);
    // Alpha 0 marks a gap and flat_picture_texel writes 255 for each square, so a picture could
    // not reproduce a translucent tint.
    if (!x || !y || square.tint[3] != 1.0f) return std::nullopt;
    const std::array<std::int64_t, 2> tile = {*x, *y};
    if (i == 0) {
      x_min = x_max = tile[0];
      y_min = y_max = tile[1];
    } else {
      // Arrays compare lexicographically, so tile (3, 9) may precede (4, 0). Equality fails the
      // test as well, which rejects a tile listed twice.
      if (!(previous < tile)) return std::nullopt;
      x_max = tile[0];  // ascending x
      y_min = std::min(y_min, tile[1]);
      y_max = std::max(y_max, tile[1]);
    }
    previous = tile;
  }
  // Has to come before the allocation: it limits each side to 4096, so the narrowing casts below
  // lose nothing and the texels take at most 64 MiB.
  if (!flat_picture_fits({x_min, y_min}, {x_max, y_max}, instances.size())) return std::nullopt;
  const std::int64_t columns = x_max - x_min + 1;
  const std::int64_t rows = y_max - y_min + 1;

  FlatPicture picture;
  const auto width = static_cast<std::uint32_t>(columns);
  const auto height = static_cast<std::uint32_t>(rows);
  picture.first_tile = {static_cast<std::int32_t>(x_min), static_cast<std::int32_t>(y_min)};
  picture.tiles = {width, height};
  // Tiles the list leaves out stay transparent black.
  picture.texels.assign(std::size_t{width} * height, 0);
  // The first pass has shown that each position is a whole tile, so the optionals can be
  // dereferenced unchecked. With first tile (100, 50) and width 10, the square of tile (102, 51)
  // lands at index 1 * 10 + 2 = 12.
  for (const FlatInstance& square : instances) {
    const auto column = static_cast<std::size_t>(*whole_tile(square.world_pos[0]) - x_min);
    const auto row = static_cast<std::size_t>(*whole_tile(square.world_pos[1]) - y_min);
    picture.texels[row * width + column] = flat_picture_texel(square.tint);
  }
  return picture;
}

// Also usable without the instances, when only the bounds and the number of squares are known.
// Reversed bounds are refused, so the sizes computed below are at least 1.
bool flat_picture_fits(std::array<std::int64_t, 2> first, std::array<std::int64_t, 2> last, std::size_t squares) {
  if (squares < FlatQuadPipeline::k_picture_min_squares) return false;
  for (int axis = 0; axis < 2; ++axis) {
    if (first[axis] > last[axis] || first[axis] <= -k_picture_tile_limit || last[axis] >= k_picture_tile_limit) {
      return false;
    }
  }
  const std::int64_t columns = last[0] - first[0] + 1;
  const std::int64_t rows = last[1] - first[1] + 1;
  // Each side is below 2^20 after the checks above, so the product is exact in a double. An area
  // of 1500 x 1500 is 2,250,000 cells and needs at least 562,500 squares.
  const double cells = static_cast<double>(columns) * static_cast<double>(rows);
  return columns <= k_picture_max_side && rows <= k_picture_max_side &&
         cells <= std::max(k_picture_cells_always, k_picture_cells_per_square * static_cast<double>(squares));
}

// The tint's own alpha is ignored. Copying the bytes rather than shifting them keeps red first in
// memory on any byte order, as Rgba8Unorm expects, and the fixed 255 keeps even a black square
// distinct from a gap's 0.
std::uint32_t flat_picture_texel(const std::array<float, 4>& tint) {
  const std::array<std::uint8_t, 4> bytes = {unorm8(tint[0]), unorm8(tint[1]), unorm8(tint[2]), 255};
  std::uint32_t texel = 0;
  std::memcpy(&texel, bytes.data(), sizeof texel);
  return texel;
}

// Expects upload_picture to have moved the old picture into previous_picture_ already, and leaves
// the finished one in picture_.
void FlatQuadPipeline::make_picture(const gpu::Device& device, const gpu::Queue& queue, const FlatPicture& made) {
  const std::span<const std::uint8_t> texels(reinterpret_cast<const std::uint8_t*>(made.texels.data()),
                                             made.texels.size() * sizeof(std::uint32_t));
  const std::array<std::int32_t, 2> first_tile = made.first_tile;
  const std::uint32_t width = made.tiles[0];
  const std::uint32_t height = made.tiles[1];
  const std::int64_t x_min = first_tile[0];
  const std::int64_t y_min = first_tile[1];
  // The params depend only on the first tile and the size, so when both match, the old buffer and
  // bind group remain right and only the texels are written.
  if (previous_picture_ && previous_picture_->first_tile == first_tile &&
      previous_picture_->tiles == std::array<std::uint32_t, 2>{width, height}) {
    // The same area again (a floor's list sent anew after a change): its texture takes the texels.
    queue.write_texture({previous_picture_->texture, 0, {0, 0, 0}}, texels, {0, width * 4, height}, {width, height, 1});
    picture_ = std::move(previous_picture_);
    return;
  }
  Picture picture;
  picture.first_tile = first_tile;
  picture.tiles = {width, height};
  picture.texture = device.create_texture_with_data(
      {
          .label = "kavra-render flat picture",
          .size = {width, height, 1},
          .format = gpu::TextureFormat::Rgba8Unorm,
          .usage = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::CopyDst,
      },
      [&](std::uint32_t, std::uint32_t) { return std::span<const std::uint8_t>(texels); });
  // The quad covers the tiles plus the overscan on both sides. Ten columns give a span of 328,
  // which the vertex stage shifts to run from -4 to 324, just where the tenth square would end.
  const PictureParams params{{32.0f * static_cast<float>(x_min), 32.0f * static_cast<float>(y_min),
                              32.0f * static_cast<float>(width) + 2.0f * k_flat_overscan,
                              32.0f * static_cast<float>(height) + 2.0f * k_flat_overscan},
                             {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), 0, 0}};
  picture.params = device.create_buffer({"kavra-render flat picture params", sizeof(PictureParams),
                                         gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  queue.write_buffer(picture.params, 0, gpu::bytes_of(params));
  picture.group = device.create_bind_group(
      {"kavra-render flat picture bind group",
       picture_layout_,
       {{0, picture.texture.create_view()}, {1, picture_sampler_}, {2, picture.params.as_entire_binding()}}});
  picture_ = std::move(picture);
}

void FlatQuadPipeline::upload(const gpu::Device& device, const gpu::Queue& queue,
                              std::span<const FlatInstance> instances) {
  upload(device, queue, instances, flat_picture_of(instances));
}

// The picture must describe the same instances: when it is present, only their number is taken
// from the list and their contents are never read.
void FlatQuadPipeline::upload(const gpu::Device& device, const gpu::Queue& queue,
                              std::span<const FlatInstance> instances, const std::optional<FlatPicture>& picture) {
  if (picture) {
    upload_picture(device, queue, *picture, static_cast<std::uint32_t>(instances.size()));
    return;
  }
  count_ = static_cast<std::uint32_t>(instances.size());
  // Cleared before the empty check, so that an empty list also releases a picture kept from the
  // last upload.
  picture_.reset();
  if (instances.empty()) return;
  // Linked with the first list drawn as squares: a large minimap floor is only ever a picture.
  if (!pipeline_) pipeline_ = make_squares_pipeline(device, target_format_, camera_layout_);
  // Compares with capacity_ rather than the last count, so a list that shrinks and grows again
  // within the capacity reuses the buffer.
  if (capacity_ < count_) {
    instances_ =
        device.create_buffer({k_instance_buffer_label, std::uint64_t{count_} * sizeof(FlatInstance), k_instance_usage});
    capacity_ = count_;
  }
  queue.write_buffer(instances_, 0, gpu::cast_bytes(instances));
}

void FlatQuadPipeline::upload_picture(const gpu::Device& device, const gpu::Queue& queue, const FlatPicture& picture,
                                      std::uint32_t squares) {
  count_ = squares;
  // The explicit reset that follows is needed because a moved-from optional still counts as
  // holding a value, and draw goes by has_value.
  previous_picture_ = std::move(picture_);
  picture_.reset();
  make_picture(device, queue, picture);
  // Frees the old texture, buffer and group if the area differed; if they were reused, this clears
  // the emptied shell.
  previous_picture_.reset();
}

// In the picture form the index serves only for the bounds check: the texel is found from the
// instance's position, so that must be the position the square was uploaded with.
void FlatQuadPipeline::write_instance(const gpu::Queue& queue, std::uint32_t index,
                                      const FlatInstance& instance) const {
  if (index >= count_) return;
  if (picture_) {
    const std::optional<std::int32_t> x = whole_tile(instance.world_pos[0]);
    const std::optional<std::int32_t> y = whole_tile(instance.world_pos[1]);
    if (!x || !y) return;
    // Widened to 64 bits so that the difference of two 32-bit tiles cannot overflow. A position
    // off the grid or outside the picture is ignored.
    const std::int64_t column = std::int64_t{*x} - picture_->first_tile[0];
    const std::int64_t row = std::int64_t{*y} - picture_->first_tile[1];
    if (column < 0 || row < 0 || column >= picture_->tiles[0] || row >= picture_->tiles[1]) return;
    const std::array<std::uint8_t, 4> texel = {unorm8(instance.tint[0]), unorm8(instance.tint[1]),
                                               unorm8(instance.tint[2]), 255};
    // Writes a single texel: 4 bytes to the row, one row.
    queue.write_texture(
        {picture_->texture, 0, {static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row), 0}}, texel,
        {0, 4, 1}, {1, 1, 1});
    return;
  }
  queue.write_buffer(instances_, std::uint64_t{index} * sizeof(FlatInstance), gpu::bytes_of(instance));
}

// The zero check also covers a default-constructed object, whose pipelines were never made.
void FlatQuadPipeline::draw(gpu::RenderPass& pass, const Camera& camera) const {
  if (count_ == 0) return;
  if (picture_) {
    pass.set_pipeline(picture_pipeline_);
    pass.set_bind_group(0, camera.bind_group);
    pass.set_bind_group(1, picture_->group);
    pass.draw({0, 6}, {0, 1});
    return;
  }
  // Reaching this line means the last upload was a non-empty list of squares, so upload has
  // already linked pipeline_.
  pass.set_pipeline(pipeline_);
  pass.set_bind_group(0, camera.bind_group);
  pass.set_vertex_buffer(0, quad_.vertices.slice());
  pass.set_vertex_buffer(1, instances_.slice());
  pass.set_index_buffer(quad_.indices.slice(), gpu::IndexFormat::Uint16);
  pass.draw_indexed({0, 6}, 0, {0, count_});
}

// In the picture form the runs choose only between the whole picture and nothing. As squares, each
// run becomes its own draw over the same bindings.
void FlatQuadPipeline::draw(gpu::RenderPass& pass, const Camera& camera, std::span<const InstanceRange> runs) const {
  if (picture_) {
    // The picture paints nothing where no square of the list would.
    if (!runs.empty()) draw(pass, camera);
    return;
  }
  // State is bound at the first run that draws something, so runs that are all empty or past the
  // end leave the pass untouched.
  bool bound = false;
  for (const InstanceRange& run : runs) {
    if (run.first >= count_ || run.count == 0) continue;
    // The check above keeps the subtraction from wrapping, and taking the minimum before adding
    // keeps the sum within count_. With 100 instances, a run of 20 from 90 ends at 100.
    const std::uint32_t end = run.first + std::min(run.count, count_ - run.first);
    if (!bound) {
      pass.set_pipeline(pipeline_);
      pass.set_bind_group(0, camera.bind_group);
      pass.set_vertex_buffer(0, quad_.vertices.slice());
      pass.set_vertex_buffer(1, instances_.slice());
      pass.set_index_buffer(quad_.indices.slice(), gpu::IndexFormat::Uint16);
      bound = true;
    }
    pass.draw_indexed({0, 6}, 0, {run.first, end});
  }
}

}  // namespace kavra::render
