#pragma once
// Frame dumps: a texture read back from the GPU and saved as a PNG file for inspection, plus the
// small text rules that live with this code.
//
// A dump blocks the main thread until the GPU has finished; it is a diagnostic tool. Failures are
// logged as warnings (target kavra_app) and change nothing else.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gpu/gpu.hpp"

namespace kavra::app {

// The folder of frame dumps, relative to the working directory.
inline constexpr const char* k_frame_dump_folder = "frame-dumps";

// Reads mip level 0 of `texture` (which needs copy-source usage) back and saves its `size`
// pixels as "frame-dumps/<stem>.png": RGBA, 8 bits, alpha 255. A texture of a BGRA surface
// format is swizzled so that red stays red. A width or height of 0 does nothing. True when the
// file was written.
bool dump_frame(const gpu::Device& device, const gpu::Queue& queue, gpu::TextureFormat surface_format,
                const gpu::Texture& texture, std::array<std::uint32_t, 2> size, std::string_view stem);

// The same into another folder (created with any missing parents). The stem goes through
// core::sanitize_file_stem, and an empty stem is written as "_", so the file stays inside the
// folder and is never hidden.
bool dump_frame_into(const std::filesystem::path& folder, const gpu::Device& device, const gpu::Queue& queue,
                     gpu::TextureFormat surface_format, const gpu::Texture& texture, std::array<std::uint32_t, 2> size,
                     std::string_view stem);

// ---------------------------------------------------------------------------------------------
// The dump step of a frame
// ---------------------------------------------------------------------------------------------

// When the frame is dumped.
struct FrameDumpSchedule {
  // Set by F10 and the deadlines; cleared when the dump is taken.
  bool frame_dump_requested = false;
  // The one-shot dump (KAVRA_AUTODUMP_MS); cleared when it fires.
  std::optional<std::chrono::steady_clock::time_point> autodump_ms_deadline;
  // Dump and exit (KAVRA_AUTO_DUMP_SECS); never cleared.
  std::optional<std::chrono::steady_clock::time_point> auto_dump_deadline;
};

// What the dump's information line tells of the frame.
struct FrameDumpFacts {
  float display_scale = 1.0f;
  float render_zoom = 1.0f;
  // The game view rectangle (x, y, width, height); none when it is not visible.
  std::optional<std::array<float, 4>> game_view;
  std::array<float, 2> world_camera = {0.0f, 0.0f};
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
  std::uint8_t viewed_floor = 7;
};

// "frame dump <stamp>: display_scale 1 | render_zoom 1 | rect Some([0, 0, 480, 352]) |
// camera [176, 176] | visual [160, 160] | floor 7".
std::string frame_dump_line(std::uint64_t stamp, const FrameDumpFacts& facts);

// How the dump step ended.
enum class DumpOutcome : std::uint8_t {
  NotDumped,
  Dumped,
  // Dump-and-exit: the process is to end now, with exit code 0 when every image was written and
  // a failure code otherwise.
  ExitWritten,
  ExitFailed,
};

// Writes one image named by the stem; false when it could not be written.
using DumpWriter = std::function<bool(std::string_view stem)>;

// The frame's dump step, after the frame's submission: fires the one-shot deadline, takes a
// pending request (world image, then the screen image when `dump_screen` is given), and logs the
// information line unless the process is to exit.
DumpOutcome dump_step(FrameDumpSchedule& schedule, std::chrono::steady_clock::time_point now,
                      const DumpWriter& dump_world, const DumpWriter* dump_screen, const FrameDumpFacts& facts);

// The frame dump's name stamp: milliseconds since 1970-01-01 00:00 UTC, 0 before that.
std::uint64_t frame_dump_millis();

// Appends each byte as two lower-case hexadecimal digits, most significant first.
void bytes_to_hex(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace kavra::app
