/*
 * Draws real ImGui frames on a GPU device, copies the result back to memory and checks single
 * pixels, so blending, clipping and texture lookup are tested by what ends up on the target. Each
 * test opens a frame, fills draw lists and then calls render_frame, which closes the frame,
 * prepares the renderer, records one pass and returns the bytes. Textures have to be registered
 * with the renderer before a draw list can refer to them by id. Colours are premultiplied
 * throughout: a pixel becomes source plus destination times one minus source alpha. The last test
 * needs no device and checks the colour helpers alone.
 */
#include "ui/imgui_renderer.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/gl_context.hpp"

namespace kavra::ui {
namespace {

// Width and height of the square target, and the display size given to ImGui, so one ImGui unit is
// one pixel and draw coordinates can be used directly for sampling.
constexpr std::uint32_t kSize = 128;

// Gives each test its own device, ImGui context and renderer, so no texture id or window state
// passes from one test to another.
class ImguiRendererTest : public ::testing::Test {
 protected:
  // A failed assertion here leaves the context null and the renderer empty. GoogleTest then skips
  // the test body but still runs TearDown, which has to cope with both.
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    ASSERT_TRUE(created.has_value()) << created.error();
    gpu_ = std::move(*created);
    imgui_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With no ini file ImGui neither loads nor saves window positions, so an earlier run cannot
    // move what the tests sample.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(kSize, kSize);
    io.DeltaTime = 1.0f / 60.0f;
    io.Fonts->AddFontDefault();
    // The renderer blends premultiplied colours, so the style must be converted before the first
    // frame. It is done once per context, as a second call would darken translucent colours again.
    premultiply_style_colors(ImGui::GetStyle());
    renderer_.emplace(gpu_.device, gpu_.queue, gpu::TextureFormat::Rgba8Unorm);
  }

  // The renderer goes first, while the ImGui context and the device it was made with still exist.
  void TearDown() override {
    renderer_.reset();
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
  }

  // Renders the current ImGui frame over a black target and reads it back.
  std::vector<std::uint8_t> render_frame() {
    // Render also ends the frame, so a test calls NewFrame and draws but never ends the frame
    // itself. The draw data it yields stays valid until the next NewFrame.
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    // Runs before the pass is opened and on the same draw data that render gets later; the two
    // calls belong together.
    renderer_->prepare(*data);
    // CopySrc is needed besides RenderAttachment because the finished picture is copied out of the
    // texture for reading.
    target_ = gpu_.device.create_texture({
        .label = "ui target",
        .size = {kSize, kSize, 1},
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::RenderAttachment | gpu::TextureUsage::CopySrc,
    });
    auto encoder = gpu_.device.create_command_encoder({"ui"});
    {
      // The inner scope destroys the pass before finish is called on the encoder that recorded it.
      gpu::RenderPass pass =
          encoder.begin_render_pass({"ui pass", {{target_.create_view(), {gpu::LoadOp::clear(gpu::Color::black())}}}});
      renderer_->render(pass, *data);
    }
    gpu_.queue.submit(encoder.finish());
    return test::read_texture(gpu_.device, gpu_.queue, target_);
  }

  // Expects tightly packed rows of four bytes per pixel: (20, 80) starts at byte (80 * 128 + 20) *
  // 4 = 41040. The checked at() turns a coordinate past the end into an exception instead of a
  // stray read.
  static std::vector<int> pixel(const std::vector<std::uint8_t>& pixels, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2), pixels.at(at + 3)};
  }

  test::GpuTestContext gpu_;
  ImGuiContext* imgui_ = nullptr;
  std::optional<ImguiRenderer> renderer_;
  gpu::Texture target_;
};

