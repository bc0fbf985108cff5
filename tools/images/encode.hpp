#pragma once
// Deterministic PNG and JPEG writers: no time stamps, fixed settings.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace kavra::gen {

enum class PngColour { Rgba, Grey };

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const std::vector<std::uint8_t>& pixels, int w, int h,
                                                                 PngColour colour);
// Baseline (sequential, Huffman) JPEG with three components.
std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg_rgb(const std::vector<std::uint8_t>& rgb, int w,
                                                                      int h, int quality);

}  // namespace kavra::gen
