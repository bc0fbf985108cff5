// The login panel through the program's real renderer: the title art, then the toolkit's frame,
// read back from the target.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cmath>

#include "app/frame/frame_update.hpp"
#include "app/screens/login_window.hpp"
#include "app/shell/window_setup.hpp"
#include "render/title_pipeline.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"

namespace kavra::app {
namespace {

class LoginWindowReadBack : public testing::DemoAppGlTest {
 protected:
  static constexpr std::uint32_t k_width = 640;
  static constexpr std::uint32_t k_height = 480;

  // The title art as the window draws it, then the toolkit's last frame when `with_ui`.
  std::vector<std::uint8_t> draw(App& app, bool with_ui) {
    const gpu::Texture target = testing::ui_read_back_target(gpu_.device, k_width, k_height);
    ImDrawData* ui_draw = with_ui ? testing::prepare_ui_draw(app) : nullptr;
    gpu::CommandEncoder encoder = gpu_.device.create_command_encoder({.label = "login read-back encoder"});
    {
      gpu::RenderPass pass = encoder.begin_render_pass({
          .label = "login read-back pass",
          .color_attachments = {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
      });
      title_.set_viewport(gpu_.queue, static_cast<float>(k_width), static_cast<float>(k_height));
      title_.draw(pass);
      if (ui_draw != nullptr) app.ui_renderer->render(pass, *ui_draw);
      pass.end();
    }
    gpu_.queue.submit(encoder.finish());
    return test::read_texture(gpu_.device, gpu_.queue, target);
  }

  std::array<int, 3> pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * k_width + static_cast<std::size_t>(x)) * 4;
    return {rgba.at(at), rgba.at(at + 1), rgba.at(at + 2)};
  }

  void SetUp() override {
    DemoAppGlTest::SetUp();
    RgbaImage art = decode_title_art();
    title_ = render::TitlePipeline(gpu_.device, gpu_.queue, gpu::TextureFormat::Rgba8Unorm,
                                   render::build_title_mips(art.width, art.height, std::move(art.pixels)));
  }

  render::TitlePipeline title_;
};

TEST_F(LoginWindowReadBack, ThePanelFillLiesOverTheTitleArtAtAlpha245) {
  App app = demo_app();
  // The toolkit lays out on the window's size; make it the target's.
  SDL_SetWindowSize(gpu_.gl->window(), static_cast<int>(k_width), static_cast<int>(k_height));
  const std::vector<std::uint8_t> art = draw(app, false);

  LoginForm form;
  form.remembered_loaded = true;
  app.screen = form;
  FrameScratch scratch;
  for (int frame = 0; frame < 3; ++frame) {
    scratch.reset();
    frame_clock_and_input(app, scratch);
    run_ui_pass(app, scratch);
  }
  {
    std::lock_guard lock(app.ui_context->lock);
    ImGui::SetCurrentContext(app.ui_context->imgui);
    ASSERT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(k_width));
    ASSERT_EQ(ImGui::GetIO().DisplaySize.y, static_cast<float>(k_height));
  }
  const std::vector<std::uint8_t> drawn = draw(app, true);

  // The panel's vertical middle, inside its 18-point margin, where only its fill lies.
  const ui::Vec2f centre = login_panel_centre(static_cast<float>(k_width), static_cast<float>(k_height));
  const int x = static_cast<int>(centre.x - 376.0f / 2.0f) + 9;
  const int y = static_cast<int>(centre.y);
  const std::array<int, 3> fill = {26, 19, 13};
  const std::array<int, 3> beneath = pixel(art, x, y);
  const std::array<int, 3> seen = pixel(drawn, x, y);
  for (std::size_t c = 0; c < 3; ++c) {
    const double expected = fill[c] * 245.0 / 255.0 + beneath[c] * (1.0 - 245.0 / 255.0);
    EXPECT_NEAR(seen[c], expected, 3.0) << "channel " << c << " over art value " << beneath[c];
  }
  // The art there is not already the fill's colour, so the check above says something.
  EXPECT_GT(std::abs(beneath[0] - fill[0]) + std::abs(beneath[1] - fill[1]) + std::abs(beneath[2] - fill[2]), 30);
}

}  // namespace
}  // namespace kavra::app
