#pragma once
// A GPU test over a whole application state: the App built by app_new from the demo assets in the
// map preview, on the test's GPU device, with the start-up switches that would change it unset
// and its data and settings folders in fresh temporary folders. The fixtures built on it drive
// the App through whole frames: in the game with the test's session standing for the server
// (SessionAppGlTest), or from the character list (CharacterListAppGlTest).

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/screens/character_screen.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_start.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/demo_assets.hpp"
#include "net/client.hpp"
#include "net/commands.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/gl_context.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::testing {

class DemoAppGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    ASSERT_TRUE(created.has_value()) << created.error();
    gpu_ = std::move(*created);
    for (const char* name :
         {"PELMORA_MAP_PREVIEW_POS", "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD", "KAVRA_AUTO_DUMP_SECS",
          "KAVRA_ASSETS_DIR", "KAVRA_AUGMENT_ITEMS_KVX", "KAVRA_AUGMENT_ASSETS_DIR", "PELMORA_AUTOOPEN"}) {
      env_.unset(name);
    }
    env_.set("PELMORA_DATA_DIR", data_.path().string());
    env_.set("KAVRA_LAYOUT_DIR", (settings_.path() / "layouts").string());
  }

  // The App of the map preview over the demo assets, with `world` as its map, drawing into a
  // 640 × 480 surface.
  App demo_app(WorldMap world = {}) { return demo_app_with(build_demo_assets(), std::move(world)); }

  // The same over other assets (the demo assets changed by the test).
  App demo_app_with(AssetSet demo, WorldMap world) {
    env_.set("PELMORA_MAP_PREVIEW", "");
    Graphics g;
    g.window = WindowHandle(gpu_.gl->window(), [](SDL_Window*) {});
    g.device = gpu_.device;
    g.queue = gpu_.queue;
    g.surface_config.width = 640;
    g.surface_config.height = 480;
    g.surface_config.format = gpu::TextureFormat::Rgba8Unorm;
    g.surface_format = gpu::TextureFormat::Rgba8Unorm;
    return app_new(AppStartInput{.sprites = std::move(demo.sprites),
                                 .graphics = std::move(g),
                                 .thing_types = std::make_shared<const assets::DatFile>(std::move(demo.things)),
                                 .world_map = std::move(world)});
  }

  // A surface on the test's window for the app's render passes, whose frames the test can read back.
  void give_surface(App& app) {
    auto surface = gpu_.instance.create_surface(gpu_.gl->window());
    ASSERT_TRUE(surface.has_value()) << surface.error();
    app.surface = std::move(*surface);
    app.surface_config.usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc;
    app.surface.configure(app.device, app.surface_config);
  }

  // One whole frame of the program, every phase but the dump: the test reads the frame back from
  // `scratch` itself.
  static void run_frame_without_dump(App& app, FrameScratch& scratch) {
    AppFramePhases phases(app);
    scratch.reset();
    for (const FramePhase phase : k_frame_phase_order) {
      if (phase != FramePhase::FrameDump) phases.run(phase, scratch);
    }
    app.frame_input.end_frame();
  }

  test::GpuTestContext gpu_;
  ScopedEnv env_;
  TempDir data_;
  TempDir settings_;
};

// A whole application played through whole frames of the program by the test's driver: the App
// drawing into a surface of the test's window.
class DrivenAppGlTest : public DemoAppGlTest {
 protected:
  void TearDown() override {
    driver_.reset();
    app_.reset();
  }

  // Takes `made` with the test's window and the App's surface at `width` × `height` pixels.
  void take(App made, int width, int height) {
    SDL_SetWindowSize(gpu_.gl->window(), width, height);
    app_ = std::make_unique<App>(std::move(made));
    app().surface_config.width = static_cast<std::uint32_t>(width);
    app().surface_config.height = static_cast<std::uint32_t>(height);
    ASSERT_NO_FATAL_FAILURE(give_surface(app()));
  }

  // The pointer goes in in window pixels; the toolkit's points are larger at a larger interface size.
  ImVec2 pixels(ImVec2 points) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const float factor = static_cast<float>(app().surface_config.width) / ImGui::GetIO().DisplaySize.x;
    return ImVec2(points.x * factor, points.y * factor);
  }
  void point_at(ImVec2 points) {
    const ImVec2 at = pixels(points);
    driver().move_pointer(at.x, at.y);
  }

  // The client area changes size as the window system reports it; then whole frames. The toolkit's
  // screen is the client area in points of the interface size in use.
  void resize(int width, int height) {
    SDL_SetWindowSize(gpu_.gl->window(), width, height);
    app().surface_config.width = static_cast<std::uint32_t>(width);
    app().surface_config.height = static_cast<std::uint32_t>(height);
    app().surface.configure(app().device, app().surface_config);
    app().gpu.camera.viewport = {static_cast<float>(width), static_cast<float>(height)};
    driver().frame(3);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const float zoom = app().ui_zoom.factor();
    ASSERT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(width) / zoom);
    ASSERT_EQ(ImGui::GetIO().DisplaySize.y, static_cast<float>(height) / zoom);
  }

  // The App at the character list with Ana in it, the HUD set aside for the entry, as the
  // start-up leaves it.
  void to_character_list() {
    GameScreen* game = std::get_if<GameScreen>(&app().screen);
    ASSERT_NE(game, nullptr);
    app().reserved_hud = std::move(game->hud);
    net::CharacterEntry ana;
    ana.name = "Ana";
    ana.world = "Aurora";
    ana.address = {127, 0, 0, 1};
    ana.port = 7172;
    app().character_list = {ana};
    app().screen = new_character_screen(app().character_list);
  }

  // Ana's layout file in the settings folder.
  std::filesystem::path layout_file() const { return settings_.path() / "layouts" / "Ana.layout"; }

  // The window the toolkit drew in the last frame with `id`; none when it was not drawn.
  const ImGuiWindow* shown_window(ImGuiID id) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(id);
    return window != nullptr && window->Active && !window->Hidden ? window : nullptr;
  }
  const ImGuiWindow* shown_window(std::string_view id_source) { return shown_window(ui::window_id(id_source)); }

 public:
  App& app() { return *app_; }
  test::AppDriver& driver() { return *driver_; }
  ui::GameHud& hud() { return *screen_hud(app().screen); }
  // The widget with this label was drawn in the last frame and is the toolkit's active item (a text
  // field holding the keyboard).
  bool active(std::string_view label) {
    return driver().has_widget(label) && driver().active_id() == driver().widget(label).id;
  }

 protected:
  std::unique_ptr<App> app_;
  std::unique_ptr<test::AppDriver> driver_;
};

