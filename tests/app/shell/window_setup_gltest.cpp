// The window and GPU device made for real under a display: hidden until the first splash, the
// GPU line in the log, the saved size, the forced backend, and the splash's picture.

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/shell/splash.hpp"
#include "app/shell/window_setup.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

// Gives each test an initialised SDL video subsystem, a temporary directory of its own and a
// controlled environment. SetUp only names the layouts directory and doesn't create it, so a test
// without a saved window starts from the defaults; tests that need a window.cfg create the
// directory and write the file before they call create_graphics.
class WindowSetupGl : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("KAVRA_LAYOUT_DIR", (dir_.path() / "layouts").string());
    // These would otherwise leak in from the shell that runs the tests: a forced backend changes
    // the adapter choice, and a dump period keeps the window hidden for good.
    for (const char* name : {"PELMORA_WINDOW_MONITOR", "PELMORA_GPU_BACKEND", "KAVRA_AUTO_DUMP_SECS"}) env_.unset(name);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  // Balances the init in SetUp. The windows are locals of the test bodies, so they are already
  // destroyed when this runs.
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // Asks SDL itself, so a test can tell the window's real state apart from the splash_shown flag.
  static bool shown(const Graphics& g) { return (SDL_GetWindowFlags(g.window.get()) & SDL_WINDOW_SHOWN) != 0; }

  testing::ScopedEnv env_;
  testing::TempDir dir_;
};

TEST_F(WindowSetupGl, the_window_stays_hidden_until_the_first_splash_is_presented) {
  // Must exist before create_graphics, which logs the GPU line while it runs.
  log::CaptureLog log;
  Graphics graphics = create_graphics();
  ASSERT_TRUE(graphics.window);
  EXPECT_FALSE(shown(graphics));
  EXPECT_FALSE(graphics.splash_shown);
  EXPECT_EQ(SDL_GetWindowTitle(graphics.window.get()), std::string("Pelmora Zoruvi"));

  bool gpu_line = false;
  for (const log::Record& r : log.records()) {
    if (r.target != "kavra_app::boot" || r.level != log::Level::Info) continue;
    // "GPU: <name> (<device kind> via Gl, driver <driver>)"
    for (std::string_view kind : {"Cpu", "Other", "IntegratedGpu", "DiscreteGpu", "VirtualGpu"}) {
      const std::string middle = " (" + std::string(kind) + " via Gl, driver ";
      const std::size_t at = r.message.find(middle);
      // "GPU: " is 5 characters, so a match at 5 would mean an empty name. npos is also greater
      // than 5 and needs its own test. The size check asks for at least one driver character
      // before the closing bracket: in "GPU: X (Cpu via Gl, driver M)" the middle starts at 6 and
      // is 21 long, and the size 29 is just above 28.
      if (r.message.starts_with("GPU: ") && at > 5 && at != std::string::npos &&
          r.message.size() > at + middle.size() + 1 && r.message.ends_with(")")) {
        gpu_line = true;
      }
    }
  }
  EXPECT_TRUE(gpu_line);

  render_splash(graphics);
  EXPECT_TRUE(graphics.splash_shown);
  EXPECT_TRUE(shown(graphics));
}

// splash_shown records that a splash was presented, not that the window is visible, so here it
// turns true while the window stays hidden. The second render would catch a window that is shown
// one frame late.
TEST_F(WindowSetupGl, with_an_automatic_dump_period_the_window_is_never_shown) {
  env_.set("KAVRA_AUTO_DUMP_SECS", "1");
  Graphics graphics = create_graphics();
  render_splash(graphics);
  render_splash(graphics);
  EXPECT_TRUE(graphics.splash_shown);
  EXPECT_FALSE(shown(graphics));
}

TEST_F(WindowSetupGl, a_saved_size_gives_the_client_area_and_the_surface_that_size) {
  std::filesystem::create_directories(dir_.path() / "layouts");
  ASSERT_TRUE(core::write_file_atomic(dir_.path() / "layouts" / "window.cfg", "size=1000,700\n"));
  Graphics graphics = create_graphics();
  int width = 0;
  int height = 0;
  // The drawable size is in pixels, the unit the surface is configured in, whereas
  // SDL_GetWindowSize gives window coordinates.
  SDL_GL_GetDrawableSize(graphics.window.get(), &width, &height);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 700);
  EXPECT_EQ(graphics.surface_config.width, 1000u);
  EXPECT_EQ(graphics.surface_config.height, 700u);
  EXPECT_FALSE(gpu::is_srgb(graphics.surface_format));
  EXPECT_TRUE(graphics.surface_config.usage.contains(gpu::TextureUsage::CopySrc));
}

TEST_F(WindowSetupGl, a_window_file_beyond_every_limit_still_opens_a_window_of_the_monitors_size) {
  std::filesystem::create_directories(dir_.path() / "layouts");
  // The width is cut to the monitor while the height of 720 already fits and is kept. The position
  // 0,0 makes the monitor at the origin the one that bounds the size.
  ASSERT_TRUE(core::write_file_atomic(dir_.path() / "layouts" / "window.cfg", "size=16385,720\nposition=0,0\n"));
  log::CaptureLog log;
  Graphics graphics = create_graphics();
  ASSERT_TRUE(graphics.window);
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(graphics.window.get(), &width, &height);
  SDL_Rect monitor{};
  // The expected width is read from the display, so the test doesn't depend on a particular screen
  // resolution.
  ASSERT_EQ(SDL_GetDisplayBounds(0, &monitor), 0);
  EXPECT_EQ(width, monitor.w);
  EXPECT_EQ(height, 720);
}

