/*
 * Checks that random filling succeeds for an empty, a small and a large buffer and that two fills
 * differ.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace kavra::platform {
namespace {

TEST(FillRandom, FillsBuffersOfAnySizeWithFreshBytes) {
  std::array<std::uint8_t, 32> a{};
  std::array<std::uint8_t, 32> b{};
  ASSERT_TRUE(fill_random(a));
  ASSERT_TRUE(fill_random(b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(fill_random({}));
  // Larger than one getrandom() call may return at once.
  std::vector<std::uint8_t> big(1 << 20, 0);
  ASSERT_TRUE(fill_random(big));
  // About 255 of 256 random bytes are not zero, some 1,044,480 here, well above the limit of
  // 943,718.
  EXPECT_GT(std::count_if(big.begin(), big.end(), [](std::uint8_t v) { return v != 0; }), (1 << 20) * 9 / 10);
}

}  // namespace
}  // namespace kavra::platform
