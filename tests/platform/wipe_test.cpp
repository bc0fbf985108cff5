#include "platform/wipe.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kavra::platform {
namespace {

TEST(Wipe, clears_the_whole_buffer_of_a_text_including_what_a_longer_value_left) {
  // A short text and a heap-held one, each first holding a longer secret that was cut down.
  for (const std::size_t length : {12u, 80u}) {
    std::string secret(length, 's');
    secret.resize(3);
    const char* buffer = secret.data();
    const std::size_t capacity = secret.capacity();
    wipe(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(secret.data(), buffer) << "the buffer must be wiped in place, not replaced";
    EXPECT_TRUE(std::all_of(buffer, buffer + capacity, [](char c) { return c == '\0'; })) << length;
  }
}

TEST(Wipe, zeroes_a_byte_block) {
  std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  wipe(block);
  EXPECT_TRUE(std::all_of(std::begin(block), std::end(block), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace kavra::platform
