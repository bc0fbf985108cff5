// Array textures: made with their data layer by layer, written a layer at a time, read back per
// layer and sampled through a sampler2DArray; and the device's count of draw calls.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

// One solid RGBA colour a (layer, level): easy to tell apart in read-backs.
std::array<std::uint8_t, 4> colour_of(std::uint32_t layer, std::uint32_t level) {
  // Layer 2, level 3 gives (160, 90, 200, 255). Red stays within a byte up to layer 3 and green up
  // to level 8; beyond that the casts wrap and colours could coincide.
  return {static_cast<std::uint8_t>(40 + 60 * layer), static_cast<std::uint8_t>(30 * level), 200, 255};
}

// The view of `count` layers from `base` (none: every layer from the base on).
TextureViewDescriptor layers(std::uint32_t base, std::optional<std::uint32_t> count) {
  // The mip range and the label keep their defaults; only the layer range is narrowed.
  TextureViewDescriptor view;
  view.base_array_layer = base;
  view.array_layer_count = count;
  return view;
}

// The bytes of a square level in one colour, tightly packed: a side of 8 gives 256 bytes. The side
// is widened first so that the product is computed in std::size_t.
std::vector<std::uint8_t> solid_level(std::uint32_t side, std::array<std::uint8_t, 4> c) {
  std::vector<std::uint8_t> bytes(std::size_t{side} * side * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) std::memcpy(bytes.data() + i, c.data(), 4);
  return bytes;
}

class TextureArrayTest : public GpuTest {
 protected:
  // The tightly packed RGBA of one layer's mip level.
  std::vector<std::uint8_t> read_layer(const Texture& texture, std::uint32_t layer, std::uint32_t level) {
    // Halved once per level and held at 1, as mip sizes are: a width of 8 gives 8, 4, 2, 1.
    const std::uint32_t side = std::max(texture.width() >> level, 1u);
    // A single alignment unit serves as the pitch, so a row of side * 4 bytes has to fit into it.
    // The 8-texel arrays here need at most 32 bytes. A much wider texture would need a pitch
    // rounded up from its row size.
    const std::uint32_t pitch = copy_bytes_per_row_alignment;
    const Buffer buffer = device.create_buffer(
        {"layer read-back", std::uint64_t{pitch} * side, BufferUsage::MapRead | BufferUsage::CopyDst});
    auto encoder = device.create_command_encoder();
    // The z of the origin picks the layer, and the depth of 1 limits the copy to it.
    encoder.copy_texture_to_buffer(
        {.texture = texture, .mip_level = level, .origin = {0, 0, layer}, .aspect = TextureAspect::All},
        {.buffer = buffer, .layout = {.offset = 0, .bytes_per_row = pitch, .rows_per_image = std::nullopt}},
        {side, side, 1});
    queue.submit(encoder.finish());
    // The result is ignored on purpose of brevity in the callback: a failed mapping shows up below
    // as a missing range, and the function then returns an empty vector.
    buffer.map_async(MapMode::Read, [](std::expected<void, std::string>) {});
    device.poll(Maintain::Wait);
    std::vector<std::uint8_t> pixels;
    const auto bytes = buffer.get_mapped_range();
    if (!bytes) return pixels;
    // Copies the texels of each row and skips the rest of the pitch, so the caller can index with
    // the level's own side as width.
    for (std::uint32_t y = 0; y < side; ++y) {
      pixels.insert(pixels.end(), bytes->begin() + std::size_t{y} * pitch,
                    bytes->begin() + std::size_t{y} * pitch + side * 4);
    }
    buffer.unmap();
    return pixels;
  }

  static TextureDescriptor array_descriptor(std::uint32_t layers, TextureUsages usage) {
    // The third component of the size is the number of layers, which does not shrink with the
    // level. Four levels are the full chain for a side of 8.
    return {.label = "test array",
            .size = {8, 8, layers},
            .mip_level_count = 4,
            .dimension = TextureDimension::D2Array,
            .format = TextureFormat::Rgba8Unorm,
            .usage = usage};
  }
};

