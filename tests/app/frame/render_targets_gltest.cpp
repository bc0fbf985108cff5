// The world target and the built-in icon textures (minimap flags, slot placeholders) on a real device.
#include "app/frame/render_targets.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <set>

#include "app/shell/ui_setup.hpp"
#include "tests/gpu/fixture.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {
namespace {

// Adds nothing to the shared fixture, which supplies the device and queue; it gives these tests a
// suite name of their own.
class RenderTargetsTest : public gpu::testing::GpuTest {};

TEST_F(RenderTargetsTest, WorldTargetIsAtLeastOnePixelInTheSurfaceFormat) {
  // A collapsed panel can ask for a side of 0, which no texture may have; that side is raised to 1
  // and the other kept.
  const WorldTarget target = resize_world_target(device, gpu::TextureFormat::Bgra8Unorm, {0, 704});
  EXPECT_EQ(target.size, (std::array<std::uint32_t, 2>{1, 704}));
  EXPECT_EQ(target.texture.size(), (gpu::Extent3d{1, 704, 1}));
  EXPECT_EQ(target.texture.format(), gpu::TextureFormat::Bgra8Unorm);
  EXPECT_EQ(target.texture.label(), "kavra-app world render target");
  EXPECT_TRUE(target.texture.usage().contains(gpu::TextureUsage::CopySrc | gpu::TextureUsage::TextureBinding |
                                              gpu::TextureUsage::RenderAttachment));
}

TEST_F(RenderTargetsTest, BuiltInIconsAreRegisteredWithTheUiRenderer) {
  ImGuiContext* imgui = ImGui::CreateContext();
  // Without a file name ImGui neither reads nor writes its settings file, so a run leaves nothing
  // behind and depends on no earlier one.
  ImGui::GetIO().IniFilename = nullptr;
  {
    // The inner block destroys the icons and the renderer before the ImGui context they were made
    // under is destroyed.
    ui::ImguiRenderer renderer(device, queue, gpu::TextureFormat::Rgba8Unorm);
    const UiIcons icons = load_ui_icons(device, queue, renderer);
    const std::vector<IconTexture>& flags = icons.minimap_flags;
    const auto& slots = icons.slot_placeholders;
    ASSERT_EQ(flags.size(), 10u);
    ASSERT_EQ(slots.size(), 10u);
    // Collects the ids of both groups: 10 flags and 10 placeholders must give 20 different ids, so
    // two icons sharing a texture would show up as a smaller set.
    std::set<ImTextureID> ids;
    for (const IconTexture& icon : flags) {
      EXPECT_TRUE(renderer.has_texture(icon.texture_id));
      EXPECT_EQ(icon.uv, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
      ids.insert(icon.texture_id);
    }
    for (std::uint8_t slot = 0; slot < 10; ++slot) {
      // Stops the test on a missing slot, because the at() calls below would throw.
      ASSERT_TRUE(slots.contains(slot)) << int(slot);
      EXPECT_TRUE(renderer.has_texture(slots.at(slot).texture_id));
      ids.insert(slots.at(slot).texture_id);
    }
    EXPECT_EQ(ids.size(), 20u);
  }
  ImGui::DestroyContext(imgui);
}

}  // namespace
}  // namespace kavra::app
