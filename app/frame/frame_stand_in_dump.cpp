/*
 * Reads a GPU texture back to the CPU and writes it as a PNG. The texture is copied into a
 * mappable buffer, the calling thread waits for the mapping, and the padded rows become tight RGBA
 * before the buffer is unmapped and the file written. Each failure is logged and ends the dump
 * without reaching the caller.
 */
#include "app/frame/frame_stand_in_dump.hpp"

#include <png.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/log.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view k_target = "kavra_app";
}  // namespace

std::vector<std::uint8_t> dump_pixels(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                                      std::uint32_t pitch, gpu::TextureFormat format) {
  const bool bgra = format == gpu::TextureFormat::Bgra8Unorm || format == gpu::TextureFormat::Bgra8UnormSrgb;
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Input rows are pitch bytes apart, output rows width * 4: with width 100 and pitch 512, row
      // 1 starts at byte 512 in and 400 out.
      const std::uint8_t* in = &rows[std::size_t{y} * pitch + std::size_t{x} * 4];
      std::uint8_t* out = &pixels[(std::size_t{y} * width + x) * 4];
      out[0] = bgra ? in[2] : in[0];
      out[1] = in[1];
      out[2] = bgra ? in[0] : in[2];
      out[3] = 255;
    }
  }
  return pixels;
}

void dump_frame(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat format,
                const gpu::Texture& texture, std::uint32_t width, std::uint32_t height, std::string_view stem) {
  if (width == 0 || height == 0) return;
  const std::uint32_t align = gpu::copy_bytes_per_row_alignment;
  // Texture copies need aligned rows, so the row size is rounded up: 400 bytes become 512 at an
  // alignment of 256.
  const std::uint32_t pitch = (width * 4 + align - 1) / align * align;
  const gpu::Buffer buffer = device.create_buffer({"kavra-app frame dump readback", std::uint64_t{pitch} * height,
                                                   gpu::BufferUsage::MapRead | gpu::BufferUsage::CopyDst});
  gpu::CommandEncoder encoder = device.create_command_encoder({.label = "kavra-app frame dump encoder"});
  encoder.copy_texture_to_buffer({.texture = texture},
                                 {buffer, {.offset = 0, .bytes_per_row = pitch, .rows_per_image = height}},
                                 {width, height, 1});
  queue.submit(encoder.finish());

  std::optional<std::expected<void, std::string>> mapped;
  buffer.map_async(gpu::MapMode::Read, [&](std::expected<void, std::string> result) { mapped = std::move(result); });
  // The callback writes to the local mapped, so it has to run before this function returns;
  // waiting here sees to that. An empty outer optional means it never ran.
  device.poll(gpu::Maintain::Wait);
  if (!mapped || !*mapped) {
    log::warn(k_target, "frame dump: buffer map failed");
    return;
  }
  auto bytes = buffer.get_mapped_range();
  if (!bytes) {
    log::warn(k_target, "frame dump: get_mapped_range failed: {}", bytes.error());
    buffer.unmap();
    return;
  }
  // The mapped bytes are valid only until unmap, so the conversion makes its own copy first.
  const std::vector<std::uint8_t> pixels = dump_pixels(*bytes, width, height, pitch, format);
  buffer.unmap();

  const std::filesystem::path folder = "frame-dumps";
  std::error_code error;
  // A folder that already exists is not an error here.
  std::filesystem::create_directories(folder, error);
  if (error) {
    log::warn(k_target, "frame dump: mkdir failed: {}", error.message());
    return;
  }
  const std::filesystem::path file = folder / (std::string(stem) + ".png");
  // libpng's simplified API expects a zeroed struct with the version set before any call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), static_cast<png_int_32>(width * 4), nullptr)) {
    log::warn(k_target, "frame dump: save failed: {}: {}", file.string(), image.message);
  }
  png_image_free(&image);
}

std::uint64_t dump_time_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A negative count would wrap to a huge unsigned value.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace kavra::app
