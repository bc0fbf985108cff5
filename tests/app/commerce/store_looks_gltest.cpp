// The store and its send-coins dialog drawn by the program's toolkit renderer and read back from
// the GPU: the shadows under their bottom edges and the payment code in a monospace font.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "app/commerce/store_window.hpp"
#include "app/frame/ui_context_services.hpp"
#include "tests/support/toolkit_gl.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

// The store (820 × 560) is centred: (90, 100) to (910, 660).
constexpr std::uint32_t kStoreLooksWidth = 1000;
constexpr std::uint32_t kStoreLooksHeight = 760;

using StoreRgb = std::array<int, 3>;

class StoreLooksGl : public test::ToolkitGlTest {
 protected:
  std::vector<std::uint8_t> draw(StoreState& store, UiTextureStore& textures,
                                 gpu::Color clear = gpu::Color{0.8, 0.8, 0.8, 1.0}) {
    for (int frame = 0; frame < 3; ++frame) {
      ImGui::NewFrame();
      show_store_window(
          store, [](std::uint16_t) { return std::nullopt; }, StoreClock{now, unix_now}, textures);
      ImGui::Render();
    }
    return render_frame(clear);
  }

  // The rightmost column of the first row of text inside the payment code's box (its fill is
  // 0x161616, the only such fill on the card), counted from the box's left edge.
  int code_row_extent(const std::vector<std::uint8_t>& pixels) const {
    int min_x = kStoreLooksWidth, min_y = kStoreLooksHeight, max_x = -1, max_y = -1;
    for (int y = 0; y < static_cast<int>(kStoreLooksHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kStoreLooksWidth); ++x) {
        if (pixel(pixels, x, y) != StoreRgb{0x16, 0x16, 0x16}) continue;
        min_x = std::min(min_x, x);
        max_x = std::max(max_x, x);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
      }
    }
    EXPECT_GE(max_x, 0) << "no code box";
    int right = -1;
    // The first row: 6 points in from the box's top edge, one 13-point row high.
    for (int y = min_y + 6; y < min_y + 6 + 13; ++y) {
      for (int x = min_x; x <= max_x; ++x) {
        if (pixel(pixels, x, y)[0] > 90) right = std::max(right, x);
      }
    }
    return right - min_x;
  }

  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const std::int64_t unix_now = 1'800'000'000;
};

TEST_F(StoreLooksGl, TheStoreCastsAShadowBelowItsBottomEdge) {
  ASSERT_NO_FATAL_FAILURE(start(kStoreLooksWidth, kStoreLooksHeight));
  UiTextureStore textures(*renderer, gpu->device, gpu->queue);
  std::optional<StoreState> store = new_store_state(now);
  const std::vector<std::uint8_t> pixels = draw(*store, textures);

  const int grey = pixel(pixels, 500, 740)[0];
  EXPECT_NEAR(grey, 204, 1);
  EXPECT_LT(pixel(pixels, 500, 664)[0], grey - 40);
  EXPECT_LT(pixel(pixels, 500, 672)[0], grey - 10);
  EXPECT_NEAR(pixel(pixels, 500, 690)[0], grey, 2);
}

TEST_F(StoreLooksGl, TheSendCoinsDialogCastsADeeperShadowOverTheDimmedStore) {
  ASSERT_NO_FATAL_FAILURE(start(kStoreLooksWidth, kStoreLooksHeight));
  UiTextureStore textures(*renderer, gpu->device, gpu->queue);
  std::optional<StoreState> store = new_store_state(now);
  store->send_form = SendCoinsForm{};
  const std::vector<std::uint8_t> pixels = draw(*store, textures);

  const ImGuiWindow* dialog = ImGui::FindWindowByID(ui::window_id("store_send_coins_dialog"));
  ASSERT_NE(dialog, nullptr);
  const int x = static_cast<int>(dialog->Pos.x + dialog->Size.x / 2);
  const int bottom = static_cast<int>(dialog->Pos.y + dialog->Size.y);
  ASSERT_LT(bottom + 60, 600) << "the comparison stays inside the store's content";
  // The dialog's own fill (0x242424) inside its edge; under the edge its shadow (offset 12 down,
  // 40 of blur) over the dimmed store; 60 points lower only the dimmed store.
  EXPECT_EQ(pixel(pixels, x, bottom - 4), (StoreRgb{0x24, 0x24, 0x24}));
  const int dimmed = pixel(pixels, x, bottom + 60)[0];
  EXPECT_LT(pixel(pixels, x, bottom + 5)[0], dimmed - 4) << dimmed;
}

TEST_F(StoreLooksGl, ThePaymentCodeIsInAFontOfOneAdvanceForEveryCharacter) {
  ASSERT_NO_FATAL_FAILURE(start(kStoreLooksWidth, kStoreLooksHeight, Fonts::Program));
  UiTextureStore textures(*renderer, gpu->device, gpu->queue);
  const auto extent_of = [&](const std::string& code) {
    std::optional<StoreState> store = new_store_state(now);
    select_buy_coins_tab(*store);
    apply_pix_payment(*store,
                      net::PixPayment{code, "", 5, 1000, 990, static_cast<std::uint32_t>(unix_now + 300),
                                      net::PixState::AwaitingPayment},
                      now);
    return code_row_extent(draw(*store, textures, gpu::Color::black()));
  };
  // Narrow and wide letters take the same room: sixteen characters at 11 points of the toolkit's
  // own font, whose characters are 7 of its 13 points wide.
  const int narrow = extent_of(std::string(16, 'i'));
  const int wide = extent_of(std::string(16, 'M'));
  EXPECT_NEAR(narrow, wide, 6);
  EXPECT_NEAR(wide, 6 + 16 * 7 * 11 / 13, 8);
}

}  // namespace
}  // namespace kavra::app
