#pragma once
// Frame dumps: a texture read back from the GPU and saved as a PNG file for inspection, plus the
// small text rules that live with this code.
//
// A dump blocks the main thread until the GPU has finished; it is a diagnostic tool. Failures are
// logged as warnings (target kavra_app) and change nothing else.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "gpu/gpu.hpp"

namespace kavra::app {

// The folder of frame dumps, relative to the working directory.
inline constexpr const char* k_frame_dump_folder = "frame-dumps";

// Reads mip level 0 of `texture` (which needs copy-source usage) back and saves its `size`
// pixels as "frame-dumps/<stem>.png": RGBA, 8 bits, alpha 255. A texture of a BGRA surface
// format is swizzled so that red stays red. A width or height of 0 does nothing.
void dump_frame(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat surface_format,
                const gpu::Texture& texture, std::array<std::uint32_t, 2> size, std::string_view stem);

// The same into another folder (created with any missing parents). The stem goes through
// core::sanitize_file_stem, and an empty stem is written as "_", so the file stays inside the
// folder and is never hidden.
void dump_frame_into(const std::filesystem::path& folder, const gpu::Device& device, const gpu::Queue& queue,
                     gpu::TextureFormat surface_format, const gpu::Texture& texture,
                     std::array<std::uint32_t, 2> size, std::string_view stem);

// The frame dump's name stamp: milliseconds since 1970-01-01 00:00 UTC, 0 before that.
std::uint64_t frame_dump_millis();

// Appends `text` with every line feed and carriage return replaced by one space.
void append_single_line(std::string& out, std::string_view text);

// Appends each byte as two lower-case hexadecimal digits, most significant first.
void bytes_to_hex(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace kavra::app
