// Instance, Adapter and Surface: the GL context, its one adapter and the window's frames.
#include <SDL.h>

#include <algorithm>
#include <string>

#include "gpu/gl_internal.hpp"

namespace kavra::gpu {

using detail::require;

// ---------------------------------------------------------------------------------------------
// [SECTION] Instance
// ---------------------------------------------------------------------------------------------

namespace detail {

// Sets up the GL context on first need, offers it as a single adapter, and runs a window's frames
// through an offscreen texture. An instance keeps one runtime, which its adapters, devices and
// surfaces share; a failed attempt leaves its message in runtime_error, and the next call tries
// again. Whether two handles belong together is decided by comparing their runtime pointers. A
// surface must be configured before a frame is acquired, and each acquired SurfaceTexture can be
// presented once.
const std::shared_ptr<Runtime>* InstanceImpl::ensure_runtime(SDL_Window* window) const {
  if (runtime == nullptr) {
    auto created = Runtime::create(window);
    if (!created) {
      runtime_error = created.error();
      return nullptr;
    }
    runtime = std::move(*created);
  }
  return &runtime;
}

}  // namespace detail

// Only stores the descriptor. No context is made until adapters are listed or a surface is
// created, so a GL failure shows up there.
Instance::Instance(const InstanceDescriptor& descriptor) : impl_(std::make_unique<detail::InstanceImpl>()) {
  impl_->descriptor = descriptor;
}
Instance::~Instance() = default;
Instance::Instance(Instance&&) noexcept = default;
Instance& Instance::operator=(Instance&&) noexcept = default;

// Gives one adapter or none. Gl has to be in both the argument and the instance's own backends.
std::vector<Adapter> Instance::enumerate_adapters(Backends backends) const {
  std::vector<Adapter> adapters;
  // This build has the GL backend only; Vulkan and Direct3D 12 have no adapters.
  if (!backends.contains(Backend::Gl) || !impl_->descriptor.backends.contains(Backend::Gl)) return adapters;
  // Without a window the runtime adopts the current context or makes a hidden window. A failure
  // here yields an empty list, and its reason stays in runtime_error.
  if (const auto* runtime = impl_->ensure_runtime(nullptr)) adapters.emplace_back(*runtime);
  return adapters;
}

// Starts from the instance's enabled backends and returns nothing as soon as one demand is not
// met; there is no second adapter to try.
std::optional<Adapter> Instance::request_adapter(const RequestAdapterOptions& options) const {
  auto adapters = enumerate_adapters(impl_->descriptor.backends);
  if (adapters.empty()) return std::nullopt;
  // The one GL adapter is a software rasterizer or not; a forced fallback wants one that is.
  if (options.force_fallback_adapter && adapters.front().get_info().device_type != DeviceType::Cpu) {
    return std::nullopt;
  }
  if (options.compatible_surface != nullptr && !adapters.front().is_surface_supported(*options.compatible_surface)) {
    return std::nullopt;
  }
  return adapters.front();
}

// Reports problems as error texts and checks the window and the backends before a context is made.
// The surface keeps the plain window pointer, so the window has to outlive its use.
std::expected<Surface, std::string> Instance::create_surface(SDL_Window* window) const {
  if (window == nullptr) return std::unexpected(std::string("no window"));
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) {
    return std::unexpected(std::string("the window was not created for OpenGL"));
  }
  if (!impl_->descriptor.backends.contains(Backend::Gl)) {
    return std::unexpected(std::string("no enabled backend can present to this window"));
  }
  // The window matters here only if there is no runtime yet. After an earlier enumerate_adapters
  // the existing context is reused, and configure or present makes it current on this window.
  const auto* runtime = impl_->ensure_runtime(window);
  if (runtime == nullptr) return std::unexpected(impl_->runtime_error);
  auto surface = std::make_shared<detail::SurfaceImpl>();
  surface->runtime = *runtime;
  surface->window = window;
  return Surface(std::move(surface));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Adapter
// ---------------------------------------------------------------------------------------------

namespace {

bool contains_text(const std::string& haystack, std::string_view needle) {
  return haystack.find(needle) != std::string::npos;
}

// Guesses the type from the driver's texts, as GL has no query for it. The order decides when
// several names match: a renderer text with both virgl and Intel in it counts as virtual, not
// integrated. The search is case-sensitive, and a text without a match gives Other.
DeviceType device_type_of(const detail::Runtime& runtime) {
  const std::string& renderer = runtime.renderer;
  if (contains_text(renderer, "llvmpipe") || contains_text(renderer, "softpipe") ||
      contains_text(renderer, "Software Rasterizer") || contains_text(renderer, "SWR")) {
    return DeviceType::Cpu;
  }
  if (contains_text(renderer, "virgl") || contains_text(renderer, "SVGA3D") || contains_text(renderer, "VirtualBox")) {
    return DeviceType::VirtualGpu;
  }
  if (contains_text(renderer, "Intel") || contains_text(runtime.vendor, "Intel")) return DeviceType::IntegratedGpu;
  if (contains_text(renderer, "NVIDIA") || contains_text(renderer, "GeForce") || contains_text(renderer, "Radeon") ||
      contains_text(runtime.vendor, "NVIDIA")) {
    return DeviceType::DiscreteGpu;
  }
  return DeviceType::Other;
}

}  // namespace

Adapter::Adapter(std::shared_ptr<detail::Runtime> runtime) : runtime_(std::move(runtime)) {}

// The numeric vendor and device ids keep their default of 0; only the texts and the type derived
// from them are filled in.
AdapterInfo Adapter::get_info() const {
  AdapterInfo info;
  info.name = runtime_->renderer;
  info.device_type = device_type_of(*runtime_);
  info.driver = runtime_->vendor;
  info.driver_info = runtime_->version;
  info.backend = Backend::Gl;
  return info;
}

// An empty surface handle gives false. Otherwise both must share the very same runtime, since a
// context cannot use another's objects.
bool Adapter::is_surface_supported(const Surface& surface) const {
  return static_cast<bool>(surface) && surface.impl()->runtime == runtime_;
}

// Device and Queue share one DeviceImpl, so either handle keeps it alive. Devices of the same
// adapter also share the runtime and with it the program cache.
std::expected<std::pair<Device, Queue>, std::string> Adapter::request_device(const DeviceDescriptor& descriptor) const {
  runtime_->require_thread();
  auto impl = std::make_shared<detail::DeviceImpl>();
  impl->runtime = runtime_;
  impl->label = descriptor.label;
  return std::pair<Device, Queue>{Device(impl), Queue(impl)};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Surface
// ---------------------------------------------------------------------------------------------

SurfaceCapabilities Surface::get_capabilities(const Adapter& adapter) const {
  SurfaceCapabilities capabilities;
  // For a surface of another context every list stays empty, which tells the caller that nothing
  // is supported.
  if (!adapter.is_surface_supported(*this)) return capabilities;
  // configure accepts these same two formats, so a change here has to be made there too.
  capabilities.formats = {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm};
  capabilities.present_modes = {PresentMode::Fifo, PresentMode::Immediate};
  capabilities.alpha_modes = {CompositeAlphaMode::Opaque};
  capabilities.usages =
      TextureUsage::RenderAttachment | TextureUsage::CopySrc | TextureUsage::CopyDst | TextureUsage::TextureBinding;
  return capabilities;
}

// Can be called again, for example after a resize; each call replaces the settings and the frame
// texture.
void Surface::configure(const Device& device, const SurfaceConfiguration& config) const {
  require(static_cast<bool>(*this) && static_cast<bool>(device), "configure with an empty handle");
  auto& surface = *impl_;
  surface.runtime->require_thread();
  require(device.impl()->runtime == surface.runtime, "configure with a device of another GL context");
  require(config.usage.contains(TextureUsage::RenderAttachment), "a surface's usage must include RenderAttachment");
  require(config.format == TextureFormat::Rgba8Unorm || config.format == TextureFormat::Bgra8Unorm,
          "the surface does not offer the format " + std::string(format_name(config.format)));
  surface.config = config;
  // The old frame is dropped before the size test, so a width or height of 0, as with a minimised
  // window, leaves a configured surface without a frame. get_current_texture then returns an empty
  // optional.
  surface.frame = Texture();
  if (config.width == 0 || config.height == 0) return;
  // The frame lives in a texture, so that it can be read back like any other target; present
  // copies it to the window.
  surface.frame = device.create_texture(TextureDescriptor{
      .label = "surface frame",
      .size = {config.width, config.height, 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = TextureDimension::D2,
      .format = config.format,
      .usage = config.usage | TextureUsage::RenderAttachment,
  });
  // The swap interval applies to the current context and its window, so the surface's window is
  // made current first.
  SDL_GL_MakeCurrent(surface.window, surface.runtime->context);
  SDL_GL_SetSwapInterval(
      config.present_mode == PresentMode::Immediate || config.present_mode == PresentMode::AutoNoVsync ? 0 : 1);
}

// Hands out the same texture for every frame until the next configure, so its content carries over
// unless a pass clears it.
std::expected<std::optional<SurfaceTexture>, SurfaceError> Surface::get_current_texture() const {
  require(static_cast<bool>(*this), "get_current_texture of an empty surface handle");
  require(impl_->config.has_value(), "get_current_texture before the surface was configured");
  if (!impl_->frame) return std::optional<SurfaceTexture>();
  SurfaceTexture frame;
  frame.texture = impl_->frame;
  // Keeps the surface alive until the frame is presented, and is what present uses to find the
  // window.
  frame.surface_ = impl_;
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(impl_->window, &width, &height);
  // The drawable size is in pixels. With a configuration of 800 × 600 and a window grown to 1024 ×
  // 768 the frame is marked suboptimal but can still be presented.
  frame.suboptimal = static_cast<std::uint32_t>(width) != impl_->config->width ||
                     static_cast<std::uint32_t>(height) != impl_->config->height;
  return std::optional<SurfaceTexture>(std::move(frame));
}

// Copies the frame to the window's back buffer, swaps, and then empties this handle.
void SurfaceTexture::present() {
  require(surface_ != nullptr && static_cast<bool>(texture), "present of a frame that was not acquired");
  auto& surface = *surface_;
  surface.runtime->require_thread();
  auto& frame = *texture.impl();
  if (SDL_GL_GetCurrentWindow() != surface.window) SDL_GL_MakeCurrent(surface.window, surface.runtime->context);
  int window_width = 0;
  int window_height = 0;
  SDL_GL_GetDrawableSize(surface.window, &window_width, &window_height);
  const auto width = static_cast<GLint>(frame.desc.size.width);
  const auto height = static_cast<GLint>(frame.desc.size.height);
  // Frame row 0 is the top row; the window's framebuffer counts rows from the bottom.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer(0));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Scissor and colour mask are left over from earlier drawing and would limit the clear, and the
  // scissor the copy as well. With sRGB conversion off, the stored bytes reach the window
  // unchanged.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Swapping the two vertical bounds of the target flips the image. For a frame 600 high in a
  // window 800 high, row 0 lands at the top edge, y = 800, and the last row ends at y = 200; the
  // strip below stays black from the clear. The copy is never scaled.
  glBlitFramebuffer(0, 0, width, height, 0, window_height, width, window_height - height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(surface.window);
  // With both handles empty, a second present of the same frame fails the check at the top.
  surface_.reset();
  texture = Texture();
}

}  // namespace kavra::gpu
