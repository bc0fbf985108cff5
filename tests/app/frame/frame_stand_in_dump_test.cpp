// The pixel rows of a frame dump: row pitch, channel order and alpha.

#include <gtest/gtest.h>

#include <vector>

#include "app/frame/frame_stand_in_dump.hpp"

namespace kavra::app {
namespace {

TEST(DumpPixels, reads_rows_at_their_pitch_keeps_red_red_and_sets_alpha_255) {
  // 2 x 2 pixels in rows of 12 bytes: a red texel (as stored by each format) at (0, 0) and (1, 1).
  struct Case {
    gpu::TextureFormat format;
    std::array<std::uint8_t, 4> red_texel;
  };
  for (const Case c : {Case{gpu::TextureFormat::Rgba8Unorm, {255, 0, 0, 7}},
                       Case{gpu::TextureFormat::Bgra8Unorm, {0, 0, 255, 7}},
                       Case{gpu::TextureFormat::Bgra8UnormSrgb, {0, 0, 255, 7}}}) {
    std::vector<std::uint8_t> rows(24, 0);
    std::copy(c.red_texel.begin(), c.red_texel.end(), rows.begin());
    std::copy(c.red_texel.begin(), c.red_texel.end(), rows.begin() + 12 + 4);
    rows[8] = 99;  // padding beyond the row's pixels is not read
    const std::vector<std::uint8_t> pixels = dump_pixels(rows, 2, 2, 12, c.format);
    const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(pixels, expected) << gpu::format_name(c.format);
  }
}

TEST(DumpTime, counts_milliseconds_since_1970) {
  EXPECT_GT(dump_time_ms(), 1'600'000'000'000u);
}

}  // namespace
}  // namespace kavra::app
