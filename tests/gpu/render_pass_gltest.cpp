/*
 * Draws into small targets or writes texels directly, then brings the bytes back to the CPU and
 * compares them with values worked out by hand. A drawing test records a pass in an inner scope,
 * so that the pass has ended before the encoder is finished, then submits and reads back. Between
 * them the tests pin down the viewport, instance ranges, byte order, row order and row pitch. The
 * last two cover refusals: a mapping that fails through its callback and a copy that ends the
 * process.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

class RenderPassTest : public GpuTest {};

// One instance record as it lies in the vertex buffer. The pipeline below spells out the same
// layout by hand, with a stride of 12, the position at 0 and the colour at 8, so both must change
// together.
struct CellInstance {
  float pos[2];
  std::uint8_t color[4];
};
static_assert(sizeof(CellInstance) == 12);

// One text serves both stages, with the macros selecting the part to compile. The corner steps per
// vertex, the cell and colour per instance. Cell (1, 1) with corner (0, 0) gives p = (0.25, 0.25)
// and the clip position (-0.5, 0.5): y is flipped so that cell rows count down from the top.
constexpr const char* kCellShader = R"(
KAVRA_VARYING vec4 v_color;
#ifdef KAVRA_VERTEX_STAGE
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 cell;
layout(location = 2) in vec4 color;
void vs_main() {
  vec2 p = (cell + corner) / 4.0;  // a 4 × 4 grid of one-pixel cells over the viewport
  gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
  v_color = color;
}
#endif
#ifdef KAVRA_FRAGMENT_STAGE
layout(location = 0) out vec4 out_color;
void fs_main() { out_color = v_color; }
#endif
)";

TEST_F(RenderPassTest, clear_viewport_and_instanced_draw_from_a_first_instance) {
  const Texture target = make_target(8, 4);
  // The corners run around the unit square, and the two triangles share the diagonal from corner 0
  // to corner 2.
  const std::array<float, 8> corners = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::array<std::uint16_t, 6> indices = {0, 1, 2, 0, 2, 3};
  const std::array<CellInstance, 4> cells = {{
      {{0, 0}, {255, 0, 0, 255}},
      {{1, 1}, {0, 255, 0, 255}},
      {{2, 2}, {255, 255, 255, 255}},
      {{3, 3}, {255, 255, 0, 255}},
  }};
  Buffer quad = device.create_buffer_init({"quad", cast_bytes(std::span<const float>(corners)), BufferUsage::Vertex});
  Buffer index = device.create_buffer_init(
      {"quad indices", cast_bytes(std::span<const std::uint16_t>(indices)), BufferUsage::Index});
  Buffer instances = device.create_buffer({"cells", sizeof(cells), BufferUsage::Vertex | BufferUsage::CopyDst});
  queue.write_buffer(instances, 0, cast_bytes(std::span<const CellInstance>(cells)));

  const PipelineLayout layout = device.create_pipeline_layout({"cells", {}});
  // Each attribute is written as format, offset, shader location. Slot 0 advances per vertex and
  // slot 1 per instance. Unorm8x4 turns a byte of 255 into 1.0 in the shader.
  const RenderPipeline pipeline = testing::make_pipeline(
      device, kCellShader, layout, TextureFormat::Rgba8Unorm, BlendState::replace(),
      {VertexBufferLayout{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}},
       VertexBufferLayout{
           12, VertexStepMode::Instance, {{VertexFormat::Float32x2, 0, 1}, {VertexFormat::Unorm8x4, 8, 2}}}});

  auto encoder = device.create_command_encoder({"cells"});
  {
    RenderPass pass = encoder.begin_render_pass(
        {"cells pass", {{target.create_view(), {LoadOp::clear({0.0, 0.0, 1.0, 1.0}), StoreOp::Store}}}});
    // Drawing is confined to the right half, x from 4 to 7. The clear is not limited by the
    // viewport, so the left half is expected to be blue too.
    pass.set_viewport(4, 0, 4, 4, 0, 1);
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, quad.slice());
    pass.set_vertex_buffer(1, instances.slice());
    pass.set_index_buffer(index.slice(), IndexFormat::Uint16);
    // The range is half open: instances 1, 2 and 3 are drawn. If the first instance were ignored,
    // the red cell 0 would show up at (4, 0), where blue is expected.
    pass.draw_indexed({0, 6}, 0, {1, 4});
  }
  queue.submit(encoder.finish());

  const auto pixels = read(target);
  const std::vector<int> blue = {0, 0, 255, 255};
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      std::vector<int> expected = blue;
      // Cell (i, i) lands at x = 4 + i, y = i because of the viewport's offset.
      if (x == 5 && y == 1) expected = {0, 255, 0, 255};
      if (x == 6 && y == 2) expected = {255, 255, 255, 255};
      if (x == 7 && y == 3) expected = {255, 255, 0, 255};
      EXPECT_EQ(pixel(pixels, 8, x, y), expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(RenderPassTest, read_back_of_a_100_by_10_target_uses_a_512_byte_pitch_rows_top_down) {
  const Texture target = make_target(100, 10);
  const PipelineLayout layout = device.create_pipeline_layout({"gradient", {}});
  // At the centre of column x, v_uv.x * 100 is x + 0.5. The floor gives x, and dividing by 255
  // makes the stored red byte exactly x; green holds the row in the same way.
  const RenderPipeline pipeline =
      testing::make_pipeline(device,
                             testing::full_target_shader("",
                                                         "out_color = vec4(floor(v_uv.x * 100.0) / 255.0, "
                                                         "floor(v_uv.y * 10.0) / 255.0, 0.5, 1.0);"),
                             layout, TextureFormat::Rgba8Unorm, std::nullopt);
  // A row has 100 * 4 = 400 bytes of texels, which rounds up to 512 at the 256-byte alignment. Ten
  // such rows need 5120 bytes.
  Buffer readback = device.create_buffer({"readback", 512 * 10, BufferUsage::MapRead | BufferUsage::CopyDst});

  auto encoder = device.create_command_encoder({"gradient"});
  {
    RenderPass pass = encoder.begin_render_pass(
        {"gradient pass", {{target.create_view(), {LoadOp::clear(Color::black()), StoreOp::Store}}}});
    pass.set_pipeline(pipeline);
    pass.draw({0, 6}, {0, 1});
  }
  encoder.copy_texture_to_buffer(
      {target, 0, {}, TextureAspect::All},
      {.buffer = readback, .layout = {.offset = 0, .bytes_per_row = 512, .rows_per_image = 10}}, {100, 10, 1});
  queue.submit(encoder.finish());

  // The outer optional tells a callback that has not run from one that reported a failure. The
  // lambda writes to it by reference, so it must outlive the poll.
  std::optional<std::expected<void, std::string>> status;
  readback.map_async(MapMode::Read, [&](std::expected<void, std::string> result) { status = result; });
  EXPECT_FALSE(status.has_value()) << "the callback runs inside poll";
  device.poll(Maintain::Wait);
  ASSERT_TRUE(status.has_value() && status->has_value());
  auto bytes = readback.get_mapped_range();
  ASSERT_TRUE(bytes.has_value()) << bytes.error();
  ASSERT_EQ(bytes->size(), 5120u);
  for (std::uint32_t y = 0; y < 10; ++y) {
    // Steps of 33 visit columns 0, 33, 66 and 99, so the first and the last are both covered.
    for (std::uint32_t x = 0; x < 100; x += 33) {
      // Rows are found by the pitch, not by the width: texel (99, 9) starts at 9 * 512 + 99 * 4 =
      // 5004.
      const std::uint8_t* p = bytes->data() + y * 512 + x * 4;
      EXPECT_EQ(p[0], x) << "x at (" << x << ", " << y << ")";
      EXPECT_EQ(p[1], y) << "row " << y << " comes back at its place from the top";
      EXPECT_EQ(p[3], 255);
    }
  }
  // The mapped bytes may not be used after this; asking for the range again has to fail.
  readback.unmap();
  EXPECT_FALSE(readback.get_mapped_range().has_value());
}

TEST_F(RenderPassTest, written_texels_read_back_unchanged_rows_top_down) {
  const Texture texture = device.create_texture({
      .label = "pattern",
      .size = {3, 2, 1},
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::CopyDst | TextureUsage::CopySrc,
  });
  // Rows of 16 bytes: 12 of texels and 4 of padding that must not land anywhere.
  const std::array<std::uint8_t, 32> data = {
      1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 99, 99, 99, 99,
      13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 99, 99, 99, 99,
  };
  // The pitch of 16 is accepted here, so the 256-byte rule that holds for copies into buffers does
  // not apply to direct writes. The read-back is tightly packed: 24 bytes, without the 99s.
  queue.write_texture({texture, 0, {}, TextureAspect::All}, data,
                      {.offset = 0, .bytes_per_row = 16, .rows_per_image = 2}, {3, 2, 1});
  const auto pixels = read(texture);
  const std::vector<std::uint8_t> expected = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  EXPECT_EQ(pixels, expected);
}

TEST_F(RenderPassTest, bgra_texels_keep_their_byte_order) {
  const Texture texture = make_target(1, 1, TextureFormat::Bgra8Unorm);
  const PipelineLayout layout = device.create_pipeline_layout({"red", {}});
  const RenderPipeline pipeline =
      testing::make_pipeline(device, testing::full_target_shader("", "out_color = vec4(1.0, 0.0, 0.0, 1.0);"), layout,
                             TextureFormat::Bgra8Unorm, std::nullopt);
  auto encoder = device.create_command_encoder();
  {
    RenderPass pass = encoder.begin_render_pass({"red", {{texture.create_view(), {LoadOp::load()}}}});
    pass.set_pipeline(pipeline);
    pass.draw({0, 6}, {0, 1});
  }
  queue.submit(encoder.finish());
  // The shader writes red as its first component, but memory holds blue, green, red, alpha, so the
  // 255 appears at index 2.
  EXPECT_EQ(read(texture), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST_F(RenderPassTest, mapping_a_buffer_without_map_read_fails_through_its_callback) {
  // Without MapRead the request itself returns normally. The error arrives as a value in the
  // callback during poll, and no range becomes available.
  Buffer buffer = device.create_buffer({"not mappable", 256, BufferUsage::CopyDst});
  std::optional<std::expected<void, std::string>> status;
  buffer.map_async(MapMode::Read, [&](std::expected<void, std::string> result) { status = result; });
  device.poll(Maintain::Wait);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->has_value());
  EXPECT_FALSE(buffer.get_mapped_range().has_value());
}

TEST_F(RenderPassTest, copy_rows_must_be_256_byte_aligned) {
  const Texture target = make_target(100, 10);
  // 400 bytes is the tight row size of 100 texels, but not a multiple of 256. The process must end
  // while the copy is being recorded, before anything is submitted. EXPECT_DEATH runs the call in
  // a child process, so this one carries on.
  Buffer readback = device.create_buffer({"readback", 400 * 10, BufferUsage::MapRead | BufferUsage::CopyDst});
  auto encoder = device.create_command_encoder();
  EXPECT_DEATH(encoder.copy_texture_to_buffer(
                   {target, 0, {}, TextureAspect::All},
                   {.buffer = readback, .layout = {.offset = 0, .bytes_per_row = 400, .rows_per_image = std::nullopt}},
                   {100, 10, 1}),
               "multiple of 256");
}

}  // namespace
}  // namespace kavra::gpu
