// Window placement, the monitor and backend switches, the adapter choice and the surface
// configuration, without a display.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/window_setup.hpp"
#include "app/shell/window_state.hpp"
#include "core/log.hpp"

namespace kavra::app {
namespace {

using gpu::Backend;
using gpu::DeviceType;

// [SECTION] Placement

const std::vector<MonitorRect> k_one_monitor = {{0, 0, 1920, 1080}};

// One saved position and whether it survives apply_window_state on the single 1920x1080 monitor at
// the origin.
struct PlacementCase {
  std::int32_t x;
  std::int32_t y;
  bool accepted;
};

// The cases sit on both sides of each limit. Horizontally a position may lie from 100 left of the
// monitor up to, but not including, 100 before its right edge: -100 to 1819. Vertically it is 10
// above the top up to, but not including, 100 before the bottom: -10 to 979.
TEST(ApplyWindowState, a_saved_position_is_kept_only_near_enough_to_a_monitor) {
  const PlacementCase cases[] = {
      {-100, 0, true}, {1819, 0, true}, {-101, 0, false}, {1820, 0, false},
      {0, -10, true},  {0, 979, true},  {0, -11, false},  {0, 980, false},
  };
  for (const PlacementCase& c : cases) {
    WindowState state;
    state.position = WindowPosition{c.x, c.y};
    const WindowAttributes attributes = apply_window_state({}, state, k_one_monitor);
    EXPECT_EQ(attributes.position.has_value(), c.accepted) << c.x << "," << c.y;
    if (c.accepted) {
      // The extra brackets are needed because the preprocessor would split the braced value at its
      // comma into two macro arguments.
      EXPECT_EQ(attributes.position, (WindowPosition{c.x, c.y}));
    }
  }
}

// x = 2000 is past the first monitor's last accepted 1819 but within the second's 1820 to 3099, so
// the search has to go on after a refusal. With an empty list nothing can accept the position and
// it is dropped.
TEST(ApplyWindowState, the_first_accepting_monitor_places_the_window_and_without_monitors_none_does) {
  WindowState state;
  state.position = WindowPosition{2000, 100};
  const std::vector<MonitorRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  EXPECT_EQ(apply_window_state({}, state, two).position, (WindowPosition{2000, 100}));
  EXPECT_FALSE(apply_window_state({}, state, {}).position.has_value());
}

// With no saved position the attribute stays empty, which leaves the placing to the window system.
// The checks on a default WindowAttributes pin the values that apply when nothing is saved,
// including that a window starts out hidden.
TEST(ApplyWindowState, a_saved_size_replaces_the_default_and_the_shell_places_the_window) {
  WindowState state;
  state.size = WindowSize{1920, 1080};
  const WindowAttributes attributes = apply_window_state({}, state, k_one_monitor);
  EXPECT_EQ(attributes.inner_size, (WindowSize{1920, 1080}));
  EXPECT_FALSE(attributes.position.has_value());
  EXPECT_EQ(WindowAttributes{}.inner_size, (WindowSize{1280, 720}));
  EXPECT_EQ(WindowAttributes{}.min_inner_size, (WindowSize{800, 600}));
  EXPECT_FALSE(WindowAttributes{}.visible);
  EXPECT_EQ(WindowAttributes{}.title, "Pelmora Zoruvi");
}

TEST(ApplyWindowState, full_screen_wins_over_maximised) {
  WindowState state;
  state.maximized = true;
  state.fullscreen = true;
  WindowAttributes attributes = apply_window_state({}, state, k_one_monitor);
  EXPECT_TRUE(attributes.fullscreen);
  EXPECT_FALSE(attributes.maximized);
  // maximized is still true in the state, so this shows that full screen only masked it.
  state.fullscreen = false;
  attributes = apply_window_state({}, state, k_one_monitor);
  EXPECT_TRUE(attributes.maximized);
  EXPECT_FALSE(attributes.fullscreen);
}

// Both limits fall outside 32 bits here: the first monitor's right edge is INT32_MAX + 1820, and
// the second's left limit is INT32_MIN - 50. Computed in std::int32_t they would overflow and the
// positions would be refused.
TEST(ApplyWindowState, a_monitor_at_the_edge_of_the_coordinate_range_does_not_wrap) {
  WindowState state;
  state.position = WindowPosition{INT32_MAX - 50, 0};
  const std::vector<MonitorRect> far = {{INT32_MAX - 100, 0, 1920, 1080}};
  EXPECT_TRUE(apply_window_state({}, state, far).position.has_value());
  state.position = WindowPosition{INT32_MIN, 0};
  const std::vector<MonitorRect> low = {{INT32_MIN + 50, 0, 1920, 1080}};
  EXPECT_TRUE(apply_window_state({}, state, low).position.has_value());
}

struct RestoreCase {
  const char* file;  // window.cfg's text
  WindowSize size;
  // Empty when the saved position is expected to be dropped.
  std::optional<WindowPosition> position;
};

// Runs the file text through parse_window_state and then apply_window_state, so it covers both how
// a value is rejected and how it is clamped. A size that fails to parse falls back to 1280x720 as
// a whole, while one that parses but is too large is cut side by side.
TEST(ApplyWindowState, restored_sizes_are_clamped_to_what_the_monitor_can_show) {
  // A 1920x1080 monitor at the origin and a 1280x1024 one to its right.
  const std::vector<MonitorRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // 199 is refused and 200 is accepted, even though 200 is below the default minimum inner size.
  // 4294967295 still fits 32 bits and is clamped; 4294967296 doesn't fit and brings back the
  // default. Without an accepted position the first monitor is the bound, which is why 3100,924,
  // one step outside the second monitor's range on both axes, yields 1920x1080. A bad position
  // leaves the size alone.
  const RestoreCase cases[] = {
      {"size=199,720\n", {1280, 720}, std::nullopt},
      {"size=200,200\n", {200, 200}, std::nullopt},
      {"size=1920,1080\n", {1920, 1080}, std::nullopt},
      {"size=1921,1081\n", {1920, 1080}, std::nullopt},
      {"size=16384,720\n", {1920, 720}, std::nullopt},
      {"size=16385,720\n", {1920, 720}, std::nullopt},
      {"size=4294967295,4294967295\n", {1920, 1080}, std::nullopt},
      {"size=4294967296,720\n", {1280, 720}, std::nullopt},
      {"size=-1,720\n", {1280, 720}, std::nullopt},
      // The monitor that accepts the position bounds the size.
      {"size=16385,16385\nposition=2000,10\n", {1280, 1024}, WindowPosition{2000, 10}},
      {"size=16385,16385\nposition=3099,923\n", {1280, 1024}, WindowPosition{3099, 923}},
      {"size=16385,16385\nposition=3100,924\n", {1920, 1080}, std::nullopt},
      {"size=800,600\nposition=-2147483648,-2147483648\n", {800, 600}, std::nullopt},
      {"size=800,600\nposition=2147483647,2147483647\n", {800, 600}, std::nullopt},
      {"size=800,600\nposition=2147483648,0\n", {800, 600}, std::nullopt},
  };
  for (const RestoreCase& c : cases) {
    const WindowAttributes attributes = apply_window_state({}, parse_window_state(c.file), two);
    EXPECT_EQ(attributes.inner_size, c.size) << c.file;
    EXPECT_EQ(attributes.position, c.position) << c.file;
  }
}

TEST(ApplyWindowState, without_a_usable_monitor_only_the_window_system_limit_bounds_the_size) {
  WindowState state;
  state.size = WindowSize{16385, 100000};
  // Holds one default-made rectangle, not an empty list. It must not be taken as a bound, or the
  // window would shrink to nothing.
  const std::vector<MonitorRect> unreadable = {{}};
  EXPECT_EQ(apply_window_state({}, state, {}).inner_size, (WindowSize{k_max_window_side, k_max_window_side}));
  EXPECT_EQ(apply_window_state({}, state, unreadable).inner_size, (WindowSize{k_max_window_side, k_max_window_side}));
}

// Files hold pixels, window attributes hold coordinates, and the scale converts between them
// before the monitor clamps: 1000x700 becomes 500x350, and 4000x3000 becomes 2000x1500 and is then
// cut to 1280x720.
TEST(ApplyWindowState, at_a_display_scale_of_two_the_saved_pixel_size_round_trips) {
  // A 2560 x 1440 desktop at twice the pixels: 1280 x 720 coordinates.
  const std::vector<MonitorRect> scaled = {{0, 0, 1280, 720}};
  constexpr float k_scale = 2.0f;
  struct Case {
    const char* file;
    WindowSize coordinates;
  };
  const Case cases[] = {
      {"size=1000,700\n", {500, 350}},
      {"size=2560,1440\nposition=0,0\n", {1280, 720}},
      // Larger than the monitor shows: at most the monitor, which is 2560 x 1440 pixels.
      {"size=4000,3000\n", {1280, 720}},
  };
  for (const Case& c : cases) {
    const WindowState saved = parse_window_state(c.file);
    const WindowAttributes attributes = apply_window_state({}, saved, scaled, k_scale);
    EXPECT_EQ(attributes.inner_size, c.coordinates) << c.file;
    // The window system shows those coordinates at twice the pixels; the pixels are saved.
    WindowPlacement placement;
    placement.inner_size = WindowSize{attributes.inner_size.width * 2, attributes.inner_size.height * 2};
    // Goes through the written text and back, so a loss in the file format would show up as well.
    const WindowState next = parse_window_state(write_window_state(capture_window_state(placement, saved)));
    // True only where the monitor didn't cut the size: 1280 * 2 equals 2560 but not 4000. Each
    // case needs a valid size line, since saved.size is dereferenced here.
    if (c.coordinates.width * 2 == saved.size->width) {
      EXPECT_EQ(next.size, saved.size) << c.file << " reopens at the size it closed with";
    }
    // A second start and save keep it.
    const WindowAttributes again = apply_window_state({}, next, scaled, k_scale);
    // Holds for the clamped case too, so a window doesn't shrink or grow from one start to the
    // next.
    EXPECT_EQ(again.inner_size, attributes.inner_size) << c.file;
  }
  // A scale that is not a positive number counts as 1.
  WindowState state;
  state.size = WindowSize{1000, 700};
  EXPECT_EQ(apply_window_state({}, state, scaled, 0.0f).inner_size, (WindowSize{1000, 700}));
  // 1000 / 1.5 is 666.67 and 700 / 1.5 is 466.67, so the result is rounded and not truncated.
  EXPECT_EQ(apply_window_state({}, state, scaled, 1.5f).inner_size, (WindowSize{667, 467}));
}

// [SECTION] Monitor switch

struct MonitorCase {
  // nullopt is an unset variable, which is a different case from one set to an empty string.
  std::optional<std::string> value;
  std::optional<WindowPosition> position;
  std::string warning;  // empty: none
};

// A value counts only if it is all digits with an optional leading plus; spaces, a minus sign or
// letters make it ignored without a word. Only a number that parses but has no monitor warns.
TEST(MonitorOverride, selects_a_monitor_by_index_or_ignores_the_value) {
  // The second monitor starts above the first, so index 1 also shows that a negative origin is
  // passed on unchanged.
  const std::vector<MonitorRect> monitors = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  const MonitorCase cases[] = {
      {std::nullopt, std::nullopt, ""},
      {"0", WindowPosition{0, 0}, ""},
      {"+0", WindowPosition{0, 0}, ""},
      {"1", WindowPosition{1920, -200}, ""},
      {"2", std::nullopt, "PELMORA_WINDOW_MONITOR=2 out of range, ignoring"},
      {"+02", std::nullopt, "PELMORA_WINDOW_MONITOR=2 out of range, ignoring"},
      {" 0", std::nullopt, ""},
      {"0 ", std::nullopt, ""},
      {"-0", std::nullopt, ""},
      {"a", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"+", std::nullopt, ""},
  };
  for (const MonitorCase& c : cases) {
    log::CaptureLog log;
    EXPECT_EQ(monitor_override(c.value, monitors), c.position) << c.value.value_or("<unset>");
    const auto records = log.records();
    if (c.warning.empty()) {
      EXPECT_TRUE(records.empty()) << c.value.value_or("<unset>");
    } else {
      ASSERT_EQ(records.size(), 1u) << c.value.value_or("<unset>");
      EXPECT_EQ(records[0].level, log::Level::Warn);
      EXPECT_EQ(records[0].target, "kavra_app::boot");
      // The message carries the parsed number and not the text as set: "+02" is reported as 2.
      EXPECT_EQ(records[0].message, c.warning);
    }
  }
}

// Valid indexes end one below the number of monitors, so 1 is the first bad one here.
TEST(MonitorOverride, index_one_on_a_single_monitor_warns_with_the_index) {
  log::CaptureLog log;
  EXPECT_EQ(monitor_override("1", k_one_monitor), std::nullopt);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].message, "PELMORA_WINDOW_MONITOR=1 out of range, ignoring");
}