// A rectangle as text, for failure messages: "(x, y) to (x, y)".
inline std::string describe_rect(const ImRect& r) {
  return "(" + std::to_string(r.Min.x) + ", " + std::to_string(r.Min.y) + ") to (" + std::to_string(r.Max.x) + ", " +
         std::to_string(r.Max.y) + ")";
}

// The centre of a tile of the player's floor on the screen, in window pixels, as the last frame drew
// the world.
inline ImVec2 tile_centre(const App& app, std::int32_t x, std::int32_t y) {
  const ViewGeometry& view = app.game_frame.view;
  const auto [left, top, width, height] = view.view_rect;
  const auto& camera = app.frame.player.camera_centre;
  return ImVec2(left + width / 2 + (x * 32.0f + 16.0f - std::round(camera[0] + 16.0f)) * view.display_scale,
                top + height / 2 + (y * 32.0f + 16.0f - std::round(camera[1] + 16.0f)) * view.display_scale);
}

// The session's server opens the player's empty backpack (container 0, 20 slots).
inline void send_backpack_opened(net::SessionChannels& session) {
  net::OpenContainer backpack;
  backpack.index = 0;
  backpack.container_item_id = 100;
  backpack.name = "Backpack";
  backpack.capacity = 20;
  session.events.send(net::ev::ContainersChanged{{backpack}});
}

// A whole application in the game, played through whole frames: the App drawing into a surface of
// the test's window at the screen size given, with the test's own session standing for the server.
class SessionAppGlTest : public DrivenAppGlTest {
 protected:
  // Takes `made` at `width` × `height` pixels and runs three frames; the map preview's echo, which
  // would answer the requests, is off.
  void start(App made, int width, int height) {
    ASSERT_NO_FATAL_FAILURE(take(std::move(made), width, height));
    env_.unset("PELMORA_MAP_PREVIEW");
    app().net = std::make_unique<net::NetClient>();
    session_.emplace(app().net->start_session());
    driver_ = std::make_unique<test::AppDriver>(app());
    driver().frame(3);
  }

  // The server opens the player's backpack (container 0, 20 slots).
  void open_backpack() { send_backpack_opened(*session_); }

  // Every request sent to the server since the last call.
  std::vector<net::ClientCommand> sent() {
    std::vector<net::ClientCommand> out;
    while (auto command = session_->commands.try_recv()) out.push_back(std::move(*command));
    return out;
  }

  std::optional<net::SessionChannels> session_;
};

// A fresh application at the character list at the screen size given, Ana in the list: the test
// starts its own session with the App's client and enters the world as the server lets Ana in.
class CharacterListAppGlTest : public DrivenAppGlTest {
 protected:
  // Takes `made` at `width` × `height` pixels at the character list and runs one frame: the map
  // preview's first frame starts its local echo, and the test's session comes after it.
  void start_at_character_list(App made, int width, int height) {
    ASSERT_NO_FATAL_FAILURE(take(std::move(made), width, height));
    ASSERT_NO_FATAL_FAILURE(to_character_list());
    driver_ = std::make_unique<test::AppDriver>(app());
    driver().frame();
  }

  // Ana enters the world as the server lets her in, through a session the test starts with the App's
  // client.
  void enter_world() {
    app().character_name = "Ana";
    session_.emplace(app().net->start_session());
    session_->events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
    driver().frame(3);
    ASSERT_TRUE(is_game_screen(app().screen));
  }

  // Ctrl and a letter, as the player types them.
  void press_ctrl(int scancode) {
    driver().key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
    driver().press_key(scancode, ui::KeyModifiers{.ctrl = true});
    driver().key_up(SDL_SCANCODE_LCTRL);
    // A question it asks is laid out in its first frame and shown in the middle of the screen after it.
    driver().frame(3);
  }

  // Ctrl+L and "Yes", and the server's answer.
  void log_out() {
    press_ctrl(SDL_SCANCODE_L);
    driver().click("Yes");
    ASSERT_TRUE(app().logout_requested);
    session_->events.send(net::ev::Disconnected{"Logged out."});
    driver().frame(2);
    ASSERT_FALSE(is_game_screen(app().screen));
  }

  std::optional<net::SessionChannels> session_;
};

}  // namespace kavra::app::testing
