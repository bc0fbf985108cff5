// The character-creation form on the characters screen, through the program's frame and its real
// renderer, read back from the target.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <map>
#include <mutex>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/screens/create_character_form.hpp"
#include "app/shell/window_setup.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

class FormRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class CreateCharacterFormReadBack : public testing::DemoAppGlTest {
 protected:
  static constexpr std::uint32_t k_width = 640;
  static constexpr std::uint32_t k_height = 480;

  // The toolkit's last frame over black.
  std::vector<std::uint8_t> draw(App& app) {
    const gpu::Texture target = gpu_.device.create_texture(gpu::TextureDescriptor{
        .label = "creation form read-back target",
        .size = {k_width, k_height, 1},
        .mip_level_count = 1,
        .sample_count = 1,
        .dimension = gpu::TextureDimension::D2,
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
    });
    ImDrawData* ui_draw = nullptr;
    {
      std::lock_guard lock(app.ui_context->lock);
      ImGui::SetCurrentContext(app.ui_context->imgui);
      ui_draw = ImGui::GetDrawData();
      app.ui_renderer->prepare(*ui_draw);
    }
    gpu::CommandEncoder encoder = gpu_.device.create_command_encoder({.label = "creation form encoder"});
    {
      gpu::RenderPass pass = encoder.begin_render_pass({
          .label = "creation form pass",
          .color_attachments = {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
      });
      app.ui_renderer->render(pass, *ui_draw);
      pass.end();
    }
    gpu_.queue.submit(encoder.finish());
    return test::read_texture(gpu_.device, gpu_.queue, target);
  }

  static bool black(const std::vector<std::uint8_t>& rgba, float x, float y) {
    const std::size_t at = (static_cast<std::size_t>(y) * k_width + static_cast<std::size_t>(x)) * 4;
    return rgba.at(at) == 0 && rgba.at(at + 1) == 0 && rgba.at(at + 2) == 0;
  }
};

// The status line comes in the frame that sends the request: in that very frame the form is tall
// enough for both buttons below it, and its panel still frames them.
TEST_F(CreateCharacterFormReadBack, TheButtonsStayWholeWhenCreatingShows) {
  App app = demo_app();
  SDL_SetWindowSize(gpu_.gl->window(), static_cast<int>(k_width), static_cast<int>(k_height));
  CharacterScreen screen;
  screen.characters = {net::CharacterEntry{.name = "Ana", .world = "Aurora", .details = {}}};
  screen.create_form = new_create_character_form(7);
  screen.create_form->name = "Mira";
  app.screen = std::move(screen);
  FrameScratch scratch;
  const auto frame = [&](FormRects* rects) {
    ui::set_item_rect_sink(rects);
    scratch.reset();
    frame_clock_and_input(app, scratch);
    run_ui_pass(app, scratch);
    ui::set_item_rect_sink(nullptr);
  };
  for (int n = 0; n < 3; ++n) frame(nullptr);

  std::get<CharacterScreen>(app.screen).create_form->creating = true;
  FormRects rects;
  frame(&rects);
  const std::vector<std::uint8_t> drawn = draw(app);

  ASSERT_TRUE(rects.boxes.contains("Creating...")) << "the status line shows";
  for (const char* button : {"Create character", "Back"}) {
    ASSERT_TRUE(rects.boxes.contains(button)) << button;
    const auto [min, max] = rects.boxes[button];
    EXPECT_GT(min.y, rects.boxes["Creating..."].second.y) << button << " lies below the status line";
    const float middle = (min.x + max.x) / 2.0f;
    // Every row of the button is drawn (the background is black where nothing is), and so is the
    // panel's margin under it.
    for (float y = min.y + 1.0f; y < max.y + 4.0f; y += 1.0f) {
      EXPECT_FALSE(black(drawn, middle, y)) << button << " is cut at y " << y;
    }
  }
}

}  // namespace
}  // namespace kavra::app
