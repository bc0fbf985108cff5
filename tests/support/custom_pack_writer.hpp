#pragma once
// Writes custom content packs for tests: a fresh temporary pack folder with an "items.toml" and
// PNG sheets, plus the pictures and the PNG and JPEG encodings the sheets are made of.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "assets/custom_pack.hpp"
#include "core/text.hpp"

namespace kavra::test {

// An RGBA picture, 8 bits per channel, rows from the top.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  static Picture filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a);
  // Every tile of `edge` pixels gets its own opaque colour: red = tile column, green = tile row,
  // blue = `tag`. So a cut sprite tells which tile it came from (see tile_colour).
  static Picture tiles(std::uint32_t across, std::uint32_t down, std::uint32_t edge, std::uint8_t tag = 7);

  void set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return rgba.data() + (std::size_t{y} * width + x) * 4;
  }
};

// The colour Picture::tiles gives the tile at (column, row).
struct TileColour {
  std::uint8_t r, g, b, a;
};
TileColour tile_colour(std::uint32_t column, std::uint32_t row, std::uint8_t tag = 7);

// How the PNG stores the picture.
enum class PngLayout : std::uint8_t {
  Rgba8,   // colour with alpha, 8 bits
  Rgb8,    // colour without alpha (the picture's alpha is dropped)
  Gray8,   // grey without alpha (the red channel is taken)
  Rgba16,  // colour with alpha, 16 bits per channel (each value v written as v * 257)
};

std::vector<std::uint8_t> encode_png(const Picture& picture, PngLayout layout = PngLayout::Rgba8);

// How the JPEG stores the picture (always without alpha): colour, or grey from the red channel.
enum class JpegLayout : std::uint8_t { Rgb, Gray };

// A JPEG at the highest quality, without chroma subsampling.
std::vector<std::uint8_t> encode_jpeg(const Picture& picture, JpegLayout layout = JpegLayout::Rgb);

// A PNG that declares a width x height RGBA image in its header and has an empty image data
// chunk, for tests of the decoder's size limit.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height);

// A temporary folder holding the pack folder "custom"; removed again when the writer goes.
class CustomPackWriter {
 public:
  CustomPackWriter();
  ~CustomPackWriter();
  CustomPackWriter(const CustomPackWriter&) = delete;
  CustomPackWriter& operator=(const CustomPackWriter&) = delete;

  // The pack folder (created).
  const std::filesystem::path& dir() const { return dir_; }
  // The temporary folder around it, for files that must lie outside the pack.
  const std::filesystem::path& root() const { return root_; }

  CustomPackWriter& manifest(std::string_view text);
  CustomPackWriter& sheet(std::string_view name, const Picture& picture, PngLayout layout = PngLayout::Rgba8);
  CustomPackWriter& file(std::string_view name, std::string_view bytes);
  CustomPackWriter& file(std::string_view name, const std::vector<std::uint8_t>& bytes);

  // A complete pack: items 600 ("iron axe", two frames, frame_ms 200) and 603 (2x1 tiles,
  // scale 2, soft alpha, light), creature 5 with a mask, override of item 100 ("old shield").
  CustomPackWriter& example();

 private:
  std::filesystem::path root_;
  std::filesystem::path dir_;
};

// A sheet source without files, for the fuzz target and its seed replay: a name of the form
// "<width>x<height>.png" is an image of that size (at most 4096 pixels) with a pattern whose
// alpha runs through every value; any other name fails as a missing file would.
inline assets::PackImageSource sheets_sized_by_name() {
  return [](std::string_view name, bool soft_alpha) -> assets::AssetResult<assets::PackImage> {
    const auto refuse = [&] {
      return std::unexpected<assets::AssetError>(
          assets::AssetError::CustomPack{"pack", std::string(name) + ": No such file or directory"});
    };
    if (name.size() < 4 || name.substr(name.size() - 4) != ".png") return refuse();
    const std::string_view size = name.substr(0, name.size() - 4);
    const std::size_t x = size.find('x');
    if (x == std::string_view::npos) return refuse();
    const auto width = core::parse_u32(size.substr(0, x));
    const auto height = core::parse_u32(size.substr(x + 1));
    if (!width || !height || std::uint64_t{*width} * *height > 4096) return refuse();
    assets::PackImage image{std::vector<std::uint8_t>(std::size_t{*width} * *height * 4), *width, *height, soft_alpha};
    for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i * 37 + i / 4);
    return image;
  };
}

}  // namespace kavra::test
