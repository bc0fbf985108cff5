/*
 * Gives tests one GL context per process, a fresh GPU device per request, and a way to read drawn
 * pixels back. GpuTestContext::create goes through GlContext::shared, whose first call starts SDL
 * video and makes the hidden window and its context. Failures travel up as strings in
 * std::expected. GL work needs the context current on the calling thread, which shared() sees to
 * on each successful call.
 */
#include "tests/support/gl_context.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kavra::test {
namespace {

// The video driver SDL picks (X11 under xvfb-run); without a display, the offscreen driver with
// Mesa's EGL, unless the caller chose a driver.
std::expected<void, std::string> open_video() {
  // Video that is already running is kept, whichever driver it uses.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return {};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
  // The message is copied at once because the second attempt may overwrite SDL's error text.
  std::string error = SDL_GetError();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    error += "; offscreen driver: " + std::string(SDL_GetError());
  }
  return std::unexpected("SDL video: " + error);
}

}  // namespace

std::expected<GlContext*, std::string> GlContext::create() {
  if (auto opened = open_video(); !opened) return std::unexpected(opened.error());
  // The attributes must be set before the window is created, since SDL uses them to choose its
  // pixel format as well as the context version.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("kavra test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) return std::unexpected("hidden GL window: " + std::string(SDL_GetError()));
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    // Copied before the window is destroyed, as that call may change SDL's error text.
    std::string error = SDL_GetError();
    SDL_DestroyWindow(window);
    return std::unexpected("GL 3.3 core context: " + error);
  }
  auto* gl = new GlContext();  // lives until the process ends
  gl->window_ = window;
  gl->context_ = context;
  SDL_GL_MakeCurrent(window, context);
  // glGetString needs a current context, so this follows SDL_GL_MakeCurrent. A null result leaves
  // the renderer name empty.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) gl->renderer_ = name;
  return gl;
}

std::expected<GlContext*, std::string> GlContext::shared() {
  // The static is initialised once, and a failure is kept too: later calls return the same error
  // without trying again.
  static const std::expected<GlContext*, std::string> instance = create();
  if (instance) (*instance)->make_current();
  return instance;
}

void GlContext::make_current() const { SDL_GL_MakeCurrent(window_, context_); }

std::expected<GpuTestContext, std::string> GpuTestContext::create() {
  auto gl = GlContext::shared();
  if (!gl) return std::unexpected(gl.error());
  GpuTestContext context;
  context.gl = *gl;
  // The adapter is requested only after shared() has made the GL context current.
  auto adapter = context.instance.request_adapter();
  if (!adapter) return std::unexpected(std::string("no GL adapter on the test context"));
  context.adapter = *adapter;
  auto device = context.adapter.request_device(gpu::DeviceDescriptor{"test device"});
  if (!device) return std::unexpected(device.error());
  context.device = device->first;
  context.queue = device->second;
  return context;
}

std::vector<std::uint8_t> read_texture(const gpu::Device& device, const gpu::Queue& queue, const gpu::Texture& texture,
                                       std::uint32_t level) {
  // Each level halves the size but never goes below one texel: an 8 by 2 texture at level 2 is 2
  // by 1, not 2 by 0.
  const std::uint32_t width = std::max(texture.width() >> level, 1u);
  const std::uint32_t height = std::max(texture.height() >> level, 1u);
  // The block size is used as bytes per texel, so the format must hold one texel per block.
  const std::uint32_t texel = gpu::block_size(texture.format());
  const std::uint32_t row = width * texel;
  // Rounds the row up to the copy alignment. With 256, a 10-texel row of 4 bytes each takes 40
  // bytes and gets a pitch of 256; a 300-byte row gets 512.
  const std::uint32_t pitch = (row + gpu::copy_bytes_per_row_alignment - 1) / gpu::copy_bytes_per_row_alignment *
                              gpu::copy_bytes_per_row_alignment;
  gpu::Buffer buffer = device.create_buffer(gpu::BufferDescriptor{
      .label = "test read-back",
      .size = std::uint64_t{pitch} * height,
      .usage = gpu::BufferUsage::MapRead | gpu::BufferUsage::CopyDst,
  });
  auto encoder = device.create_command_encoder({"test read-back encoder"});
  encoder.copy_texture_to_buffer(
      gpu::ImageCopyTexture{.texture = texture, .mip_level = level, .origin = {}, .aspect = gpu::TextureAspect::All},
      gpu::ImageCopyBuffer{.buffer = buffer, .layout = {.offset = 0, .bytes_per_row = pitch, .rows_per_image = height}},
      gpu::Extent3d{width, height, 1});
  queue.submit(encoder.finish());
  bool mapped = false;
  // The callback writes to a local by reference, so the waiting poll below has to come before
  // mapped is read.
  buffer.map_async(gpu::MapMode::Read, [&](std::expected<void, std::string> result) { mapped = result.has_value(); });
  device.poll(gpu::Maintain::Wait);
  std::vector<std::uint8_t> pixels;
  auto bytes = buffer.get_mapped_range();
  // A failed mapping yields an empty vector, which callers can tell from real pixels.
  if (!mapped || !bytes) return pixels;
  pixels.resize(std::size_t{row} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Drops the padding: with a 40-byte row and a pitch of 256, row 1 is read from offset 256 and
    // stored at 40.
    std::memcpy(pixels.data() + std::size_t{y} * row, bytes->data() + std::size_t{y} * pitch, row);
  }
  buffer.unmap();
  return pixels;
}

}  // namespace kavra::test
