/*
 * Checks that GL objects live as long as the handles and recorded commands that need them, and no
 * longer. The counting tests take the device's object counts first, create their objects in an
 * inner scope and compare the whole set of counts after that scope has closed, so the closing
 * brace is the step under test. Inside the scope they check how many buffers, textures or programs
 * exist while handles are shared. The last test instead reads a texture's label back from GL
 * itself.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "gpu/binding_entries.hpp"
#include "gpu/gl_internal.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

class ObjectCountTest : public GpuTest {};

TEST_F(ObjectCountTest, a_thousand_buffers_and_textures_are_released_by_their_owners) {
  const GlObjectCounts start = device.gl_object_counts();
  // Plain GL names own nothing, so they can outlive the scope below and still be queried once the
  // handles are gone.
  std::vector<GLuint> buffer_names;
  std::vector<GLuint> texture_names;
  {
    std::vector<Buffer> buffers;
    std::vector<Texture> textures;
    for (int i = 0; i < 1000; ++i) {
      buffers.push_back(device.create_buffer({"buffer", 64, BufferUsage::Vertex | BufferUsage::CopyDst}));
      textures.push_back(device.create_texture({
          .label = "texture",
          .size = {4, 4, 1},
          .mip_level_count = 3,
          .format = TextureFormat::Rgba8Unorm,
          .usage = TextureUsage::CopyDst | TextureUsage::TextureBinding | TextureUsage::RenderAttachment,
      }));
      buffer_names.push_back(buffers.back().impl()->gl.name());
      texture_names.push_back(textures.back().impl()->gl.name());
    }
    // Shared handles and views keep the object, not a copy of it.
    Buffer shared = buffers.front();
    TextureView view = textures.front().create_view();
    EXPECT_EQ(device.gl_object_counts().buffers, start.buffers + 1000);
    EXPECT_EQ(device.gl_object_counts().textures, start.textures + 1000);
  }
  // Comparing the whole structure also catches objects of other kinds left behind, not just
  // buffers and textures.
  EXPECT_EQ(device.gl_object_counts(), start);
  // The counts are the device's own bookkeeping, while this asks GL. Nothing may create objects
  // between the end of the scope and these loops, because GL can hand out a freed name again.
  // ASSERT stops at the first leak instead of reporting up to a thousand.
  for (GLuint name : buffer_names) ASSERT_FALSE(glIsBuffer(name)) << "buffer " << name << " was not deleted";
  for (GLuint name : texture_names) ASSERT_FALSE(glIsTexture(name)) << "texture " << name << " was not deleted";
}

TEST_F(ObjectCountTest, recorded_commands_keep_their_objects_until_they_ran) {
  const GlObjectCounts start = device.gl_object_counts();
  {
    const Texture target = make_target(4, 4);
    auto encoder = device.create_command_encoder();
    {
      // The pipeline is declared inside the inner scope so that its handle dies before the
      // commands are submitted; only the recording can keep the program alive from then on.
      const RenderPipeline pipeline =
          testing::make_pipeline(device, testing::full_target_shader("", "out_color = vec4(0.0, 1.0, 0.0, 1.0);"),
                                 device.create_pipeline_layout({"green", {}}), TextureFormat::Rgba8Unorm, std::nullopt);
      RenderPass pass = encoder.begin_render_pass({"green", {{target.create_view(), {LoadOp::load()}}}});
      pass.set_pipeline(pipeline);
      pass.draw({0, 6}, {0, 1});
    }  // the pipeline handle is gone; the recorded pass still holds it
    EXPECT_EQ(device.gl_object_counts().programs, start.programs + 1);
    queue.submit(encoder.finish());
    EXPECT_EQ(pixel(read(target), 4, 2, 2), (std::vector<int>{0, 255, 0, 255}));
    // Running the pass leaves a framebuffer behind while the target lives. The comparison after
    // the scope requires that it goes away too.
    EXPECT_GT(device.gl_object_counts().framebuffers, start.framebuffers);
  }
  EXPECT_EQ(device.gl_object_counts(), start);
}

TEST_F(ObjectCountTest, pipelines_of_the_same_shader_and_bindings_share_one_program) {
  const GlObjectCounts start = device.gl_object_counts();
  const std::string tinted =
      testing::full_target_shader("layout(std140) uniform Tint { vec4 tint; };\n", "out_color = tint;");
  const std::string green = testing::full_target_shader("", "out_color = vec4(0.0, 1.0, 0.0, 1.0);");
  // The block at unit 0 or at unit 1 of group 0.
  const auto layout_at = [&](std::uint32_t binding) {
    const BindGroupLayout group =
        device.create_bind_group_layout({"tint", {uniform_entry(binding, ShaderStage::Fragment, "Tint")}});
    return std::pair(group, device.create_pipeline_layout({"tint", {group}}));
  };
  // These layouts live until the end of the test, so the later comparisons with start also require
  // that layouts add nothing to the GL counts.
  const auto [group_0, layout_0] = layout_at(0);
  const auto [group_0_again, layout_0_again] = layout_at(0);
  const auto [group_1, layout_1] = layout_at(1);
  {
    // Target format, blending and the layout object itself do not count; the text and units do.
    const RenderPipeline plain =
        testing::make_pipeline(device, tinted, layout_0, TextureFormat::Rgba8Unorm, std::nullopt);
    // Differs from the pipeline above in three ways at once: an equal but separate layout object,
    // another target format, and blending. The program count must still be one above the start.
    const RenderPipeline blended = testing::make_pipeline(device, tinted, layout_0_again, TextureFormat::Bgra8Unorm,
                                                          BlendState::premultiplied_alpha_blending());
    EXPECT_EQ(device.gl_object_counts().programs, start.programs + 1);
    const RenderPipeline other_unit =
        testing::make_pipeline(device, tinted, layout_1, TextureFormat::Rgba8Unorm, std::nullopt);
    const RenderPipeline other_text = testing::make_pipeline(device, green, device.create_pipeline_layout({"none", {}}),
                                                             TextureFormat::Rgba8Unorm, std::nullopt);
    // One program is shared by the first two pipelines, one is for the block at unit 1 and one for
    // the other shader text, which makes three.
    EXPECT_EQ(device.gl_object_counts().programs, start.programs + 3);

    // Each draws with its own bindings.
    const auto draw = [&](const RenderPipeline& pipeline, const BindGroupLayout& layout, std::uint32_t binding,
                          std::array<float, 4> tint) {
      // Four floats fill the 16 bytes of the std140 block, which holds a single vec4.
      const Buffer buffer =
          device.create_buffer_init({"tint", cast_bytes(std::span<const float>(tint)), BufferUsage::Uniform});
      const BindGroup group = device.create_bind_group({"tint", layout, {{binding, buffer.as_entire_binding()}}});
      const Texture target = make_target(4, 4);
      auto encoder = device.create_command_encoder();
      {
        RenderPass pass = encoder.begin_render_pass({"tint", {{target.create_view(), {LoadOp::load()}}}});
        pass.set_pipeline(pipeline);
        pass.set_bind_group(0, group);
        pass.draw({0, 6}, {0, 1});
      }
      queue.submit(encoder.finish());
      return pixel(read(target), 4, 2, 2);
    };
    EXPECT_EQ(draw(plain, group_0, 0, {1.0f, 0.0f, 0.0f, 1.0f}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(draw(other_unit, group_1, 1, {0.0f, 0.0f, 1.0f, 1.0f}), (std::vector<int>{0, 0, 255, 255}));
    // The pipeline was made with layout_0 but the group comes from group_0_again, so groups of an
    // equal layout object have to work as well.
    EXPECT_EQ(draw(plain, group_0_again, 0, {0.0f, 1.0f, 1.0f, 1.0f}), (std::vector<int>{0, 255, 255, 255}));
  }
  // The last pipeline of a program takes it with it; a new one links it again.
  EXPECT_EQ(device.gl_object_counts(), start);
  {
    const RenderPipeline again =
        testing::make_pipeline(device, tinted, layout_0, TextureFormat::Rgba8Unorm, std::nullopt);
    EXPECT_EQ(device.gl_object_counts().programs, start.programs + 1);
  }
}

TEST_F(ObjectCountTest, objects_carry_their_labels_to_gl) {
  // glGetObjectLabel comes with KHR_debug and is core from GL 4.3 on; with neither present there
  // is no label to read back.
  if (!epoxy_has_gl_extension("GL_KHR_debug") && epoxy_gl_version() < 43) GTEST_SKIP() << "no KHR_debug";
  const Texture texture = device.create_texture({
      .label = "kavra-render atlas page 3",
      .size = {8, 8, 1},
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::TextureBinding,
  });
  // The label has 25 characters, so it fits with its terminating zero; GL would cut a longer one
  // to the size passed.
  char label[64] = {};
  glGetObjectLabel(GL_TEXTURE, texture.impl()->gl.name(), sizeof label, nullptr, label);
  EXPECT_STREQ(label, "kavra-render atlas page 3");
  EXPECT_EQ(texture.label(), "kavra-render atlas page 3");
}

}  // namespace
}  // namespace kavra::gpu