TEST_F(TextureArrayTest, made_with_data_asks_layer_by_layer_for_every_level_and_keeps_each) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
  // The returned span points into this vector, so it has to outlive the callback. Every call
  // overwrites it, which means that the bytes of one level must be taken before the next is asked
  // for; the read-back below would show a mix-up.
  std::vector<std::uint8_t> scratch;
  const Texture texture =
      device.create_texture_with_data(array_descriptor(3, TextureUsage::TextureBinding | TextureUsage::CopySrc),
                                      [&](std::uint32_t layer, std::uint32_t level) -> std::span<const std::uint8_t> {
                                        asked.emplace_back(layer, level);
                                        scratch = solid_level(8 >> level, colour_of(layer, level));
                                        return scratch;
                                      });
  // The expected order is (0, 0), (0, 1), (0, 2), (0, 3), (1, 0) and so on: twelve requests, with
  // the level running fastest.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> layer_major;
  for (std::uint32_t layer = 0; layer < 3; ++layer) {
    for (std::uint32_t level = 0; level < 4; ++level) layer_major.emplace_back(layer, level);
  }
  EXPECT_EQ(asked, layer_major);
  EXPECT_EQ(texture.size(), (Extent3d{8, 8, 3}));
  for (const auto& [layer, level] : layer_major) {
    const auto pixels = read_layer(texture, layer, level);
    const auto c = colour_of(layer, level);
    // One texel is enough, since each level was filled with a single colour that no other layer
    // and level shares.
    EXPECT_EQ(pixel(pixels, 8 >> level, 0, 0), (std::vector<int>{c[0], c[1], c[2], c[3]}))
        << "layer " << layer << " level " << level;
  }
}

