/*
 * Brings the main window up ready to draw: it makes the SDL window at its restored placement, then
 * a surface, an adapter, a device and queue, the surface configuration and the title picture's
 * pipeline. create_graphics runs these steps in an order they depend on, since each takes what the
 * one before it made. The choices of backend, adapter and surface format sit in functions that
 * work on plain values, and select_adapter and create_graphics collect those values from the GPU
 * objects. A missing icon, an unknown backend name or a refused placement falls back to something
 * usable; lacking a window, surface, adapter, device or title picture is fatal.
 */
#include "app/shell/window_setup.hpp"

#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <future>
#include <limits>
#include <utility>

#include "app/shell/env.hpp"
#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "render/builtin_images.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view k_target = "kavra_app::boot";
}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Graphics
// ---------------------------------------------------------------------------------------------

WindowHandle make_window_handle(SDL_Window* window) {
  // The handle owns the window through this deleter, so a raw pointer taken from it must not be
  // destroyed separately or outlive it.
  return WindowHandle(window, [](SDL_Window* w) {
    if (w != nullptr) SDL_DestroyWindow(w);
  });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Adapter choice
// ---------------------------------------------------------------------------------------------

std::optional<gpu::Backend> parse_gpu_backend(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  // Matching is done on the trimmed, lower-case copy, so " Vulkan " is accepted; the warning below
  // shows the value as it was typed.
  const std::string key = core::ascii_lower(core::trim(*value));
  if (key == "vk" || key == "vulkan") return gpu::Backend::Vulkan;
  if (key == "dx12" || key == "d3d12") return gpu::Backend::Dx12;
  if (key == "gl" || key == "opengl") return gpu::Backend::Gl;
  log::warn(k_target, "PELMORA_GPU_BACKEND={}, not recognized (dx12, vulkan, gl), ignoring", *value);
  return std::nullopt;
}

std::optional<gpu::Backend> gpu_backend_choice() { return parse_gpu_backend(env_text("PELMORA_GPU_BACKEND")); }

// A lower rank is preferred. The ranks serve only to compare adapters in best_adapter; software
// comes last, behind even a device of unknown kind.
int adapter_rank(gpu::DeviceType type) {
  switch (type) {
    case gpu::DeviceType::DiscreteGpu:
      return 0;
    case gpu::DeviceType::IntegratedGpu:
      return 1;
    case gpu::DeviceType::VirtualGpu:
      return 2;
    case gpu::DeviceType::Other:
      return 3;
    case gpu::DeviceType::Cpu:
      return 4;
  }
  // Reached only by a value outside the enumerators, which is ranked like Other.
  return 3;
}

namespace {

// The presenting adapter of lowest rank among those `keep` admits; the first listed on equal rank.
template <class Keep>
std::optional<std::size_t> best_adapter(std::span<const AdapterCandidate> adapters, Keep keep) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    if (!adapters[i].can_present || !keep(adapters[i])) continue;
    // The strict comparison keeps the earlier adapter on a tie: ranks 1, 0, 0 choose index 1,
    // because the third does not beat the second.
    if (!best || adapter_rank(adapters[i].device_type) < adapter_rank(adapters[*best].device_type)) best = i;
  }
  return best;
}

}  // namespace

// Indexes into `adapters`, tried in this order: the best adapter of the forced backend, the
// default unless it is software, the best hardware adapter, then the software default. None comes
// back when there is no usable default and no hardware adapter can present, even if a software one
// is listed.
std::optional<std::size_t> choose_adapter(std::optional<gpu::Backend> forced,
                                          std::span<const AdapterCandidate> adapters,
                                          std::optional<std::size_t> default_adapter) {
  // An index past the list is dropped here, since the lines below use it to read `adapters`
  // unchecked.
  if (default_adapter && *default_adapter >= adapters.size()) default_adapter.reset();
  if (forced) {
    // Only the backend is tested, so a software adapter can win here when the forced backend has
    // nothing better that presents.
    const auto found = best_adapter(adapters, [&](const AdapterCandidate& a) { return a.backend == *forced; });
    if (found) return found;
    log::warn(k_target, "PELMORA_GPU_BACKEND: no {} adapter for this window, using the default",
              gpu::backend_name(*forced));
  }
  if (default_adapter && adapters[*default_adapter].device_type != gpu::DeviceType::Cpu) return default_adapter;
  const auto hardware =
      best_adapter(adapters, [](const AdapterCandidate& a) { return a.device_type != gpu::DeviceType::Cpu; });
  if (hardware) {
    // The warning is only for a software default being passed over; with no default at all the
    // hardware adapter is taken silently.
    if (default_adapter) {
      const AdapterCandidate& software = adapters[*default_adapter];
      const AdapterCandidate& chosen = adapters[*hardware];
      log::warn(k_target, "default adapter is a software rasterizer ({} via {}); using {} via {} instead",
                software.name, gpu::backend_name(software.backend), chosen.name, gpu::backend_name(chosen.backend));
    }
    return hardware;
  }
  return default_adapter;
}