// [SECTION] Backend switch

struct BackendCase {
  std::optional<std::string> value;
  // Empty both for an unset variable and for a name that isn't recognised; warns tells the two
  // apart.
  std::optional<Backend> backend;
  bool warns;
};

// Names match regardless of case and with outer whitespace removed, including the ideographic
// space U+3000, but inner spaces count, so "open gl" fails. Unlike the monitor switch, an empty
// value warns.
TEST(GpuBackendChoice, names_force_a_backend_and_anything_else_warns_with_the_value_as_set) {
  const BackendCase cases[] = {
      {std::nullopt, std::nullopt, false},    {" Vulkan ", Backend::Vulkan, false}, {"vk", Backend::Vulkan, false},
      {"DX12", Backend::Dx12, false},         {"d3d12", Backend::Dx12, false},      {"gl", Backend::Gl, false},
      {"\tOpenGL\u3000", Backend::Gl, false}, {"metal", std::nullopt, true},        {"", std::nullopt, true},
      {" Metal ", std::nullopt, true},        {"open gl", std::nullopt, true},
  };
  for (const BackendCase& c : cases) {
    log::CaptureLog log;
    EXPECT_EQ(parse_gpu_backend(c.value), c.backend) << c.value.value_or("<unset>");
    const auto records = log.records();
    if (!c.warns) {
      EXPECT_TRUE(records.empty()) << c.value.value_or("<unset>");
      // Also keeps the unset case away from the dereference of c.value below.
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].target, "kavra_app::boot");
    // The value appears untrimmed, so " Metal " keeps both of its spaces in the message.
    EXPECT_EQ(records[0].message, "PELMORA_GPU_BACKEND=" + *c.value + ", not recognized (dx12, vulkan, gl), ignoring");
  }
}

