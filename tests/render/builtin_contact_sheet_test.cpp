// Writes every built-in picture onto one PNG, for a person to look over:
// <build>/builtin_contact_sheet.png. The title art is shown at half size, the large pictures at
// full size or shrunk to 256 pixels (the tiling ones also as 2 x 2 tiles, to show their seams), the
// icon families enlarged without smoothing, one family per row, over a checkerboard that shows
// transparency.

#include "render/builtin_images.hpp"
#include "tests/render/builtin_test_codec.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kavra::render {
namespace {

// Decodes the built-in images to RGBA, scales or tiles them in memory, and composites them onto a
// single canvas that is written as a PNG and decoded again. Pictures are tightly packed, four
// bytes per pixel, row by row, and the helpers return new ones without changing their input. The
// canvas cannot grow, so the test first adds up the row heights and then repeats the same vertical
// steps while placing; a change to one pass needs the same change in the other.
struct Picture {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};

// Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The caller then gets a 0 × 0 picture, over which the scaling, tiling and placing loops
// simply do nothing.
Picture picture_of(std::span<const std::uint8_t> bytes, bool jpeg) {
  Picture p;
  if (jpeg) {
    auto d = test::decode_jpeg(bytes);
    EXPECT_TRUE(d) << d.error();
    if (!d) return p;
    p.w = d->width;
    p.h = d->height;
    p.rgba.resize(std::size_t(p.w) * p.h * 4);
    for (std::size_t i = 0; i < std::size_t(p.w) * p.h; ++i) {
      // JPEG pixels have three bytes and no alpha, so each is widened to four and made opaque;
      // with alpha 0 it would vanish when composited.
      std::copy_n(&d->rgb[i * 3], 3, &p.rgba[i * 4]);
      p.rgba[i * 4 + 3] = 255;
    }
    return p;
  }
  auto d = test::decode_png(bytes);
  EXPECT_TRUE(d) << d.error();
  if (d) {
    p.w = d->width;
    p.h = d->height;
    p.rgba = std::move(d->rgba);
  }
  return p;
}

// Box average by an integer factor.
Picture shrunk(const Picture& src, std::uint32_t factor) {
  // Integer division drops columns and rows left over at the right and bottom, so the sums below
  // never read past the source. The factor must not be 0.
  Picture p{src.w / factor, src.h / factor, {}};
  p.rgba.resize(std::size_t(p.w) * p.h * 4);
  for (std::uint32_t y = 0; y < p.h; ++y)
    for (std::uint32_t x = 0; x < p.w; ++x)
      for (int k = 0; k < 4; ++k) {
        unsigned sum = 0;
        for (std::uint32_t dy = 0; dy < factor; ++dy)
          for (std::uint32_t dx = 0; dx < factor; ++dx)
            sum += src.rgba[((std::size_t(y) * factor + dy) * src.w + x * factor + dx) * 4 + std::size_t(k)];
        // The mean is truncated: for factor 2, samples 10, 20, 30 and 41 sum to 101 and give 25.
        p.rgba[(std::size_t(y) * p.w + x) * 4 + std::size_t(k)] = std::uint8_t(sum / (factor * factor));
      }
  return p;
}

// Coordinates wrap at the source size, so column src.w repeats column 0 and the seams meet in the
// middle of the result.
Picture tiled_2x2(const Picture& src) {
  Picture p{src.w * 2, src.h * 2, {}};
  p.rgba.resize(std::size_t(p.w) * p.h * 4);
  for (std::uint32_t y = 0; y < p.h; ++y)
    for (std::uint32_t x = 0; x < p.w; ++x)
      std::copy_n(&src.rgba[((std::size_t(y % src.h)) * src.w + x % src.w) * 4], 4,
                  &p.rgba[(std::size_t(y) * p.w + x) * 4]);
  return p;
}

class Sheet {
 public:
  Sheet(std::uint32_t w, std::uint32_t h) : w_(w), h_(h), rgba_(std::size_t(w) * h * 4) {
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        // Squares are 8 pixels wide: x = 0 to 7 on the top row gives 44, x = 8 to 15 gives 58.
        std::uint8_t v = ((x / 8 + y / 8) % 2) ? 58 : 44;
        std::uint8_t* px = &rgba_[(std::size_t(y) * w + x) * 4];
        px[0] = v;
        px[1] = v;
        px[2] = std::uint8_t(v + 6);
        px[3] = 255;
      }
  }

