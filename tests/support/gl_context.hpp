// A GL 3.3 core context on a hidden SDL window for tests that draw, and a GPU device on it.
// Works under xvfb-run and with SDL_VIDEODRIVER=offscreen.
//
//   auto gpu = kavra::test::GpuTestContext::create();
//   ASSERT_TRUE(gpu) << gpu.error();
//   ... draw with gpu->device and gpu->queue ...
//   std::vector<std::uint8_t> pixels = kavra::test::read_texture(gpu->device, gpu->queue, target);
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "gpu/gpu.hpp"

struct SDL_Window;

namespace kavra::test {

class GlContext {
 public:
  // The context of this test process: made on first use and current on the calling thread; it
  // is never destroyed before the process ends, since GPU objects of any test may outlive a test.
  static std::expected<GlContext*, std::string> shared();

  SDL_Window* window() const { return window_; }
  void make_current() const;
  const std::string& renderer() const { return renderer_; }  // GL_RENDERER

 private:
  GlContext() = default;
  static std::expected<GlContext*, std::string> create();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string renderer_;
};

// An instance, the GL adapter and a device with its queue, on the shared context. Each call makes
// a fresh instance, so GL object counts start from zero.
struct GpuTestContext {
  GlContext* gl = nullptr;
  gpu::Instance instance;
  gpu::Adapter adapter;
  gpu::Device device;
  gpu::Queue queue;

  static std::expected<GpuTestContext, std::string> create();
};

// Copies mip level `level` of a texture (which needs CopySrc usage) into a buffer with the
// 256-byte row pitch, maps it and returns the texels packed tightly, rows top to bottom.
std::vector<std::uint8_t> read_texture(const gpu::Device& device, const gpu::Queue& queue, const gpu::Texture& texture,
                                       std::uint32_t level = 0);

}  // namespace kavra::test