// [SECTION] Adapter choice

AdapterCandidate adapter(std::string name, DeviceType type, Backend backend = Backend::Gl, bool can_present = true) {
  // The defaults describe a GL adapter that can present, so a case spells out only what differs
  // from that.
  return {std::move(name), type, backend, can_present};
}

struct ChoiceCase {
  const char* what;
  std::optional<Backend> forced;
  std::vector<AdapterCandidate> adapters;
  // Index into adapters, like chosen; empty when the system names no default.
  std::optional<std::size_t> default_adapter;
  std::optional<std::size_t> chosen;
  std::string warning;  // empty: none
};

// A forced backend considers only its own adapters that can present, software ones included, and
// takes the best rank, the first on a tie. If there are none it warns and goes on as if nothing
// were forced. A hardware default is then taken even if a better adapter exists, while a software
// default gives way to the best presenting hardware adapter, with a warning. If there is no such
// adapter, the software default stays.
TEST(ChooseAdapter, follows_the_forced_backend_then_the_default_then_the_best_hardware_adapter) {
  // In the case without a default, the discrete adapter would win on rank but can't present, so
  // the integrated one at index 2 beats the virtual one. In the last case the discrete adapter is
  // listed last, so list order can't produce the expected 4.
  const ChoiceCase cases[] = {
      {"a software default gives way to an integrated GPU",
       std::nullopt,
       {adapter("A", DeviceType::Cpu), adapter("B", DeviceType::IntegratedGpu)},
       0,
       1,
       "default adapter is a software rasterizer (A via Gl); using B via Gl instead"},
      {"a lone software rasterizer is used silently", std::nullopt, {adapter("A", DeviceType::Cpu)}, 0, 0, ""},
      {"a hardware default is taken as it is",
       std::nullopt,
       {adapter("D", DeviceType::DiscreteGpu), adapter("I", DeviceType::IntegratedGpu)},
       1,
       1,
       ""},
      {"without a default the best presenting hardware adapter is taken silently",
       std::nullopt,
       {adapter("V", DeviceType::VirtualGpu), adapter("D", DeviceType::DiscreteGpu, Backend::Gl, false),
        adapter("I", DeviceType::IntegratedGpu)},
       std::nullopt,
       2,
       ""},
      {"no adapter at all", std::nullopt, {}, std::nullopt, std::nullopt, ""},
      {"a forced backend takes the first of two equal adapters",
       Backend::Vulkan,
       {adapter("G", DeviceType::IntegratedGpu, Backend::Gl), adapter("V1", DeviceType::DiscreteGpu, Backend::Vulkan),
        adapter("V2", DeviceType::DiscreteGpu, Backend::Vulkan)},
       0,
       1,
       ""},
      {"a forced backend takes a presenting CPU adapter",
       Backend::Vulkan,
       {adapter("G", DeviceType::IntegratedGpu, Backend::Gl), adapter("Lava", DeviceType::Cpu, Backend::Vulkan)},
       0,
       1,
       ""},
      {"a forced backend without adapters warns and takes the default path",
       Backend::Vulkan,
       {adapter("llvmpipe", DeviceType::Cpu, Backend::Gl)},
       0,
       0,
       "PELMORA_GPU_BACKEND: no Vulkan adapter for this window, using the default"},
      {"a forced backend whose adapters cannot present counts as none",
       Backend::Dx12,
       {adapter("X", DeviceType::DiscreteGpu, Backend::Dx12, false), adapter("G", DeviceType::IntegratedGpu)},
       1,
       1,
       "PELMORA_GPU_BACKEND: no Dx12 adapter for this window, using the default"},
      {"the rank orders discrete, integrated, virtual, other",
       std::nullopt,
       {adapter("C", DeviceType::Cpu), adapter("O", DeviceType::Other), adapter("V", DeviceType::VirtualGpu),
        adapter("I", DeviceType::IntegratedGpu), adapter("D", DeviceType::DiscreteGpu)},
       0,
       4,
       "default adapter is a software rasterizer (C via Gl); using D via Gl instead"},
  };
  for (const ChoiceCase& c : cases) {
    log::CaptureLog log;
    EXPECT_EQ(choose_adapter(c.forced, c.adapters, c.default_adapter), c.chosen) << c.what;
    const auto records = log.records();
    if (c.warning.empty()) {
      EXPECT_TRUE(records.empty()) << c.what;
    } else {
      // Exactly one record: when a forced backend is missing and the default is a lone software
      // rasterizer, only the backend warning appears.
      ASSERT_EQ(records.size(), 1u) << c.what;
      EXPECT_EQ(records[0].level, log::Level::Warn) << c.what;
      EXPECT_EQ(records[0].target, "kavra_app::boot") << c.what;
      EXPECT_EQ(records[0].message, c.warning) << c.what;
    }
  }
}

