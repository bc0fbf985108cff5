/*
 * Turns pictures or colour runs into sprite data blocks and puts them together as a whole sprite
 * file, in memory or on disk. A picture passes through runs_from_pixels and encode_sprite_data to
 * become a block, while pixels_from_runs goes the other way. SprWriter only collects entries; the
 * layout is worked out in bytes(), because the blocks start after a table whose length depends on
 * the number of entries.
 */
#include "tests/support/spr_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/le_bytes.hpp"

namespace kavra::test {
namespace {}  // namespace

std::vector<std::uint8_t> encode_sprite_data(std::span<const SpriteRun> runs, Rgb key) {
  std::vector<std::uint8_t> runs_bytes;
  for (const SpriteRun& run : runs) {
    core::append_le16(runs_bytes, run.transparent);
    // This cast can't cut a count unnoticed: more than 65535 pixels take over 196605 bytes, which
    // the size check below rejects.
    core::append_le16(runs_bytes, static_cast<std::uint16_t>(run.pixels.size()));
    for (const Rgb& px : run.pixels) {
      runs_bytes.push_back(px.r);
      runs_bytes.push_back(px.g);
      runs_bytes.push_back(px.b);
    }
  }
  // The block stores the run size in 16 bits. A fully coloured sprite of 1024 pixels needs 4 + 3 *
  // 1024 = 3076 bytes, far below the limit.
  if (runs_bytes.size() > 0xFFFF) throw std::length_error("sprite runs exceed 65535 bytes");
  std::vector<std::uint8_t> block{key.r, key.g, key.b};
  core::append_le16(block, static_cast<std::uint16_t>(runs_bytes.size()));
  block.insert(block.end(), runs_bytes.begin(), runs_bytes.end());
  return block;
}

// Walks the picture once, taking clear pixels and then coloured ones for each run. Two clear
// pixels, three coloured and the rest clear give one run with transparent = 2 and three pixels; a
// wholly clear picture gives no runs. Partial alpha is not kept, so it comes back from
// pixels_from_runs as 255.
std::vector<SpriteRun> runs_from_pixels(const assets::SpritePixels& pixels) {
  std::vector<SpriteRun> runs;
  std::size_t p = 0;
  while (p < assets::k_sprite_pixels) {
    SpriteRun run;
    while (p < assets::k_sprite_pixels && pixels[4 * p + 3] == 0) {
      ++run.transparent;
      ++p;
    }
    if (p == assets::k_sprite_pixels) break;  // trailing clear pixels need no run
    while (p < assets::k_sprite_pixels && pixels[4 * p + 3] != 0) {
      run.pixels.push_back(Rgb{pixels[4 * p], pixels[4 * p + 1], pixels[4 * p + 2]});
      ++p;
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

assets::SpritePixels pixels_from_runs(std::span<const SpriteRun> runs) {
  assets::SpritePixels out{};
  std::size_t p = 0;
  for (const SpriteRun& run : runs) {
    // Skipped pixels stay clear because the picture starts zeroed. The skip alone may pass the
    // end, so the position is tested before any write.
    p += run.transparent;
    if (p >= assets::k_sprite_pixels) break;
    for (const Rgb& px : run.pixels) {
      if (p >= assets::k_sprite_pixels) break;
      out[4 * p] = px.r;
      out[4 * p + 1] = px.g;
      out[4 * p + 2] = px.b;
      out[4 * p + 3] = 255;
      ++p;
    }
    if (p >= assets::k_sprite_pixels) break;
  }
  return out;
}

std::uint16_t SprWriter::add_runs(std::vector<SpriteRun> runs) { return add_data(encode_sprite_data(runs)); }

std::uint16_t SprWriter::add_pixels(const assets::SpritePixels& pixels) { return add_runs(runs_from_pixels(pixels)); }

std::uint16_t SprWriter::add_data(std::vector<std::uint8_t> block) {
  entries_.push_back(Entry{Entry::Kind::Data, std::move(block), 0});
  // The size after the push is the id, so ids count from 1 and entry i has id i + 1.
  return static_cast<std::uint16_t>(entries_.size());
}

std::uint16_t SprWriter::add_empty() {
  entries_.push_back(Entry{Entry::Kind::Empty, {}, 0});
  return static_cast<std::uint16_t>(entries_.size());
}

std::uint16_t SprWriter::add_offset(std::uint32_t offset) {
  entries_.push_back(Entry{Entry::Kind::Fixed, {}, offset});
  return static_cast<std::uint16_t>(entries_.size());
}

SprWriter& SprWriter::declared_count(std::uint16_t count) {
  declared_count_ = count;
  return *this;
}

std::uint32_t SprWriter::data_offset(std::uint16_t id) const {
  // The header takes 6 bytes (signature 4, count 2) and the table 4 per entry. With three entries
  // whose first two blocks are 10 and 20 bytes, sprite 3 starts at 6 + 12 + 30 = 48. A later add
  // moves every block by 4.
  std::uint32_t offset = 6 + 4 * static_cast<std::uint32_t>(entries_.size());
  for (std::size_t i = 0; i + 1 < id && i < entries_.size(); ++i) {
    offset += static_cast<std::uint32_t>(entries_[i].block.size());
  }
  return offset;
}

std::vector<std::uint8_t> SprWriter::bytes() const {
  std::vector<std::uint8_t> out;
  core::append_le32(out, signature_);
  // A declared count changes only this field; the table still gets one offset per entry.
  core::append_le16(out, declared_count_.value_or(static_cast<std::uint16_t>(entries_.size())));
  std::uint32_t offset = 6 + 4 * static_cast<std::uint32_t>(entries_.size());
  for (const Entry& e : entries_) {
    switch (e.kind) {
      case Entry::Kind::Data:
        core::append_le32(out, offset);
        offset += static_cast<std::uint32_t>(e.block.size());
        break;
      case Entry::Kind::Empty:
        core::append_le32(out, 0);
        break;
      case Entry::Kind::Fixed:
        core::append_le32(out, e.fixed_offset);
        break;
    }
  }
  // Blocks must follow in table order, since the offsets above were summed that way. Empty and
  // Fixed entries have no block and add nothing.
  for (const Entry& e : entries_) out.insert(out.end(), e.block.begin(), e.block.end());
  return out;
}

SprFileOnDisk::SprFileOnDisk(std::span<const std::uint8_t> bytes) {
  // The process id separates test programs running at once, and the counter separates files within
  // one program.
  static std::atomic<unsigned> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kavra-spr-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".spr");
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings a buffered write error out while the constructor can still report it.
  if (!out.flush()) throw std::runtime_error("cannot write " + path_.string());
}

SprFileOnDisk::~SprFileOnDisk() {
  // With an error code, remove reports failure without throwing, which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace kavra::test
