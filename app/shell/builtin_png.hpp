#pragma once
// Decoding the PNG pictures built into the program into plain pixel buffers.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kavra::app {

enum class PngChannels : std::uint8_t { Rgba, Grey };

struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 or 1 bytes a pixel
};

// The picture converted to 8-bit RGBA or 8-bit grey; the error is the decoder's description.
std::expected<DecodedPng, std::string> decode_builtin_png(std::span<const std::uint8_t> bytes, PngChannels channels);

}  // namespace kavra::app
