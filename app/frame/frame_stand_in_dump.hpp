#pragma once
// FIXME: stand-in for the renderer's frame dump, until the render targets land there; the frame of
// the application state calls the renderer's dump_frame instead and this file goes.
//
// A dump reads a texture back and writes it as "frame-dumps/<stem>.png" (relative to the working
// folder, created with its parents): RGBA, 8 bits a channel, alpha 255. Failures are logged at
// warning level (kavra_app) and change nothing else.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gpu/gpu.hpp"

namespace kavra::app {

// w × h × 4 bytes from rows `pitch` bytes apart: (R, G, B, 255) per pixel, with red and blue
// swapped back for BGRA formats.
std::vector<std::uint8_t> dump_pixels(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t pitch, gpu::TextureFormat format);

// Nothing happens for a zero side. The texture needs copy-source usage.
void dump_frame(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat format,
                const gpu::Texture& texture, std::uint32_t width, std::uint32_t height, std::string_view stem);

// Milliseconds since 1970-01-01 00:00 UTC; 0 for a clock set earlier.
std::uint64_t dump_time_ms();

}  // namespace kavra::app