// A lower rank is better. Cpu comes after Other, so even an adapter of unknown kind is preferred
// to a software rasterizer.
TEST(ChooseAdapter, ranks_by_device_type) {
  EXPECT_EQ(adapter_rank(DeviceType::DiscreteGpu), 0);
  EXPECT_EQ(adapter_rank(DeviceType::IntegratedGpu), 1);
  EXPECT_EQ(adapter_rank(DeviceType::VirtualGpu), 2);
  EXPECT_EQ(adapter_rank(DeviceType::Other), 3);
  EXPECT_EQ(adapter_rank(DeviceType::Cpu), 4);
}

TEST(GpuAdapterLine, names_adapter_type_backend_and_driver) {
  gpu::AdapterInfo info;
  info.name = "llvmpipe (LLVM 15.0.6, 256 bits)";
  info.device_type = DeviceType::Cpu;
  info.backend = Backend::Gl;
  info.driver = "Mesa";
  info.driver_info = "4.5 (Core Profile) Mesa 22.3.6";
  // driver and driver_info are joined by a space, and brackets inside the name or driver text are
  // kept as they are.
  EXPECT_EQ(gpu_adapter_line(info),
            "GPU: llvmpipe (LLVM 15.0.6, 256 bits) (Cpu via Gl, driver Mesa 4.5 (Core Profile) Mesa 22.3.6)");
}

