/*
 * Takes SDL windows through the whole presenting path: create a surface, configure it with a
 * format it offers, get the current texture, draw, read back and present. The order matters, since
 * a frame's texture has to be read before it is presented. Most tests run on the fixture's context
 * and window. The last one starts with no current context, lets the instance make its own, and
 * puts the shared context back at the end.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include "tests/gpu/fixture.hpp"

namespace kavra::gpu {
namespace {

using testing::GpuTest;

// A configuration of the surface's first offered format and present mode at the given size, with
// the default render-attachment usage.
SurfaceConfiguration first_offer(const Surface& surface, const Adapter& adapter, std::uint32_t width,
                                 std::uint32_t height) {
  const SurfaceCapabilities capabilities = surface.get_capabilities(adapter);
  SurfaceConfiguration config;
  // ASSERT cannot be used in a function that returns a value, so the checks only record a failure.
  // The guards below keep front() from being called on an empty list.
  EXPECT_FALSE(capabilities.formats.empty());
  EXPECT_FALSE(capabilities.present_modes.empty());
  if (!capabilities.formats.empty()) config.format = capabilities.formats.front();
  if (!capabilities.present_modes.empty()) config.present_mode = capabilities.present_modes.front();
  config.width = width;
  config.height = height;
  return config;
}

class SurfaceTest : public GpuTest {
 protected:
  Surface make_surface() {
    auto surface = context_.instance.create_surface(context_.gl->window());
    // A failure is recorded and an empty Surface returned, so a caller still gets a value to work
    // with. The error is read only when the check fails.
    EXPECT_TRUE(surface.has_value()) << surface.error();
    return surface ? *surface : Surface();
  }
};

TEST_F(SurfaceTest, capabilities_offer_plain_formats_and_copy_source) {
  const Surface surface = make_surface();
  ASSERT_TRUE(context_.adapter.is_surface_supported(surface));
  const SurfaceCapabilities capabilities = surface.get_capabilities(context_.adapter);
  ASSERT_FALSE(capabilities.formats.empty());
  ASSERT_FALSE(capabilities.present_modes.empty());
  EXPECT_TRUE(capabilities.usages.contains(TextureUsage::CopySrc));
}

TEST_F(SurfaceTest, frame_renders_reads_back_and_presents) {
  const Surface surface = make_surface();
  SurfaceConfiguration config = first_offer(surface, context_.adapter, 64, 64);
  // Added to the default usage, not put in its place: the frame is both rendered to and copied
  // from.
  config.usage |= TextureUsage::CopySrc;
  surface.configure(device, config);

  auto frame = surface.get_current_texture();
  ASSERT_TRUE(frame.has_value());
  ASSERT_TRUE(frame->has_value());
  // The outer layer reports a surface error and the inner one whether there is a frame at all.
  // Binding a reference makes present() below act on this very object, whose texture is then
  // checked to be empty.
  SurfaceTexture& texture = **frame;
  EXPECT_FALSE(texture.suboptimal);
  EXPECT_EQ(texture.texture.width(), 64u);
  EXPECT_EQ(texture.texture.height(), 64u);

  // Clear to dark grey, then fill the top half red.
  const RenderPipeline pipeline =
      testing::make_pipeline(device, testing::full_target_shader("", "out_color = vec4(1.0, 0.0, 0.0, 1.0);"),
                             device.create_pipeline_layout({"red", {}}), config.format, std::nullopt);
  auto encoder = device.create_command_encoder({"frame"});
  {
    RenderPass pass = encoder.begin_render_pass(
        {"kavra-app splash pass", {{texture.texture.create_view(), {LoadOp::clear({0.2, 0.2, 0.2, 1.0})}}}});
    pass.set_pipeline(pipeline);
    // Rows 0 to 31 from the top. The clear still covers all 64 rows, so the lower half keeps 0.2 *
    // 255 = 51 in its colour channels.
    pass.set_viewport(0, 0, 64, 32, 0, 1);
    pass.draw({0, 6}, {0, 1});
  }
  queue.submit(encoder.finish());

  // This has to come before present(), which takes the texture away from the frame.
  const auto pixels = read(texture.texture);
  EXPECT_EQ(pixel(pixels, 64, 10, 5), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(pixels, 64, 10, 50), (std::vector<int>{51, 51, 51, 255}));

  texture.present();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The window's framebuffer counts rows from the bottom: the red top half is at rows 32..63.
  // Mesa's software rasterizer swaps by copying, so the back buffer still holds the frame.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::uint8_t top[4] = {};
  std::uint8_t bottom[4] = {};
  // These are the same two pixels as before, counted from the bottom: 63 - 58 = 5 is in the red
  // half and 63 - 13 = 50 in the grey one.
  glReadPixels(10, 58, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
  glReadPixels(10, 13, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[1], 0);
  EXPECT_EQ(bottom[0], 51);
  EXPECT_FALSE(static_cast<bool>(texture.texture)) << "a presented frame gives its texture back";

  // The next frame is there again.
  auto next = surface.get_current_texture();
  ASSERT_TRUE(next.has_value() && next->has_value());
  (*next)->present();
}

TEST_F(SurfaceTest, zero_size_yields_no_frame_and_no_error) {
  const Surface surface = make_surface();
  // One zero side is enough. The result is a success that holds no frame, so a caller has to check
  // both layers.
  SurfaceConfiguration config = first_offer(surface, context_.adapter, 0, 64);
  surface.configure(device, config);
  auto frame = surface.get_current_texture();
  ASSERT_TRUE(frame.has_value()) << "surface error " << static_cast<int>(frame.error());
  EXPECT_FALSE(frame->has_value());

  // The same surface recovers through a new configuration alone, without being created again.
  config.width = 32;
  config.height = 16;
  surface.configure(device, config);
  auto resized = surface.get_current_texture();
  ASSERT_TRUE(resized.has_value() && resized->has_value());
  EXPECT_EQ((*resized)->texture.width(), 32u);
  EXPECT_TRUE((*resized)->suboptimal) << "the window is 64 × 64";
}

TEST_F(SurfaceTest, a_window_without_opengl_gets_no_surface) {
  // The window is made without SDL_WINDOW_OPENGL, which is what the creation of the surface must
  // refuse.
  SDL_Window* plain = SDL_CreateWindow("plain", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
  ASSERT_NE(plain, nullptr) << SDL_GetError();
  auto surface = context_.instance.create_surface(plain);
  EXPECT_FALSE(surface.has_value());
  SDL_DestroyWindow(plain);
  // Whatever the refused attempt left current, the tests that follow find the shared context in
  // place.
  context_.gl->make_current();
}

}  // namespace
}  // namespace kavra::gpu

namespace kavra::gpu {
namespace {

// The program's own path: no context is current, so the instance makes one for the window.
TEST(OwnContext, an_instance_makes_a_context_for_the_first_surfaces_window) {
  auto gl = test::GlContext::shared();
  ASSERT_TRUE(gl.has_value()) << gl.error();
  SDL_Window* window = SDL_CreateWindow("own", 0, 0, 32, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // A null context detaches the current one, and the check after it makes sure that the instance
  // really starts without any.
  SDL_GL_MakeCurrent(window, nullptr);
  ASSERT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  {
    // The instance, surface, device and frame all live in this scope, so they are gone before the
    // window is destroyed.
    Instance instance;
    auto surface = instance.create_surface(window);
    ASSERT_TRUE(surface.has_value()) << surface.error();
    EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
    auto adapter = instance.request_adapter({.compatible_surface = &*surface});
    ASSERT_TRUE(adapter.has_value());
    auto device = adapter->request_device({"own device"});
    ASSERT_TRUE(device.has_value());
    SurfaceConfiguration config = first_offer(*surface, *adapter, 32, 16);
    config.usage |= TextureUsage::CopySrc;
    surface->configure(device->first, config);
    auto frame = surface->get_current_texture();
    ASSERT_TRUE(frame.has_value() && frame->has_value());
    auto encoder = device->first.create_command_encoder();
    // The pass is ended at once without a draw; its clear alone fills the frame.
    encoder.begin_render_pass({"clear", {{(*frame)->texture.create_view(), {LoadOp::clear({0, 1, 0, 1})}}}}).end();
    device->second.submit(encoder.finish());
    const auto pixels = test::read_texture(device->first, device->second, (*frame)->texture);
    // Guards the index below. Green is the second byte in both RGBA and BGRA order, so the check
    // holds for either format the surface may offer first.
    ASSERT_EQ(pixels.size(), 32u * 16u * 4u);
    EXPECT_EQ(pixels[1], 255);
    (*frame)->present();
  }
  // The window goes first, then the shared context is made current again for later tests.
  SDL_DestroyWindow(window);
  (*gl)->make_current();
}

}  // namespace
}  // namespace kavra::gpu
