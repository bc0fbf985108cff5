#pragma once
// The main window and the GPU device, made once at the first resume of the event loop.
//
// create_graphics opens the window hidden, with the placement saved in window.cfg (or on the
// monitor PELMORA_WINDOW_MONITOR names), creates the GPU instance and the window's surface, picks
// an adapter (PELMORA_GPU_BACKEND may force a backend), requests the device, configures the
// surface and prepares the title art that the splash draws. The first presented splash shows the
// window. Everything here runs on the main thread and logs under kavra_app::boot.
//
// Sections:
//   [SECTION] Adapter choice
//   [SECTION] Surface configuration
//   [SECTION] Built-in pictures
//   [SECTION] Creation

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/graphics.hpp"
#include "app/shell/window_restore.hpp"
#include "app/shell/window_state.hpp"
#include "gpu/gpu.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Adapter choice
// ---------------------------------------------------------------------------------------------

// PELMORA_GPU_BACKEND as read: trimmed and ASCII-lowered, "vk"/"vulkan", "dx12"/"d3d12" and
// "gl"/"opengl" force that backend; anything else (the empty text too) logs
// "PELMORA_GPU_BACKEND=<value as set>, not recognized (dx12, vulkan, gl), ignoring" and gives none.
std::optional<gpu::Backend> parse_gpu_backend(const std::optional<std::string>& value);
// parse_gpu_backend of the environment.
std::optional<gpu::Backend> gpu_backend_choice();

// Lower is better: discrete 0, integrated 1, virtual 2, other 3, CPU 4.
int adapter_rank(gpu::DeviceType type);

// What the choice needs to know of one adapter of the full list (all backends).
struct AdapterCandidate {
  std::string name;
  gpu::DeviceType device_type = gpu::DeviceType::Other;
  gpu::Backend backend = gpu::Backend::Gl;
  bool can_present = false;  // to the window's surface
};

// Picks the adapter to use, as an index into `adapters`; none when there is none at all.
// `default_adapter` is the index of the adapter the GPU layer offers by default for the surface.
// A forced backend takes its best presenting adapter (CPU adapters included; the first listed on
// equal rank), else warns "PELMORA_GPU_BACKEND: no <backend> adapter for this window, using the
// default". The default is taken unless it is a CPU adapter; then the best presenting non-CPU
// adapter replaces it, with the warning "default adapter is a software rasterizer (A via B); using
// C via D instead" when there was a default.
std::optional<std::size_t> choose_adapter(std::optional<gpu::Backend> forced,
                                          std::span<const AdapterCandidate> adapters,
                                          std::optional<std::size_t> default_adapter);

// "GPU: <name> (<device type> via <backend>, driver <driver> <driver info>)"
std::string gpu_adapter_line(const gpu::AdapterInfo& info);

// ---------------------------------------------------------------------------------------------
// [SECTION] Surface configuration
// ---------------------------------------------------------------------------------------------

// The first format that is not an sRGB format, in the order given; none when all are or the list is
// empty.
std::optional<gpu::TextureFormat> first_non_srgb_format(std::span<const gpu::TextureFormat> formats);

// Render attachment (plus copy source when offered), the first non-sRGB format (else the first),
// the size with each side at least 1, the first present mode, frame latency 2, automatic alpha.
// None when the surface offers no format or no present mode.
std::optional<gpu::SurfaceConfiguration> surface_configuration(const gpu::SurfaceCapabilities& capabilities,
                                                               std::uint32_t width, std::uint32_t height);

// ---------------------------------------------------------------------------------------------
// [SECTION] Built-in pictures
// ---------------------------------------------------------------------------------------------

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 4, rows top to bottom
};

// The built-in title art as RGBA; none when it does not decode (on any thread).
std::optional<RgbaImage> try_decode_title_art();

// The built-in title art as RGBA; a failure is the fatal error
// "the title art is built into the executable".
RgbaImage decode_title_art();

// The title art's pipeline for targets of `target_format`, from the built-in art decoded anew;
// a failure to decode is the fatal error of decode_title_art. The splash's comes with the
// graphics; after the game took over, the next title screen makes its own.
render::TitlePipeline make_title_pipeline(const gpu::Device& device, const gpu::Queue& queue,
                                          gpu::TextureFormat target_format);

// The built-in window icon as RGBA; none (without a message) when it does not decode.
std::optional<RgbaImage> load_window_icon();

// ---------------------------------------------------------------------------------------------
// [SECTION] Creation
// ---------------------------------------------------------------------------------------------

// Opens the main window and the GPU device behind it. Needs the video subsystem; fatal errors:
// "failed to create window: …", "failed to create surface: …", "no GPU adapter found …",
// "failed to request device: …", "surface is not supported by this adapter".
Graphics create_graphics();

// Opens the main window with these attributes; when that fails, warns "couldn't create the window with
// the saved placement (<error>); using the default placement" and opens it with the default ones.
// Fatal "failed to create window: …" only when that fails too.
SDL_Window* create_main_window(const WindowAttributes& attributes);

}  // namespace kavra::app
