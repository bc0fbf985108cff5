/*
 * Decodes a PNG held in memory with libpng's simplified API: the header gives the size, then the
 * pixels are read into one buffer.
 */
#include "app/shell/builtin_png.hpp"

#include <png.h>

namespace kavra::app {

std::expected<DecodedPng, std::string> decode_builtin_png(std::span<const std::uint8_t> bytes, PngChannels channels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(std::move(message));
  }
  image.format = channels == PngChannels::Rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
  DecodedPng out;
  out.width = image.width;
  out.height = image.height;
  // Needs the format set first, as the size counts its channels: 2 by 3 pixels take 24 bytes as
  // Rgba, 6 as Grey.
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(std::move(message));
  }
  return out;
}

}  // namespace kavra::app