TEST_F(ImguiRendererTest, draws_a_window_with_text_and_a_registered_image_blending_premultiplied) {
  // A 2 × 2 green picture, registered with nearest filtering.
  const gpu::Texture picture = gpu_.device.create_texture({
      .label = "picture",
      .size = {2, 2, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  // Starts as 16 zero bytes, four pixels of four bytes; the loop sets only green and alpha, which
  // leaves red and blue at 0.
  std::vector<std::uint8_t> green(16);
  for (std::size_t i = 0; i < green.size(); i += 4) {
    green[i + 1] = 200;
    green[i + 3] = 255;
  }
  gpu_.queue.write_texture({picture, 0, {}, gpu::TextureAspect::All}, green, {}, {2, 2, 1});
  const ImTextureID picture_id = renderer_->register_native_texture(picture.create_view(), gpu::FilterMode::Nearest);
  EXPECT_TRUE(renderer_->has_texture(picture_id));

  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(kSize, 64));
  ImGui::Begin("Window##1", nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted("Hello");
  // The item rectangle describes the last item submitted, so it must be read before the image is
  // added.
  const ImVec2 text_min = ImGui::GetItemRectMin();
  const ImVec2 text_max = ImGui::GetItemRectMax();
  ImGui::Image(picture_id, ImVec2(16, 16));
  const ImVec2 image_min = ImGui::GetItemRectMin();
  ImGui::End();

  ImDrawList& background = *ImGui::GetBackgroundDrawList();
  // Rectangles drawn whatever their alpha (AddRectFilled skips alpha 0).
  const auto fill_rect = [&background](ImVec2 min, ImVec2 max, ImU32 color) {
    // Six indices and four vertices are exactly what one PrimRect writes; the reservation must
    // match it.
    background.PrimReserve(6, 4);
    background.PrimRect(min, max, color);
  };
  // White at half opacity, premultiplied, over black.
  fill_rect(ImVec2(0, 70), ImVec2(40, 90), imgui_color(0x80808080));
  // Grey 100, then an additive glow of 64 (alpha 0) over it.
  fill_rect(ImVec2(44, 70), ImVec2(84, 90), imgui_color(0xFF646464));
  // With alpha 0 nothing of the grey is taken away, so the colours simply add up: 64 + 100 = 164.
  fill_rect(ImVec2(44, 70), ImVec2(84, 90), imgui_color(0x00404040));
  // A white rectangle over the bottom strip, clipped to 10..20 × 100..110.
  background.PushClipRect(ImVec2(10, 100), ImVec2(20, 110), false);
  // Spans the full width and the bottom 32 rows, far more than the clip rectangle, so white
  // outside 10..20 × 100..110 can only come from clipping that failed.
  background.AddRectFilled(ImVec2(0, 96), ImVec2(kSize, kSize), imgui_color(0xFFFFFFFF));
  background.PopClipRect();

  const auto pixels = render_frame();
  {
    FILE* f = fopen("/tmp/ui.ppm", "wb");
    fprintf(f, "P6 128 128 255\n");
    for (size_t i = 0; i < pixels.size(); i += 4) fwrite(&pixels[i], 1, 3, f);
    fclose(f);
  }

  for (int c = 0; c < 3; ++c) {
    // Half white gives 128 + 0 * (1 - 128/255) = 128. The tolerance of 1 allows for rounding in
    // the blend.
    EXPECT_LE(std::abs(pixel(pixels, 20, 80)[c] - 128), 1) << "half white over black, channel " << c;
    EXPECT_LE(std::abs(pixel(pixels, 60, 80)[c] - 164), 1) << "glow over grey 100, channel " << c;
  }
  EXPECT_EQ(pixel(pixels, 15, 105), (std::vector<int>{255, 255, 255, 255})) << "inside the clip rectangle";
  EXPECT_EQ(pixel(pixels, 25, 105), (std::vector<int>{0, 0, 0, 255})) << "right of the clip rectangle";
  EXPECT_EQ(pixel(pixels, 15, 115), (std::vector<int>{0, 0, 0, 255})) << "below the clip rectangle";

  // Eight pixels in from the corner is the middle of the 16 × 16 image, away from its edges. The
  // picture is opaque, so its green of 200 must arrive unchanged.
  EXPECT_EQ(pixel(pixels, static_cast<int>(image_min.x) + 8, static_cast<int>(image_min.y) + 8),
            (std::vector<int>{0, 200, 0, 255}))
      << "the registered texture";

  // The text's pixels are brighter than the window's background around them.
  const auto window_bg = pixel(pixels, kSize - 4, 60);
  int bright = 0;
  for (int y = static_cast<int>(text_min.y); y < static_cast<int>(text_max.y); ++y) {
    for (int x = static_cast<int>(text_min.x); x < static_cast<int>(text_max.x); ++x) {
      // Counting pixels well above the background avoids depending on the exact shape or smoothing
      // of the glyphs.
      if (pixel(pixels, x, y)[0] > window_bg[0] + 100) ++bright;
    }
  }
  EXPECT_GT(bright, 20) << "text was drawn";
  EXPECT_LT(window_bg[0], 40) << "the window background is dark";
}

TEST_F(ImguiRendererTest, a_freed_texture_draws_nothing) {
  const gpu::Texture picture = gpu_.device.create_texture({
      .label = "picture",
      .size = {1, 1, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  const std::vector<std::uint8_t> white = {255, 255, 255, 255};
  gpu_.queue.write_texture({picture, 0, {}, gpu::TextureAspect::All}, white, {}, {1, 1, 1});
  const ImTextureID id = renderer_->register_native_texture(picture.create_view(), gpu::FilterMode::Linear);
  // The id is kept and drawn with below, so render must accept an id whose texture has been freed.
  renderer_->free_texture(id);
  EXPECT_FALSE(renderer_->has_texture(id));

  ImGui::NewFrame();
  ImGui::GetBackgroundDrawList()->AddImage(id, ImVec2(0, 0), ImVec2(kSize, kSize));
  const auto pixels = render_frame();
  // The freed picture was opaque white over the whole target, so black here means the draw was
  // skipped.
  EXPECT_EQ(pixel(pixels, 64, 64), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(ImguiRendererTest, layers_of_an_array_texture_draw_beside_plain_textures_each_its_own_picture) {
  // A 2-layer array (layer 0 red, layer 1 blue) and a plain green texture, drawn side by side in
  // the order layer 1, plain, layer 0, so that the renderer switches between its two pipelines.
  std::vector<std::uint8_t> scratch;
  const gpu::Texture pages = gpu_.device.create_texture_with_data(
      {.label = "pages",
       .size = {1, 1, 2},
       .dimension = gpu::TextureDimension::D2Array,
       .format = gpu::TextureFormat::Rgba8Unorm,
       .usage = gpu::TextureUsage::TextureBinding},
      [&](std::uint32_t layer, std::uint32_t) {
        // The returned span points into scratch, which lives outside the lambda so that the bytes
        // outlast the call. The next call overwrites them.
        scratch = layer == 0 ? std::vector<std::uint8_t>{255, 0, 0, 255} : std::vector<std::uint8_t>{0, 0, 255, 255};
        return std::span<const std::uint8_t>(scratch);
      });
  const gpu::Texture plain = gpu_.device.create_texture({
      .label = "plain",
      .size = {1, 1, 1},
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  const std::vector<std::uint8_t> green = {0, 255, 0, 255};
  gpu_.queue.write_texture({plain, 0, {}, gpu::TextureAspect::All}, green, {}, {1, 1, 1});
  // One layer of the pages at a time.
  const auto layer_view = [&](std::uint32_t layer) {
    gpu::TextureViewDescriptor view;
    view.base_array_layer = layer;
    view.array_layer_count = 1;
    return pages.create_view(view);
  };
  const ImTextureID layer0 = renderer_->register_native_texture(layer_view(0), gpu::FilterMode::Nearest);
  const ImTextureID layer1 = renderer_->register_native_texture(layer_view(1), gpu::FilterMode::Nearest);
  const ImTextureID flat = renderer_->register_native_texture(plain.create_view(), gpu::FilterMode::Nearest);

  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  // Each image is 40 pixels wide, and the samples at x = 20, 60 and 100 are their middles. A wrong
  // layer or a texture left bound from the previous draw would show a neighbour's colour.
  list->AddImage(layer1, ImVec2(0, 0), ImVec2(40, 40));
  list->AddImage(flat, ImVec2(40, 0), ImVec2(80, 40));
  list->AddImage(layer0, ImVec2(80, 0), ImVec2(120, 40));
  const auto pixels = render_frame();
  EXPECT_EQ(pixel(pixels, 20, 20), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(pixels, 60, 20), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(pixels, 100, 20), (std::vector<int>{255, 0, 0, 255}));
}

TEST(ImguiColors, style_colours_are_premultiplied_once_and_argb_is_repacked) {
  ImGuiStyle style;
  style.Colors[ImGuiCol_Text] = ImVec4(1.0f, 0.5f, 0.0f, 0.5f);
  premultiply_style_colors(style);
  // Red is 1.0 * 0.5 and green 0.5 * 0.5, while alpha stays as it was.
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].x, 0.5f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].y, 0.25f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].z, 0.0f);
  EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].w, 0.5f);
  // The argument is alpha, red, green, blue from the top byte down: 0x80112233 has alpha 0x80 and
  // red 0x11. Being a static_assert, the check also requires imgui_color to stay constexpr.
  static_assert(imgui_color(0x80112233) == IM_COL32(0x11, 0x22, 0x33, 0x80));
  static_assert(imgui_color(0x00404040) == IM_COL32(0x40, 0x40, 0x40, 0x00));
}

}  // namespace
}  // namespace kavra::ui
