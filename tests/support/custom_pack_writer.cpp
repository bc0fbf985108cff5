/*
 * Draws RGBA pictures in memory, encodes them to PNG or JPEG byte vectors, and writes packs of
 * such sheets below a temporary folder. Manifests, sheets and raw files all end in the same write
 * function, which creates missing subfolders and replaces an existing file, so calls can come in
 * any order and the last write to a name wins. The encoders touch no disk, so their bytes can also
 * go straight to a decoder.
 */
#include "tests/support/custom_pack_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace kavra::test {

namespace fs = std::filesystem;

Picture Picture::filled(std::uint32_t width, std::uint32_t height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a) {
  // Widening to size_t before the product keeps large sizes from wrapping in 32 bits; a 64x32
  // picture takes 8192 bytes.
  Picture picture{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    picture.rgba[i] = r;
    picture.rgba[i + 1] = g;
    picture.rgba[i + 2] = b;
    picture.rgba[i + 3] = a;
  }
  return picture;
}

// The casts keep the low eight bits, so column 256 gets the same red as column 0.
TileColour tile_colour(std::uint32_t column, std::uint32_t row, std::uint8_t tag) {
  return {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), tag, 255};
}

Picture Picture::tiles(std::uint32_t across, std::uint32_t down, std::uint32_t edge, std::uint8_t tag) {
  Picture picture = filled(across * edge, down * edge, 0, 0, 0, 0);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      // Integer division maps a pixel to its tile: with an edge of 32, x = 40 lies in column 1. An
      // edge of 0 gives an empty picture, so the division is not reached.
      const TileColour c = tile_colour(x / edge, y / edge, tag);
      picture.set(x, y, c.r, c.g, c.b, c.a);
    }
  }
  return picture;
}

void Picture::set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // Rows follow each other without padding: at width 64, pixel (2, 1) starts at byte (64 + 2) * 4
  // = 264. The range is not checked, so x and y must lie inside the picture.
  std::uint8_t* p = rgba.data() + (std::size_t{y} * width + x) * 4;
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

std::vector<std::uint8_t> encode_jpeg(const Picture& picture, JpegLayout layout) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // With libjpeg's standard handler a fatal error prints a message and exits the process instead
  // of returning here.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  const bool grey = layout == JpegLayout::Gray;
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; they also reset quality and
  // sampling, so those are set after.
  jpeg_set_defaults(&info);
  // The best quality without chroma subsampling: solid areas come back within a step or two.
  jpeg_set_quality(&info, 100, TRUE);
  // For RGB input the defaults store chroma at half resolution; factors of 1 for every component
  // keep it at full size.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  // Sized for three channels; a grey picture fills just the first width bytes.
  std::vector<std::uint8_t> row(std::size_t{picture.width} * 3);
  while (info.next_scanline < info.image_height) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.at(x, info.next_scanline);
      if (grey) {
        row[x] = p[0];
      } else {
        std::copy_n(p, 3, row.data() + std::size_t{x} * 3);
      }
    }
    JSAMPROW rows[] = {row.data()};
    // This call advances next_scanline, which is what ends the loop.
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and its size are final only once compression has finished. libjpeg took the buffer
  // from malloc and leaves it to the caller, so it is copied here and freed separately from info.
  std::vector<std::uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

std::vector<std::uint8_t> encode_png(const Picture& picture, PngLayout layout) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  // Both vectors are declared outside the switch because buffer may point into one of them until
  // the second write call is done.
  std::vector<std::uint8_t> pixels8;
  std::vector<std::uint16_t> pixels16;
  const void* buffer = nullptr;
  const std::size_t count = std::size_t{picture.width} * picture.height;
  switch (layout) {
    case PngLayout::Rgba8:
      image.format = PNG_FORMAT_RGBA;
      buffer = picture.rgba.data();
      break;
    case PngLayout::Rgb8:
      image.format = PNG_FORMAT_RGB;
      for (std::size_t i = 0; i < count; ++i) {
        pixels8.insert(pixels8.end(), picture.rgba.begin() + i * 4, picture.rgba.begin() + i * 4 + 3);
      }
      buffer = pixels8.data();
      break;
    case PngLayout::Gray8:
      image.format = PNG_FORMAT_GRAY;
      for (std::size_t i = 0; i < count; ++i) pixels8.push_back(picture.rgba[i * 4]);
      buffer = pixels8.data();
      break;
    case PngLayout::Rgba16:
      image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
      // Multiplying by 257 repeats the byte in both halves: 0x12 becomes 0x1212, and 255 becomes
      // 65535, the full 16-bit range.
      for (const std::uint8_t v : picture.rgba) pixels16.push_back(static_cast<std::uint16_t>(v * 257));
      buffer = pixels16.data();
      break;
  }
  png_alloc_size_t size = 0;
  // With a null destination libpng only reports the size needed. The stride of 0 means that rows
  // are packed without gaps.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, nullptr)) {
    throw std::runtime_error(std::string("PNG size query failed: ") + image.message);
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, nullptr)) {
    throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
  }
  out.resize(size);
  return out;
}

