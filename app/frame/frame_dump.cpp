/*
 * Copies a texture from the GPU into a PNG file and decides, frame by frame, whether such a copy
 * is due. A dump runs straight through: texture to mappable buffer, blocking wait, repacking into
 * tight RGBA rows, then a temporary file renamed into place. The frame step does not touch the GPU
 * itself; it hands file stems to the caller's writers and keeps its state in the schedule passed
 * in. Text helpers for the log line and for hexadecimal output complete it.
 */
#include "app/frame/frame_dump.hpp"

#include <png.h>

#include <chrono>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/file_stem.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {
namespace {

constexpr std::string_view k_target = "kavra_app";

// Every format not listed here is read as four bytes per pixel in RGBA order.
bool is_bgra(gpu::TextureFormat format) {
  return format == gpu::TextureFormat::Bgra8Unorm || format == gpu::TextureFormat::Bgra8UnormSrgb;
}

// Rounds the row size up to the alignment that texture-to-buffer copies demand. With an alignment
// of 256, a width of 100 gives 400 bytes and a pitch of 512. The sum is made in 64 bits so that
// width * 4 cannot wrap before the rounding.
std::uint32_t row_pitch(std::uint32_t width) {
  const std::uint64_t bytes = std::uint64_t{width} * 4;
  const std::uint64_t align = gpu::copy_bytes_per_row_alignment;
  return static_cast<std::uint32_t>((bytes + align - 1) / align * align);
}

// Returns nothing on success and the failure text otherwise. `rgba` must hold width * height * 4
// bytes without row padding, since the stride passed to libpng is width * 4.
std::optional<std::string> write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  // Written beside its place and renamed into it, so that no reader ever sees half a picture.
  std::filesystem::path partial = path;
  // The temporary file stays in the target's folder, so the rename does not have to cross file
  // systems.
  partial.replace_filename("." + path.filename().string() + ".part");
  if (!png_image_write_to_file(&image, partial.c_str(), 0, rgba.data(), static_cast<png_int_32>(width * 4), nullptr)) {
    std::string message = image.message[0] != '\0' ? image.message : "cannot write " + path.string();
    png_image_free(&image);
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return message;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return "cannot write " + path.string();
  }
  return std::nullopt;
}

}  // namespace

bool dump_frame(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat surface_format,
                const gpu::Texture& texture, std::array<std::uint32_t, 2> size, std::string_view stem) {
  return dump_frame_into(k_frame_dump_folder, device, queue, surface_format, texture, size, stem);
}

bool dump_frame_into(const std::filesystem::path& folder, const gpu::Device& device, const gpu::Queue& queue,
                     gpu::TextureFormat surface_format, const gpu::Texture& texture, std::array<std::uint32_t, 2> size,
                     std::string_view stem) {
  const auto [width, height] = size;
  // Leaves before any GPU object is made, and without a warning.
  if (width == 0 || height == 0) return false;

  const std::uint32_t pitch = row_pitch(width);
  const gpu::Buffer readback = device.create_buffer({"kavra-app frame dump readback", std::uint64_t{pitch} * height,
                                                     gpu::BufferUsage::MapRead | gpu::BufferUsage::CopyDst});
  gpu::CommandEncoder encoder = device.create_command_encoder({"kavra-app frame dump encoder"});
  encoder.copy_texture_to_buffer({texture, 0, {0, 0, 0}, gpu::TextureAspect::All}, {readback, {0, pitch, height}},
                                 {width, height, 1});
  queue.submit(encoder.finish());

  // The map's completion arrives inside the poll; no message at all counts as a failure.
  auto completion = std::make_shared<std::optional<std::expected<void, std::string>>>();
  readback.map_async(gpu::MapMode::Read,
                     [completion](std::expected<void, std::string> result) { *completion = std::move(result); });
  device.poll(gpu::Maintain::Wait);
  // The outer optional tells whether the callback ran, the inner value whether the mapping
  // succeeded; both must hold before the range is read.
  if (!completion->has_value() || !completion->value().has_value()) {
    log::warn(k_target, "frame dump: buffer map failed");
    return false;
  }
  const auto mapped = readback.get_mapped_range();
  if (!mapped) {
    log::warn(k_target, "frame dump: get_mapped_range failed: {}", mapped.error());
    readback.unmap();
    return false;
  }

  const bool bgra = is_bgra(surface_format);
  std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    // Source rows are `pitch` bytes apart, output rows width * 4. With a width of 100 and a pitch
    // of 512, row 2 is read from byte 1024 and written at byte 800.
    const std::uint8_t* row = mapped->data() + std::size_t{y} * pitch;
    std::uint8_t* out = rgba.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t{x} * 4;
      out[x * 4 + 0] = bgra ? p[2] : p[0];
      out[x * 4 + 1] = p[1];
      out[x * 4 + 2] = bgra ? p[0] : p[2];
      out[x * 4 + 3] = 255;
    }
  }
  // `mapped` must not be read after this; the file is written from the copy in `rgba`.
  readback.unmap();

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    log::warn(k_target, "frame dump: mkdir failed: {}", error.message());
    return false;
  }
  std::string file_stem = core::sanitize_file_stem(stem);
  if (file_stem.empty()) file_stem = "_";
  if (const auto failure = write_png(folder / (file_stem + ".png"), width, height, rgba)) {
    log::warn(k_target, "frame dump: save failed: {}", *failure);
    return false;
  }
  return true;
}

