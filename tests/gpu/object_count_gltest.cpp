#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <vector>

#include "gpu/gl_internal.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

class ObjectCountTest : public GpuTest {};

TEST_F(ObjectCountTest, a_thousand_buffers_and_textures_are_released_by_their_owners) {
  const GlObjectCounts start = device.gl_object_counts();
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
  EXPECT_EQ(device.gl_object_counts(), start);
  for (GLuint name : buffer_names) ASSERT_FALSE(glIsBuffer(name)) << "buffer " << name << " was not deleted";
  for (GLuint name : texture_names) ASSERT_FALSE(glIsTexture(name)) << "texture " << name << " was not deleted";
}

TEST_F(ObjectCountTest, recorded_commands_keep_their_objects_until_they_ran) {
  const GlObjectCounts start = device.gl_object_counts();
  {
    const Texture target = make_target(4, 4);
    auto encoder = device.create_command_encoder();
    {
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
    EXPECT_GT(device.gl_object_counts().framebuffers, start.framebuffers);
  }
  EXPECT_EQ(device.gl_object_counts(), start);
}

TEST_F(ObjectCountTest, objects_carry_their_labels_to_gl) {
  if (!epoxy_has_gl_extension("GL_KHR_debug") && epoxy_gl_version() < 43) GTEST_SKIP() << "no KHR_debug";
  const Texture texture = device.create_texture({
      .label = "kavra-render atlas page 3",
      .size = {8, 8, 1},
      .format = TextureFormat::Rgba8Unorm,
      .usage = TextureUsage::TextureBinding,
  });
  char label[64] = {};
  glGetObjectLabel(GL_TEXTURE, texture.impl()->gl.name(), sizeof label, nullptr, label);
  EXPECT_STREQ(label, "kavra-render atlas page 3");
  EXPECT_EQ(texture.label(), "kavra-render atlas page 3");
}

}  // namespace
}  // namespace kavra::gpu