namespace {

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// The result is 57 bytes whatever size it declares: 8 for the signature, 25 for IHDR and 12 each
// for IDAT and IEND.
std::vector<std::uint8_t> png_header_only(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_u32_be(out, 13);  // IHDR length
  const std::size_t type_at = out.size();
  out.insert(out.end(), {'I', 'H', 'D', 'R'});
  put_u32_be(out, width);
  put_u32_be(out, height);
  out.insert(out.end(), {8 /*depth*/, 6 /*RGBA*/, 0 /*deflate*/, 0 /*filter*/, 0 /*no interlace*/});
  // A chunk's CRC covers its type and data but not its length field: 4 + 13 = 17 bytes from
  // type_at.
  put_u32_be(out, static_cast<std::uint32_t>(crc32(0, out.data() + type_at, 17)));
  // An empty IDAT and the IEND chunk, so that a reader reaches the image data.
  for (const char* type : {"IDAT", "IEND"}) {
    put_u32_be(out, 0);
    out.insert(out.end(), type, type + 4);
    // These chunks have no data, so the CRC covers just the four type letters.
    put_u32_be(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type), 4)));
  }
  return out;
}

CustomPackWriter::CustomPackWriter() {
  static std::atomic<unsigned> counter{0};
  // The process id keeps parallel test processes apart, and the counter keeps writers within one
  // process apart.
  root_ = fs::temp_directory_path() /
          ("kavra-pack-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  // Process ids are reused, so a folder left by an earlier run may have this name; its files must
  // not leak into the new pack.
  fs::remove_all(root_);
  dir_ = root_ / "custom";
  fs::create_directories(dir_);
}

CustomPackWriter::~CustomPackWriter() {
  std::error_code ignored;
  // The error_code overload does not report a failed removal by throwing, which in a destructor
  // would end the program.
  fs::remove_all(root_, ignored);
}

// Replaces the whole manifest: a call after example() drops its entries but leaves its sheets in
// place.
CustomPackWriter& CustomPackWriter::manifest(std::string_view text) { return file("items.toml", text); }

CustomPackWriter& CustomPackWriter::sheet(std::string_view name, const Picture& picture, PngLayout layout) {
  return file(name, encode_png(picture, layout));
}

CustomPackWriter& CustomPackWriter::file(std::string_view name, std::string_view bytes) {
  const fs::path path = dir_ / fs::path(std::string(name));
  // A name such as "sub/banner.png" needs its subfolder first, since opening a stream creates no
  // folders.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this check also catches that.
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return *this;
}

CustomPackWriter& CustomPackWriter::file(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return file(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

CustomPackWriter& CustomPackWriter::example() {
  manifest(R"(# Example pack: two new items, a one-tile gem drawn at half size, a creature with a
# recolouring mask and new art for item 100.

[[item]]
client_id = 600
sprite = "axe.png"
frames = 2
name = "iron axe"
pickupable = true
frame_ms = 200
slot = "right-hand"
attributes = { damage = 12, tags = ["sharp", "iron"], origin = { forge = "north" } }

[[item]]
client_id = 603
sprite = "sub/banner.png"
tiles = [2, 1]
scale = 2
soft_alpha = true
not_walkable = true
light = [3, 215]

[[item]]
client_id = 604
sprite = "gem.png"
scale = 2
display_scale = 0.5
name = "blue gem"

[[creature]]
looktype = 5
sprite = "knight.png"
mask = "knight_mask.png"
name = "Knight"

[[override]]
client_id = 100
sprite = "shield.png"
name = "old shield"
)");
  // Sheet sizes follow the manifest: entries with scale 2 use 64-pixel tiles and the others 32, so
  // the two axe frames make 64x32 and the banner 128x64. The mask has the same 96x128 grid as its
  // creature. Tags 1 to 6 differ per sheet, so a pixel's blue value tells which file it came from.
  sheet("axe.png", Picture::tiles(2, 1, 32, 1));
  sheet("sub/banner.png", Picture::tiles(2, 1, 64, 2));
  sheet("gem.png", Picture::tiles(1, 1, 64, 3));
  sheet("knight.png", Picture::tiles(3, 4, 32, 4));
  sheet("knight_mask.png", Picture::tiles(3, 4, 32, 5));
  sheet("shield.png", Picture::tiles(1, 1, 32, 6));
  return *this;
}

}  // namespace kavra::test
