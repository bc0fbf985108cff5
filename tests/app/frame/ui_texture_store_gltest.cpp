/*
 * Checks on a GPU test context how long UI textures live. The fixture builds the toolkit context,
 * then the renderer, then the store that registers textures with it, and tears them down in
 * reverse. Tests take handles or bare ids from the store and ask the renderer whether an id is
 * still known, which shows the moment a texture is freed. The last test only looks at how handles
 * are paired with a rectangle.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>

#include "app/frame/frame_collections.hpp"
#include "app/frame/keyed_tables.hpp"
#include "app/frame/ui_context_services.hpp"
#include "tests/support/gl_context.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {
namespace {

class UiTextureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    // A failed assertion leaves SetUp at once, with the toolkit pointer null and both optionals
    // empty; TearDown still runs then.
    ASSERT_TRUE(created.has_value()) << created.error();
    gpu_ = std::move(*created);
    imgui_ = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().Fonts->AddFontDefault();
    renderer_.emplace(gpu_.device, gpu_.queue, gpu::TextureFormat::Rgba8Unorm);
    store_.emplace(*renderer_, gpu_.device, gpu_.queue);
  }
  void TearDown() override {
    // The store was built on the renderer, so it goes first, and the renderer goes before the
    // toolkit context.
    store_.reset();
    renderer_.reset();
    if (imgui_ != nullptr) ImGui::DestroyContext(imgui_);
  }

  // Four bytes per pixel, all 255, give opaque white; a 2 by 3 image takes 24 bytes.
  static ui::RgbaImage image(int width, int height) {
    return ui::RgbaImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 255)};
  }

  test::GpuTestContext gpu_;
  ImGuiContext* imgui_ = nullptr;
  std::optional<ui::ImguiRenderer> renderer_;
  std::optional<UiTextureStore> store_;
};

TEST_F(UiTextureStoreTest, ATextureIsFreedWithItsLastHandleEvenWhenAnotherHasItsName) {
  UiTextureHandle first = store_->register_ui_texture(std::string("portrait-12-3"), image(2, 3));
  // The same name again gives a second texture with its own id, so a name is no key and does not
  // replace the earlier one.
  const UiTextureHandle second = store_->register_ui_texture(std::string_view("portrait-12-3"), image(4, 4));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.name(), "portrait-12-3");
  EXPECT_EQ(first.width(), 2u);
  EXPECT_EQ(first.height(), 3u);
  const ImTextureID first_id = first.id();
  EXPECT_NE(first_id, second.id());
  EXPECT_TRUE(renderer_->has_texture(first_id));

  {
    const UiTextureHandle copy = first;
    first = UiTextureHandle{};
    EXPECT_TRUE(renderer_->has_texture(first_id));  // the copy still holds it
  }
  // The end of the inner scope destroyed the copy, which was the last handle to this texture.
  EXPECT_FALSE(renderer_->has_texture(first_id));
  EXPECT_TRUE(renderer_->has_texture(second.id()));
}

TEST_F(UiTextureStoreTest, EmptyingAPortraitCacheFreesTexturesNothingElseHolds) {
  PlayerPortraitCache cache;
  UiTextureHandle kept;
  std::vector<ImTextureID> ids;
  for (std::uint32_t i = 0; i < k_player_portrait_cache_limit; ++i) {
    const UiTextureHandle& texture = cache.get_or_make(
        {1, i}, [&] { return store_->register_ui_texture("battle-player-1-" + std::to_string(i), image(1, 1)); });
    ids.push_back(texture.id());
    // Assigning copies the handle, so the first texture gains a holder that does not depend on the
    // cache entry.
    if (i == 0) kept = texture;
  }
  // The cache is filled to its limit, so one more key leaves only the new entry.
  cache.get_or_make({2, 0}, [&] { return store_->register_ui_texture("battle-player-2-0", image(1, 1)); });
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_TRUE(renderer_->has_texture(ids[0]));  // still held outside the cache
  EXPECT_FALSE(renderer_->has_texture(ids[1]));
  EXPECT_FALSE(renderer_->has_texture(ids.back()));
}

TEST_F(UiTextureStoreTest, HandlesMayOutliveTheirStore) {
  UiTextureHandle handle = store_->register_ui_texture("invisible-swirl", image(1, 1));
  // TearDown resets the store again, which does nothing on an empty optional.
  store_.reset();
  handle = UiTextureHandle{};  // frees nothing, crashes nothing
  EXPECT_FALSE(handle);
}

TEST_F(UiTextureStoreTest, HostsTheTexturesOfUiTextureOwners) {
  std::optional<ImTextureID> id = store_->load_texture("store_pix_qr", image(8, 8));
  ASSERT_TRUE(id.has_value());
  // No handle exists here: the bare id stays valid until the owner below takes it over and frees
  // it at the end of its scope.
  EXPECT_TRUE(renderer_->has_texture(*id));
  { ui::UiTexture owned(*store_, *id); }
  EXPECT_FALSE(renderer_->has_texture(*id));
}

TEST_F(UiTextureStoreTest, IconFramesArePairedWithTheOneRectangleInFrameOrder) {
  std::vector<UiTextureHandle> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(store_->register_ui_texture("item-layers-3031-" + std::to_string(i), image(1, 1)));
  }
  // Copied before the move below, which gives the original vector away, so the order can still be
  // compared.
  const std::vector<UiTextureHandle> expected = frames;
  const ui::Rect whole{0, 0, 1, 1};
  const std::vector<TextureWithRect> pairs = collect_textures_with_rect(std::move(frames), whole);
  ASSERT_EQ(pairs.size(), 3u);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].texture, expected[i]);
    EXPECT_EQ(pairs[i].rect, whole);
  }
}

}  // namespace
}  // namespace kavra::app