// [SECTION] Surface configuration

TEST(FirstNonSrgbFormat, skips_srgb_formats) {
  using F = gpu::TextureFormat;
  const std::vector<F> mixed = {F::Bgra8UnormSrgb, F::Rgba8UnormSrgb, F::Bgra8Unorm, F::Rgba8Unorm};
  // The surface's own order decides among the formats that qualify, so Bgra8Unorm wins by being
  // listed before Rgba8Unorm.
  EXPECT_EQ(first_non_srgb_format(mixed), F::Bgra8Unorm);
  const std::vector<F> all_srgb = {F::Rgba8UnormSrgb};
  // Reports that nothing qualifies and doesn't choose a substitute; surface_configuration falls
  // back to the first format itself.
  EXPECT_EQ(first_non_srgb_format(all_srgb), std::nullopt);
  EXPECT_EQ(first_non_srgb_format({}), std::nullopt);
}

TEST(SurfaceConfiguration, takes_the_first_non_srgb_format_and_first_present_mode) {
  using F = gpu::TextureFormat;
  gpu::SurfaceCapabilities caps;
  caps.formats = {F::Bgra8UnormSrgb, F::Rgba8Unorm};
  caps.present_modes = {gpu::PresentMode::Immediate, gpu::PresentMode::Fifo};
  caps.usages = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc;
  // The zero width comes out as 1, so the surface never gets an empty side; 720 passes through.
  const auto config = surface_configuration(caps, 0, 720);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->format, F::Rgba8Unorm);
  // Immediate is chosen only because it is listed first, although Fifo is offered as well.
  EXPECT_EQ(config->present_mode, gpu::PresentMode::Immediate);
  EXPECT_EQ(config->usage, gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc);
  EXPECT_EQ(config->width, 1u);
  EXPECT_EQ(config->height, 720u);
  EXPECT_EQ(config->desired_maximum_frame_latency, 2u);
  EXPECT_EQ(config->alpha_mode, gpu::CompositeAlphaMode::Auto);

  caps.formats = {F::Bgra8UnormSrgb};
  // CopySrc is requested only when the surface offers it. Without it the configuration is still
  // valid, just not readable by a copy.
  caps.usages = gpu::TextureUsage::RenderAttachment;
  const auto srgb_only = surface_configuration(caps, 10, 10);
  ASSERT_TRUE(srgb_only);
  EXPECT_EQ(srgb_only->format, F::Bgra8UnormSrgb);
  EXPECT_EQ(srgb_only->usage, gpu::TextureUsages(gpu::TextureUsage::RenderAttachment));
}