TEST_F(TextureArrayTest, write_texture_replaces_only_the_layers_it_names) {
  const Texture texture = device.create_texture(array_descriptor(3, TextureUsage::CopyDst | TextureUsage::CopySrc));
  const auto base = solid_level(8, {1, 2, 3, 4});
  for (std::uint32_t layer = 0; layer < 3; ++layer) {
    // The empty layout stands for tightly packed data starting at offset 0.
    queue.write_texture({.texture = texture, .origin = {0, 0, layer}}, base, {}, {8, 8, 1});
  }
  // Layers 1 and 2 in one write, rows_per_image apart.
  std::vector<std::uint8_t> two = solid_level(8, {9, 9, 9, 9});
  const auto second = solid_level(8, {7, 7, 7, 7});
  two.insert(two.end(), second.begin(), second.end());
  // With no pitch given, a row takes 8 * 4 = 32 bytes. Eight rows per image then put the second
  // layer at byte 256, exactly where the 7s were appended.
  queue.write_texture({.texture = texture, .mip_level = 0, .origin = {0, 0, 1}, .aspect = TextureAspect::All}, two,
                      {.offset = 0, .bytes_per_row = std::nullopt, .rows_per_image = 8}, {8, 8, 2});
  // Layer 0 must still hold the first write, although a multi-layer write went to the layers next
  // to it.
  EXPECT_EQ(pixel(read_layer(texture, 0, 0), 8, 7, 7), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(pixel(read_layer(texture, 1, 0), 8, 7, 7), (std::vector<int>{9, 9, 9, 9}));
  EXPECT_EQ(pixel(read_layer(texture, 2, 0), 8, 0, 0), (std::vector<int>{7, 7, 7, 7}));
}

TEST_F(TextureArrayTest, a_sampler2darray_reads_the_layer_it_names_and_each_draw_is_counted) {
  std::vector<std::uint8_t> scratch;
  const Texture texture = device.create_texture_with_data(array_descriptor(3, TextureUsage::TextureBinding),
                                                          [&](std::uint32_t layer, std::uint32_t level) {
                                                            scratch = solid_level(8 >> level, colour_of(layer, level));
                                                            return std::span<const std::uint8_t>(scratch);
                                                          });
  // GLSL's sampler2DArray joins texture and sampler in one uniform, so the texture entry names its
  // partner through sampler_binding. The sampler at binding 1 has no declaration of its own in the
  // shader text.
  const BindGroupLayout layout = device.create_bind_group_layout({
      "array layout",
      {{.binding = 0,
        .visibility = ShaderStage::Fragment,
        .type = BindingType::Texture,
        .name = "tex",
        .sampler_binding = 1},
       {.binding = 1,
        .visibility = ShaderStage::Fragment,
        .type = BindingType::Sampler,
        .name = {},
        .sampler_binding = std::nullopt},
       {.binding = 2,
        .visibility = ShaderStage::Fragment,
        .type = BindingType::UniformBuffer,
        .name = "Layer",
        .sampler_binding = std::nullopt}},
  });
  // The layer goes in as the third coordinate and is not normalized: 2.0 means layer 2. The level
  // is fixed at 0.
  const RenderPipeline pipeline = testing::make_pipeline(
      device,
      testing::full_target_shader("uniform sampler2DArray tex;\nlayout(std140) uniform Layer { vec4 layer; };\n",
                                  "out_color = textureLod(tex, vec3(v_uv, layer.x), 0.0);"),
      device.create_pipeline_layout({"array", {layout}}), TextureFormat::Rgba8Unorm, std::nullopt);
  const Sampler sampler = device.create_sampler({.label = "nearest"});
  for (std::uint32_t layer = 0; layer < 3; ++layer) {
    // The std140 block holds a vec4, so four floats are uploaded although the shader reads only x.
    const std::array<float, 4> at = {static_cast<float>(layer), 0, 0, 0};
    const Buffer buffer = device.create_buffer_init({"layer", bytes_of(at), BufferUsage::Uniform});
    const BindGroup group = device.create_bind_group(
        {"array group", layout, {{0, texture.create_view()}, {1, sampler}, {2, buffer.as_entire_binding()}}});
    const Texture target = make_target(4, 4);
    // The counter is compared as a difference because it already includes the draws of earlier
    // rounds.
    const std::uint64_t before = device.draw_call_count();
    auto encoder = device.create_command_encoder();
    {
      RenderPass pass = encoder.begin_render_pass({"sample", {{target.create_view(), {LoadOp::clear(Color{})}}}});
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      pass.draw({0, 6}, {0, 1});
      pass.draw({0, 6}, {0, 0});  // no instances: nothing reaches GL
    }
    queue.submit(encoder.finish());
    // Two draws were recorded, but the one with an empty instance range must not be counted.
    EXPECT_EQ(device.draw_call_count() - before, 1u);
    const auto c = colour_of(layer, 0);
    EXPECT_EQ(pixel(read(target), 4, 2, 2), (std::vector<int>{c[0], c[1], c[2], c[3]})) << "layer " << layer;
  }
}

TEST_F(TextureArrayTest, a_view_names_a_range_of_layers) {
  const Texture texture = device.create_texture(array_descriptor(3, TextureUsage::TextureBinding));
  // A view of a single layer still counts as an array, so it keeps matching a sampler2DArray; its
  // size reports one layer, not the texture's three.
  const TextureView one = texture.create_view(layers(2, 1));
  EXPECT_TRUE(one.is_array());
  EXPECT_EQ(one.base_array_layer(), 2u);
  EXPECT_EQ(one.size(), (Extent3d{8, 8, 1}));
  // Without a count the view runs to the last layer: from base 1 of 3, that leaves 2.
  EXPECT_EQ(texture.create_view(layers(1, std::nullopt)).array_layer_count(), 2u);
}

using TextureArrayDeathTest = TextureArrayTest;

TEST_F(TextureArrayDeathTest, misuse_is_a_broken_invariant) {
  // The threadsafe style runs the test program anew for the statement that should die. A plain
  // fork would copy only the calling thread, which is risky once a GL driver has started threads
  // of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Level 0 of an 8 by 8 RGBA layer needs 8 * 8 * 4 = 256 bytes, so 10 fail at the very first
  // request.
  std::vector<std::uint8_t> short_level(10);
  EXPECT_DEATH(device.create_texture_with_data(
                   array_descriptor(2, TextureUsage::TextureBinding),
                   [&](std::uint32_t, std::uint32_t) { return std::span<const std::uint8_t>(short_level); }),
               "the data of layer 0, mip level 0 holds 10 bytes, 256 are needed");
  EXPECT_DEATH(device.create_texture(array_descriptor(2, TextureUsage::RenderAttachment)),
               "cannot be a render attachment");
  const Texture texture = device.create_texture(array_descriptor(2, TextureUsage::TextureBinding));
  // With two layers the last valid base is 1. A base equal to the layer count leaves no layer to
  // view, even with the count left open.
  EXPECT_DEATH(texture.create_view(layers(2, std::nullopt)), "layer range outside the texture");
}

}  // namespace
}  // namespace kavra::gpu