namespace {

// An empty span gives "[]".
std::string float_list(std::span<const float> values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ", ";
    out += core::float_text(values[i]);
  }
  return out + "]";
}

}  // namespace

// The label "camera" shows `world_camera`, and "visual" shows `camera_centre`.
std::string frame_dump_line(std::uint64_t stamp, const FrameDumpFacts& facts) {
  const std::string rect = facts.game_view ? "Some(" + float_list(*facts.game_view) + ")" : "None";
  return fmt::format("frame dump {}: display_scale {} | render_zoom {} | rect {} | camera {} | visual {} | floor {}",
                     stamp, core::float_text(facts.display_scale), core::float_text(facts.render_zoom), rect,
                     float_list(facts.world_camera), float_list(facts.camera_centre), facts.viewed_floor);
}

DumpOutcome dump_step(FrameDumpSchedule& schedule, std::chrono::steady_clock::time_point now,
                      const DumpWriter& dump_world, const DumpWriter* dump_screen, const FrameDumpFacts& facts) {
  // The deadline only raises the request flag, so a key press in the same frame still leads to a
  // single dump.
  if (schedule.autodump_ms_deadline && now >= *schedule.autodump_ms_deadline) {
    schedule.autodump_ms_deadline.reset();
    schedule.frame_dump_requested = true;
  }
  if (!schedule.frame_dump_requested) return DumpOutcome::NotDumped;
  // Cleared before writing, so a failed dump is not tried again on the next frame.
  schedule.frame_dump_requested = false;
  // One stamp serves both images and the log line, which lets them be matched up later.
  const std::uint64_t stamp = frame_dump_millis();
  const std::string suffix = std::to_string(stamp);
  bool written = dump_world("world-" + suffix);
  // The writer stands left of &&, so the screen image is attempted even when the world image
  // failed.
  if (dump_screen != nullptr) written = (*dump_screen)("screen-" + suffix) && written;
  // Only the presence of this deadline is tested here, not its time.
  if (schedule.auto_dump_deadline) {
    // Dump-and-exit reports an image it could not write through the exit code.
    return written ? DumpOutcome::ExitWritten : DumpOutcome::ExitFailed;
  }
  log::info(k_target, "{}", frame_dump_line(stamp, facts));
  return DumpOutcome::Dumped;
}

// Uses the wall clock, unlike the schedule's steady clock, so stamps can repeat or go backwards
// when the system time is changed.
std::uint64_t frame_dump_millis() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// Keeps what `out` already holds. The high half of each byte comes first: 0x2F appends "2f".
void bytes_to_hex(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char k_digits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += k_digits[b >> 4];
    out += k_digits[b & 0x0F];
  }
}

}  // namespace kavra::app
