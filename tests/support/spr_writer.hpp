#pragma once
// Writes sprite files (Kavra.spr) for tests and benchmarks: well-formed sprites from runs or
// from pictures, and raw data blocks for malformed ones.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "assets/sprite_sheet.hpp"

namespace kavra::test {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One run of a sprite: `transparent` clear pixels, then the coloured pixels.
struct SpriteRun {
  std::uint16_t transparent = 0;
  std::vector<Rgb> pixels;
};

// A sprite's data block: colour key (3 bytes), run byte count S (u16), then the runs.
std::vector<std::uint8_t> encode_sprite_data(std::span<const SpriteRun> runs, Rgb key = {255, 0, 255});

// The runs that draw a picture: pixels with alpha 0 are transparent, all others coloured.
std::vector<SpriteRun> runs_from_pixels(const assets::SpritePixels& pixels);

// The picture that `runs` decode to (pixels past 1023 dropped), for expected values in tests.
assets::SpritePixels pixels_from_runs(std::span<const SpriteRun> runs);

// Builds a sprite file: header (signature, N), offset table, then the data blocks in id order.
class SprWriter {
 public:
  explicit SprWriter(std::uint32_t signature = 0x5350524B) : signature_(signature) {}

  // Each adder returns the sprite id the entry gets (1 for the first).
  std::uint16_t add_runs(std::vector<SpriteRun> runs);
  std::uint16_t add_pixels(const assets::SpritePixels& pixels);
  // A data block written exactly as given (it may be malformed).
  std::uint16_t add_data(std::vector<std::uint8_t> block);
  // An offset entry of 0.
  std::uint16_t add_empty();
  // An offset entry pointing anywhere (past the end, into the table...).
  std::uint16_t add_offset(std::uint32_t offset);

  // Writes this N in the header instead of the number of added sprites.
  SprWriter& declared_count(std::uint16_t count);

  // File offset at which the data block of sprite `id` starts (valid after all sprites are added).
  std::uint32_t data_offset(std::uint16_t id) const;

  std::vector<std::uint8_t> bytes() const;

 private:
  struct Entry {
    enum class Kind { Data, Empty, Fixed } kind = Kind::Data;
    std::vector<std::uint8_t> block;
    std::uint32_t fixed_offset = 0;
  };
  std::uint32_t signature_;
  std::vector<Entry> entries_;
  std::optional<std::uint16_t> declared_count_;
};

// A sprite file written to the system's temporary folder, removed with the object.
class SprFileOnDisk {
 public:
  explicit SprFileOnDisk(std::span<const std::uint8_t> bytes);
  ~SprFileOnDisk();
  SprFileOnDisk(const SprFileOnDisk&) = delete;
  SprFileOnDisk& operator=(const SprFileOnDisk&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kavra::test
