// The built-in title art as the program decodes it, cropped as the title pipeline crops it for the
// smallest windows: the game's name and the emblem under it stay whole inside the part shown.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/shell/window_restore.hpp"
#include "app/shell/window_setup.hpp"
#include "render/title_pipeline.hpp"

namespace kavra::app {
namespace {

// A rectangle of the art's pixels, both ends included.
struct Box {
  int x0 = 0;
  int y0 = 0;
  int x1 = -1;
  int y1 = -1;
};

// The lettering's gold: red over green over a much weaker blue. The sky, the moon, the stars and
// the mountains around the name are blue, grey or violet.
bool gold(const std::uint8_t* p) { return p[0] >= 150 && p[1] >= 80 && p[0] >= p[1] && p[2] * 10 <= p[1] * 7; }

// The runs of rows that hold gold in the sky, top first, each with the columns its gold spans. A
// run goes on over a few rows without gold (the tops of the letters do not all end in one row).
// Below the sky the castle's lit windows are gold too.
std::vector<Box> gold_bands(const RgbaImage& art) {
  constexpr int k_gap = 8;
  const int sky_rows = static_cast<int>(art.height) * 45 / 100;
  const int width = static_cast<int>(art.width);
  std::vector<Box> bands;
  for (int y = 0; y < sky_rows; ++y) {
    Box row{width, y, -1, y};
    for (int x = 0; x < width; ++x) {
      if (!gold(&art.pixels[(static_cast<std::size_t>(y) * art.width + static_cast<std::size_t>(x)) * 4])) continue;
      row.x0 = std::min(row.x0, x);
      row.x1 = std::max(row.x1, x);
    }
    if (row.x1 < 0) continue;
    if (bands.empty() || y - bands.back().y1 > k_gap) bands.push_back(row);
    Box& band = bands.back();
    band.x0 = std::min(band.x0, row.x0);
    band.x1 = std::max(band.x1, row.x1);
    band.y1 = y;
  }
  return bands;
}

struct WindowCase {
  const char* what;
  WindowSize size;
};

TEST(TitleArtCrop, the_name_and_its_emblem_lie_inside_what_the_smallest_windows_show) {
  const RgbaImage art = decode_title_art();
  const std::vector<Box> bands = gold_bands(art);
  ASSERT_EQ(bands.size(), 2u) << "the name, then the emblem under it";
  const Box& name = bands[0];
  const Box& emblem = bands[1];
  ASSERT_GT(name.y1 - name.y0, 2 * (emblem.y1 - emblem.y0)) << "the name's letters stand taller than the emblem";

  // Every window is at least as wide as 4:3; those are the sizes where the name was cut.
  const WindowCase cases[] = {{"the smallest window", WindowAttributes{}.min_inner_size},
                              {"900 x 650", {900, 650}},
                              {"1024 x 720", {1024, 720}}};
  for (const WindowCase& c : cases) {
    const std::array<float, 4> uv =
        render::title_uv_transform(static_cast<float>(art.width), static_cast<float>(art.height),
                                   static_cast<float>(c.size.width), static_cast<float>(c.size.height));
    const float left = uv[0] * static_cast<float>(art.width);
    const float right = (uv[0] + uv[2]) * static_cast<float>(art.width);
    const float top = uv[1] * static_cast<float>(art.height);
    const float bottom = (uv[1] + uv[3]) * static_cast<float>(art.height);
    // Room for the letters' dark outline and their glow on either side.
    const float margin = (right - left) / 20.0f;
    for (const auto& [label, box] : {std::pair{"the name", name}, std::pair{"the emblem", emblem}}) {
      EXPECT_GE(static_cast<float>(box.x0), left + margin) << label << " at " << c.what;
      EXPECT_LE(static_cast<float>(box.x1 + 1), right - margin) << label << " at " << c.what;
      EXPECT_GE(static_cast<float>(box.y0), top + margin) << label << " at " << c.what;
      EXPECT_LE(static_cast<float>(box.y1 + 1), bottom - margin) << label << " at " << c.what;
    }
  }
  // The name is still the picture's headline: it spans most of what the smallest window shows.
  const std::array<float, 4> smallest =
      render::title_uv_transform(static_cast<float>(art.width), static_cast<float>(art.height),
                                 static_cast<float>(WindowAttributes{}.min_inner_size.width),
                                 static_cast<float>(WindowAttributes{}.min_inner_size.height));
  EXPECT_GT(static_cast<float>(name.x1 - name.x0), 0.6f * smallest[2] * static_cast<float>(art.width));
}

}  // namespace
}  // namespace kavra::app