  // Straight-alpha "over", each source pixel enlarged to scale x scale.
  void place(const Picture& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t scale = 1) {
    for (std::uint32_t y = 0; y < p.h * scale; ++y)
      for (std::uint32_t x = 0; x < p.w * scale; ++x) {
        // Whatever passes the right or bottom edge is clipped, as writing it would wrap into the
        // next row or leave the buffer.
        if (x0 + x >= w_ || y0 + y >= h_) continue;
        const std::uint8_t* s = &p.rgba[(std::size_t(y / scale) * p.w + x / scale) * 4];
        std::uint8_t* d = &rgba_[(std::size_t(y0 + y) * w_ + x0 + x) * 4];
        // Adding 127 rounds to nearest: 200 at alpha 128 over 44 gives (25600 + 5588 + 127) / 255
        // = 122. The sheet's own alpha is left at 255.
        for (int k = 0; k < 3; ++k) d[k] = std::uint8_t((s[k] * s[3] + d[k] * (255 - s[3]) + 127) / 255);
      }
  }

  const std::vector<std::uint8_t>& rgba() const { return rgba_; }

 private:
  std::uint32_t w_, h_;
  std::vector<std::uint8_t> rgba_;
};

TEST(BuiltinContactSheet, writes_every_picture_onto_one_png) {
  constexpr std::uint32_t width = 1400, margin = 12, gap = 10;
  struct Row {
    IconFamily family;
    std::uint32_t scale;
  };
  const Row rows[] = {{IconFamily::SlotPlaceholder, 3}, {IconFamily::Condition, 5}, {IconFamily::MinimapFlag, 8},
                      {IconFamily::CombatControl, 3},   {IconFamily::Vip, 2},       {IconFamily::CreatureMarker, 7}};

  const Picture title = shrunk(picture_of(title_art_jpeg(), true), 2);
  const Picture icon = picture_of(window_icon_png(), false);
  const Picture tile = picture_of(background_tile_png(), false);
  const Picture scratch = picture_of(scratch_sheet_png(), false);
  // 1376 plus two margins of 12 is exactly the sheet width. A title that failed to decode has
  // width 0 and stops the test here.
  ASSERT_EQ(title.w, 1376u);

  std::uint32_t height = margin + title.h + gap + 256 + gap;
  for (const Row& r : rows) {
    // The first icon stands for its whole family, so a family must not be empty and its icons
    // should share one height.
    auto first = picture_of(icon_family(r.family)[0].bytes, false);
    height += first.h * r.scale + gap;
  }
  height += margin;

  Sheet sheet(width, height);
  std::uint32_t y = margin;
  sheet.place(title, margin, y);
  y += title.h + gap;
  std::uint32_t x = margin;
  // Tiling doubles each side and the doubled shrink factor undoes it, so each tiled version comes
  // out the same size as its single one.
  for (const Picture& p :
       {icon, tile, shrunk(tiled_2x2(tile), 2), shrunk(scratch, 8), shrunk(tiled_2x2(scratch), 16)}) {
    sheet.place(p, x, y);
    // Slots are 276 pixels apart, starting at 12, so the fifth starts at 1116 and ends at 1372,
    // inside the sheet.
    x += 256 + gap * 2;
  }
  y += 256 + gap;
  for (const Row& r : rows) {
    x = margin;
    std::uint32_t row_height = 0;
    for (const BuiltinImage& image : icon_family(r.family)) {
      Picture p = picture_of(image.bytes, false);
      sheet.place(p, x, y, r.scale);
      x += p.w * r.scale + gap;
      row_height = p.h * r.scale;
    }
    // x already includes the gap after the last icon. The check is not fatal, so a sheet with a
    // clipped row is still written and can be looked at.
    EXPECT_LE(x, width) << "row too wide for the sheet";
    y += row_height + gap;
  }

  const auto path = std::filesystem::path(KAVRA_BINARY_DIR) / "builtin_contact_sheet.png";
  auto written = test::write_rgba_png(path, sheet.rgba(), width, height);
  ASSERT_TRUE(written) << written.error();
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto back = test::decode_png(bytes);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->width, width);
  EXPECT_EQ(back->height, height);
}

}  // namespace
}  // namespace kavra::render