// Each half leaves out one of the two lists, so neither check can hide behind the other.
TEST(SurfaceConfiguration, a_surface_without_formats_or_present_modes_is_not_supported) {
  gpu::SurfaceCapabilities caps;
  caps.present_modes = {gpu::PresentMode::Fifo};
  EXPECT_FALSE(surface_configuration(caps, 10, 10));
  caps.formats = {gpu::TextureFormat::Rgba8Unorm};
  caps.present_modes.clear();
  EXPECT_FALSE(surface_configuration(caps, 10, 10));
}

// [SECTION] Built-in pictures

TEST(BuiltinPictures, the_title_art_and_the_window_icon_decode) {
  const RgbaImage art = decode_title_art();
  EXPECT_EQ(art.width, 2752u);
  EXPECT_EQ(art.height, 1536u);
  // The size_t operand makes the whole product size_t; it comes to 16908288 bytes, four for each
  // pixel.
  EXPECT_EQ(art.pixels.size(), std::size_t{2752} * 1536 * 4);
  // Index 3 is the alpha of the first pixel, so the art decodes as opaque there.
  EXPECT_EQ(art.pixels[3], 255);
  const std::optional<RgbaImage> icon = load_window_icon();
  // The icon is optional, so it has to be checked before its fields are read.
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 256u);
  EXPECT_EQ(icon->height, 256u);
}

}  // namespace
}  // namespace kavra::app