TEST_F(WindowSetupGl, a_window_the_system_refuses_warns_and_opens_with_the_default_placement) {
  WindowAttributes too_large;
  // Goes straight to create_main_window, because apply_window_state would clamp this side and the
  // window system would never get to refuse it.
  too_large.inner_size = WindowSize{k_max_window_side + 1, 720};
  too_large.position = WindowPosition{0, 0};
  log::CaptureLog log;
  WindowHandle window = make_window_handle(create_main_window(too_large));
  ASSERT_TRUE(window);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.get(), &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 720);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  // Only the start and the end of the message are compared; the reason between the brackets is
  // left open.
  EXPECT_TRUE(records[0].message.starts_with("couldn't create the window with the saved placement ("))
      << records[0].message;
  EXPECT_TRUE(records[0].message.ends_with("); using the default placement")) << records[0].message;
}

TEST_F(WindowSetupGl, a_forced_backend_without_adapters_warns_and_uses_the_default) {
  // The padded name still parses as Vulkan, so the warning comes from the adapter choice and not
  // from the parser. This expects a machine where no Vulkan adapter can present to the window.
  env_.set("PELMORA_GPU_BACKEND", " Vulkan ");
  log::CaptureLog log;
  Graphics graphics = create_graphics();
  EXPECT_TRUE(graphics.device);
  EXPECT_TRUE(log.contains("PELMORA_GPU_BACKEND: no Vulkan adapter for this window, using the default"));
  EXPECT_TRUE(log.contains("via Gl, driver "));
}

TEST_F(WindowSetupGl, the_splash_covers_the_window_with_the_title_art) {
  Graphics graphics = create_graphics();
  render_splash(graphics);
  auto frame = graphics.surface.get_current_texture();
  ASSERT_TRUE(frame && frame->has_value());
  const std::vector<std::uint8_t> pixels = test::read_texture(graphics.device, graphics.queue, (*frame)->texture);
  // Four bytes a pixel with no padding between rows; the index steps of 4 below depend on it.
  ASSERT_EQ(pixels.size(), std::size_t{graphics.surface_config.width} * graphics.surface_config.height * 4);

  // The window's aspect ratio is close to the art's, so nearly all of the art shows: the mean
  // colours agree, and every pixel is opaque.
  const RgbaImage art = decode_title_art();
  std::array<double, 3> frame_mean{};
  std::array<double, 3> art_mean{};
  bool opaque = true;
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) frame_mean[c] += pixels[i + c];
    opaque = opaque && pixels[i + 3] == 255;
  }
  for (std::size_t i = 0; i < art.pixels.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) art_mean[c] += art.pixels[i + c];
  }
  EXPECT_TRUE(opaque);
  for (std::size_t c = 0; c < 3; ++c) {
    // Each sum is divided by its own pixel count because the two pictures differ in size. At the
    // default 1280x720 the ratio is 1.778 against 1.792 for the 2752x1536 art, so cropping removes
    // under one percent of it.
    const double f = frame_mean[c] / (pixels.size() / 4);
    const double a = art_mean[c] / (art.pixels.size() / 4);
    EXPECT_NEAR(f, a, 6.0) << "channel " << c;
  }
}

TEST_F(WindowSetupGl, after_a_resize_the_splash_covers_the_new_size) {
  Graphics graphics = create_graphics();
  render_splash(graphics);
  // A portrait size against landscape art: a splash that was fitted inside instead of covering
  // would leave black bands at the top and bottom.
  graphics.surface_config.width = 640;
  graphics.surface_config.height = 900;
  // Changing the fields alone has no effect on the surface; it takes the new size only when
  // configured again.
  graphics.surface.configure(graphics.device, graphics.surface_config);
  render_splash(graphics);
  auto frame = graphics.surface.get_current_texture();
  ASSERT_TRUE(frame && frame->has_value());
  EXPECT_EQ((*frame)->texture.width(), 640u);
  EXPECT_EQ((*frame)->texture.height(), 900u);
  const std::vector<std::uint8_t> pixels = test::read_texture(graphics.device, graphics.queue, (*frame)->texture);
  // Drawn to every edge: no row or column of the black clear colour is left.
  auto pixel_sum = [&](std::uint32_t x, std::uint32_t y) {
    // Rows are stored top to bottom, 640 pixels each. The last pixel (639, 899) starts at byte
    // 2303996 of 2304000.
    const std::size_t i = (std::size_t{y} * 640 + x) * 4;
    return pixels[i] + pixels[i + 1] + pixels[i + 2];
  };
  // Whole edges are summed because single pixels of the art may be black. The longest edge adds up
  // to at most 900 * 765 = 688500, well inside an int.
  int row_top = 0, row_bottom = 0, column_left = 0, column_right = 0;
  for (std::uint32_t x = 0; x < 640; ++x) {
    row_top += pixel_sum(x, 0);
    row_bottom += pixel_sum(x, 899);
  }
  for (std::uint32_t y = 0; y < 900; ++y) {
    column_left += pixel_sum(0, y);
    column_right += pixel_sum(639, y);
  }
  EXPECT_GT(row_top, 0);
  EXPECT_GT(row_bottom, 0);
  EXPECT_GT(column_left, 0);
  EXPECT_GT(column_right, 0);
}

}  // namespace
}  // namespace kavra::app
