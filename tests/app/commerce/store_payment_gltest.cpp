// The store's payment card drawn by the program's toolkit renderer, read back from the GPU: a code
// waiting for payment shows as a QR symbol, a white square with black modules.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "app/commerce/store_window.hpp"
#include "app/frame/ui_context_services.hpp"
#include "tests/support/toolkit_gl.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kStorePaymentWidth = 1000;
constexpr std::uint32_t kStorePaymentHeight = 760;

class StorePaymentGl : public test::ToolkitGlTest {};

TEST_F(StorePaymentGl, AWaitingPaymentShowsItsCodeAsWhiteSquareWithBlackModules) {
  ASSERT_NO_FATAL_FAILURE(start(kStorePaymentWidth, kStorePaymentHeight));
  UiTextureStore textures(*renderer, gpu->device, gpu->queue);

  const auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  const std::int64_t unix_now = 1'800'000'000;
  std::optional<StoreState> store = new_store_state(now);
  select_buy_coins_tab(*store);
  apply_pix_payment(*store,
                    net::PixPayment{"00020126580014BR.GOV.BCB.PIX0136PELMORA-TEST-PAYMENT", "", 5, 1000, 990,
                                    static_cast<std::uint32_t>(unix_now + 300), net::PixState::AwaitingPayment},
                    now);
  for (int frame = 0; frame < 3; ++frame) {
    ImGui::NewFrame();
    show_store_window(
        *store, [](std::uint16_t) { return std::nullopt; }, StoreClock{now, unix_now}, textures);
    ImGui::Render();
  }
  ASSERT_EQ(store->qr_cache.image, ui::PixQrImage::Made);
  const std::vector<std::uint8_t> pixels = render_frame();

  // The window has no pure white of its own: the white pixels are the symbol's light modules and
  // its quiet zone, which bound a square.
  int min_x = kStorePaymentWidth, min_y = kStorePaymentHeight, max_x = -1, max_y = -1;
  for (int y = 0; y < static_cast<int>(kStorePaymentHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kStorePaymentWidth); ++x) {
      if (pixel(pixels, x, y) != std::array<int, 3>{255, 255, 255}) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  ASSERT_GE(max_x, 0) << "no white square";
  const int side = max_x - min_x + 1;
  EXPECT_GE(side, 100);
  EXPECT_NEAR(max_y - min_y + 1, side, 2);

  // Inside it, only white and black: dark modules make up a good part of the symbol, never all.
  int black = 0;
  int other = 0;
  for (int y = min_y; y <= max_y; ++y) {
    for (int x = min_x; x <= max_x; ++x) {
      const std::array<int, 3> p = pixel(pixels, x, y);
      if (p == std::array<int, 3>{0, 0, 0}) {
        ++black;
      } else if (p != std::array<int, 3>{255, 255, 255}) {
        ++other;
      }
    }
  }
  const int area = side * (max_y - min_y + 1);
  EXPECT_GT(black, area / 5);
  EXPECT_LT(black, area * 3 / 5);
  EXPECT_LT(other, area / 50) << "the modules are drawn sharp, without blending";
  // A finder pattern's dark ring: the square's top-left corner inside its quiet zone is black.
  bool corner_dark = false;
  for (int d = 0; d < side / 4 && !corner_dark; ++d) {
    corner_dark = pixel(pixels, min_x + d, min_y + d) == std::array<int, 3>{0, 0, 0};
  }
  EXPECT_TRUE(corner_dark);
}

}  // namespace
}  // namespace kavra::app