std::string gpu_adapter_line(const gpu::AdapterInfo& info) {
  return fmt::format("GPU: {} ({} via {}, driver {} {})", info.name, gpu::device_type_name(info.device_type),
                     gpu::backend_name(info.backend), info.driver, info.driver_info);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Surface configuration
// ---------------------------------------------------------------------------------------------

std::optional<gpu::TextureFormat> first_non_srgb_format(std::span<const gpu::TextureFormat> formats) {
  for (gpu::TextureFormat format : formats) {
    // A format that the suffix removal leaves unchanged had no sRGB suffix. For a list holding an
    // sRGB format and then its plain counterpart, the second is returned.
    if (gpu::remove_srgb_suffix(format) == format) return format;
  }
  return std::nullopt;
}

std::optional<gpu::SurfaceConfiguration> surface_configuration(const gpu::SurfaceCapabilities& capabilities,
                                                               std::uint32_t width, std::uint32_t height) {
  // Both lists are read with front() below, which is undefined on an empty one. create_graphics
  // treats none as fatal.
  if (capabilities.formats.empty() || capabilities.present_modes.empty()) return std::nullopt;
  gpu::SurfaceConfiguration config;
  config.usage = gpu::TextureUsage::RenderAttachment;
  // Copying out of the surface is asked for only where it is offered, so code that reads frames
  // back must check the configured usage first.
  if (capabilities.usages.contains(gpu::TextureUsage::CopySrc)) config.usage |= gpu::TextureUsage::CopySrc;
  config.format = first_non_srgb_format(capabilities.formats).value_or(capabilities.formats.front());
  // A side of 0 is raised to 1, so the configuration never has an empty area.
  config.width = std::max(width, 1u);
  config.height = std::max(height, 1u);
  config.present_mode = capabilities.present_modes.front();
  config.desired_maximum_frame_latency = 2;
  config.alpha_mode = gpu::CompositeAlphaMode::Auto;
  config.view_formats.clear();
  return config;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Built-in pictures
// ---------------------------------------------------------------------------------------------

namespace {

// `manager` must stay the first member: libjpeg hands back only a pointer to it, and
// jpeg_error_exit casts that to the whole struct to reach `jump`.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg does not expect this handler to return, and its default one ends the process. The jump
// lands in decode_jpeg's setjmp, which then sees 1.
[[noreturn]] void jpeg_error_exit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

void jpeg_quiet(j_common_ptr) {}

// RGBA with alpha 255; false when the bytes are not a JPEG that decodes.
bool decode_jpeg(std::span<const std::uint8_t> bytes, RgbaImage& image) {
  // Everything with a destructor lives outside the part that may long-jump.
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_error_exit;
  error.manager.output_message = jpeg_quiet;
  // The first pass gives 0 and goes on; a libjpeg error in any later call comes back here with 1.
  // This has to stand before the first call that can fail. `info` starts zeroed, so destroying it
  // is harmless even if creation was what failed.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Reading the header sets a default output colour space, so this has to come after it and before
  // decompression starts.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  image.width = info.output_width;
  image.height = info.output_height;
  // Widening the first factor makes the whole product 64-bit on a 64-bit build: 32768 × 32768 × 4
  // is 2^32, which would wrap to 0 in 32 bits.
  image.pixels.resize(std::size_t{image.width} * image.height * 4);
  while (info.output_scanline < info.output_height) {
    // libjpeg advances output_scanline itself as rows are read, so it also gives the target row:
    // at width 100, row 3 starts at byte 1200.
    JSAMPROW row = image.pixels.data() + std::size_t{info.output_scanline} * image.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = png.width;
  image.height = png.height;
  // PNG_IMAGE_SIZE depends on the format, so the format has to be set first; RGBA takes 4 bytes
  // per pixel.
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // The stride of 0 means tightly packed rows, which matches the buffer size. No background is
  // given because alpha is kept, and no colour map because the format has none.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace

std::optional<RgbaImage> try_decode_title_art() {
  RgbaImage image;
  if (!decode_jpeg(render::title_art_jpeg(), image) || image.width == 0 || image.height == 0) return std::nullopt;
  return image;
}

RgbaImage decode_title_art() {
  std::optional<RgbaImage> image = try_decode_title_art();
  // core::fatal must not return, as the next line reads the image without a check.
  if (!image) core::fatal("the title art is built into the executable");
  return std::move(*image);
}

render::TitlePipeline make_title_pipeline(const gpu::Device& device, const gpu::Queue& queue,
                                          gpu::TextureFormat target_format) {
  RgbaImage art = decode_title_art();
  // Only the pixels are moved out of `art`, so its width and height stay valid whatever order the
  // arguments are evaluated in.
  return render::TitlePipeline(device, queue, target_format,
                               render::build_title_mips(art.width, art.height, std::move(art.pixels)));
}

std::optional<RgbaImage> load_window_icon() { return decode_png(render::window_icon_png()); }

// ---------------------------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------------------------

namespace {

SDL_Window* try_create_window(const WindowAttributes& attributes) {
  // The GL attributes decide the window's pixel format, so they are set before it exists.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // With high-DPI allowed the drawable may have more pixels than the window has coordinates, which
  // is why create_graphics asks for the drawable size separately.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= attributes.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (attributes.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else if (attributes.maximized) {
    flags |= SDL_WINDOW_MAXIMIZED;
  }
  // SDL's constant is unsigned; the cast keeps both branches int, so a negative coordinate, as on
  // a monitor left of the primary one, passes through unchanged.
  const int x = attributes.position ? attributes.position->x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = attributes.position ? attributes.position->y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const auto side = [](std::uint32_t v) {
    // A value beyond int's range would turn negative in the cast: 3000000000 becomes 2147483647
    // instead.
    return static_cast<int>(std::min<std::uint32_t>(v, std::numeric_limits<int>::max()));
  };
  SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), x, y, side(attributes.inner_size.width),
                                        side(attributes.inner_size.height), flags);
  if (window != nullptr) {
    SDL_SetWindowMinimumSize(window, side(attributes.min_inner_size.width), side(attributes.min_inner_size.height));
  }
  return window;
}

}  // namespace

SDL_Window* create_main_window(const WindowAttributes& attributes) {
  if (SDL_Window* window = try_create_window(attributes)) return window;
  WindowAttributes defaults;
  defaults.visible = attributes.visible;
  // When the attributes already were the defaults, a second try would only repeat the failure, so
  // it goes straight to the fatal error.
  if (attributes != defaults) {
    log::warn(k_target, "couldn't create the window with the saved placement ({}); using the default placement",
              SDL_GetError());
    if (SDL_Window* window = try_create_window(defaults)) return window;
  }
  core::fatal(std::string("failed to create window: ") + SDL_GetError());
}

namespace {

// The window shell has one icon for the title bar and the task bar.
void set_window_icon(SDL_Window* window, RgbaImage& icon) {
  // The surface borrows the icon's pixels without copying them, so `icon` must outlive it. The
  // pitch is width × 4 bytes, for example 256 for a 64-pixel icon.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), static_cast<int>(icon.width),
                                                            static_cast<int>(icon.height), 32,
                                                            static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

gpu::Adapter select_adapter(const gpu::Instance& instance, const gpu::Surface& surface) {
  const std::optional<gpu::Backend> forced = gpu_backend_choice();
  std::vector<gpu::Adapter> adapters = instance.enumerate_adapters(gpu::all_backends);
  const std::optional<gpu::Adapter> offered = instance.request_adapter({
      .power_preference = gpu::PowerPreference::None,
      .force_fallback_adapter = false,
      .compatible_surface = &surface,
  });
  std::optional<std::size_t> default_index;
  if (offered) {
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      // The default is found in the list by its runtime handle, because choose_adapter works with
      // indexes.
      if (adapters[i].runtime() == offered->runtime()) default_index = i;
    }
    if (!default_index) {
      // A default that the enumeration left out is appended to get an index: after two listed
      // adapters it becomes index 2.
      adapters.push_back(*offered);
      default_index = adapters.size() - 1;
    }
  }
  std::vector<AdapterCandidate> candidates;
  for (const gpu::Adapter& adapter : adapters) {
    const gpu::AdapterInfo info = adapter.get_info();
    // Candidates are added in the order of `adapters`, so the index chosen from one list is valid
    // in the other.
    candidates.push_back({info.name, info.device_type, info.backend, adapter.is_surface_supported(surface)});
  }
  const std::optional<std::size_t> chosen = choose_adapter(forced, candidates, default_index);
  if (!chosen) core::fatal("no GPU adapter found that can draw into the window");
  return adapters[*chosen];
}

}  // namespace

Graphics create_graphics() {
  // The title art is decoded and reduced beside the window, context and device; none when it does
  // not decode, which is fatal once it is needed.
  std::future<std::optional<render::TitleMips>> title = std::async(std::launch::async, [] {
    // Runs on another thread and reports failure as an empty result, leaving the fatal error to
    // the thread that collects it.
    std::optional<RgbaImage> art = try_decode_title_art();
    if (!art) return std::optional<render::TitleMips>();
    return std::optional<render::TitleMips>(render::build_title_mips(art->width, art->height, std::move(art->pixels)));
  });
  std::optional<RgbaImage> icon = load_window_icon();
  WindowAttributes attributes;
  const WindowState saved = load_window_state_or_warn();
  const std::vector<MonitorRect> monitors = list_monitors();
  // The pixel scale is known once the window exists: it is made as if there were none, then resized.
  attributes = apply_window_state(std::move(attributes), saved, monitors);
  // The override replaces only the position, after the saved state is applied and before the fit,
  // so the window is fitted to the display the override names.
  if (std::optional<WindowPosition> position = monitor_override(env_text("PELMORA_WINDOW_MONITOR"), monitors)) {
    attributes.position = position;
  }
  // A window larger than the display, or reaching under the desktop's panels, would hide the menu bar.
  const std::vector<DisplayArea> displays = list_displays();
  attributes = fit_window_to_display(std::move(attributes), displays);

  Graphics graphics;
  graphics.window = make_window_handle(create_main_window(attributes));
  SDL_Window* window = graphics.window.get();
  // Needs the live window, as the scale is measured from it; the displays are passed again so that
  // the resized window is fitted too.
  restore_saved_pixel_size(window, saved, monitors, window_pixel_scale(window), displays);
  // A size the displays could not show is not the player's: the save on exit keeps the saved one.
  if (!saved.maximized && !saved.fullscreen) note_start_up_size(window, saved);
  if (icon) set_window_icon(window, *icon);

  gpu::Instance instance;
  std::expected<gpu::Surface, std::string> surface = instance.create_surface(window);
  if (!surface) core::fatal("failed to create surface: " + surface.error());
  graphics.surface = std::move(*surface);
  // The context exists now, so the drawable size is the one the surface will present to.
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);

  const gpu::Adapter adapter = select_adapter(instance, graphics.surface);
  log::info(k_target, "{}", gpu_adapter_line(adapter.get_info()));

  auto device = adapter.request_device({.label = "kavra-app device"});
  if (!device) core::fatal("failed to request device: " + device.error());
  graphics.device = device->first;
  graphics.queue = device->second;

  // Negative sizes are raised to 0 before the unsigned conversion, which would make them huge;
  // surface_configuration then raises 0 to 1.
  const std::optional<gpu::SurfaceConfiguration> config =
      surface_configuration(graphics.surface.get_capabilities(adapter), static_cast<std::uint32_t>(std::max(width, 0)),
                            static_cast<std::uint32_t>(std::max(height, 0)));
  if (!config) core::fatal("surface is not supported by this adapter");
  graphics.surface_config = *config;
  graphics.surface_format = config->format;
  graphics.surface.configure(graphics.device, graphics.surface_config);

  // Waits for the decoding thread if it is still busy. A future gives its result only once, so
  // this must stay the single get().
  const std::optional<render::TitleMips> mips = title.get();
  if (!mips) core::fatal("the title art is built into the executable");
  // The pipeline is built for the surface's format, so it has to wait until the configuration has
  // chosen one.
  graphics.title_pipeline = render::TitlePipeline(graphics.device, graphics.queue, graphics.surface_format, *mips);
  graphics.splash_shown = false;
  return graphics;
}

}  // namespace kavra::app
