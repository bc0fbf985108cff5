#include "assets/sprite_sheet.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "assets/asset_file.hpp"
#include "assets/byte_cursor.hpp"

namespace kavra::assets {

namespace {

// A data block: colour key (3 bytes, unused), the runs' byte count S (u16), then the runs.
constexpr std::size_t k_block_header_bytes = 5;
// The last run begins before the end S declares but may reach past it: its two counts, then the
// colours of the pixels it draws (at most a whole sprite's).
constexpr std::size_t k_last_run_overreach = 3 + 3 * k_sprite_pixels;
// Every byte one sprite's decoding can look at, from its offset on.
constexpr std::size_t k_block_read_limit = k_block_header_bytes + 0xFFFF + k_last_run_overreach;
// A single decode's first read: enough for the block of a sprite of a few thousand run bytes and
// the bytes its last run may reach, so that most sprites take one read.
constexpr std::size_t k_single_read_ahead = 8192;
static_assert(SpriteRunDecoder::k_read_bytes >= k_block_read_limit);

struct SprTable {
  std::uint32_t signature = 0;
  std::vector<std::uint32_t> offsets;
};

// The header and offset table at the start of `bytes` (the whole file, or as much of its start
// as the table can take).
AssetResult<SprTable> parse_table(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  auto signature = cursor.read_u32();
  if (!signature) return std::unexpected(std::move(signature.error()));
  auto count = cursor.read_u16();
  if (!count) return std::unexpected(std::move(count.error()));

  // Only as many entries as the file can hold are allocated; a table cut short fails at the
  // first entry that is not wholly present.
  std::vector<std::uint32_t> offsets(std::min<std::size_t>(*count, cursor.remaining() / 4));
  if (auto table = cursor.read_u32_array(offsets); !table) {
    return std::unexpected(std::move(table.error()));
  }
  if (offsets.size() < *count) {
    return std::unexpected(AssetError::UnexpectedEof{"u32", cursor.position()});
  }
  return SprTable{*signature, std::move(offsets)};
}

// Draws the sprite whose data block begins at file offset `base`. `bytes` are the file's bytes
// from `base` on, as many as were read (at least k_block_read_limit of them unless the file ends
// sooner); `file_end` is where the file ends. A run must lie wholly before `file_end` even where
// only part of it is drawn. Errors name the file offset of the read that failed.
AssetResult<void> decode_block(std::span<const std::uint8_t> bytes, std::size_t base, std::size_t file_end,
                               std::uint8_t* dst) {
  const auto eof = [base](std::string_view what, std::size_t at) {
    return std::unexpected(AssetError(AssetError::UnexpectedEof{what, base + at}));
  };
  const auto u16_at = [&bytes](std::size_t at) { return static_cast<std::size_t>(bytes[at] | (bytes[at + 1] << 8)); };
  const std::size_t n = bytes.size();
  if (n < 3) return eof("skip", 0);
  if (n < k_block_header_bytes) return eof("u16", 3);
  const std::size_t end = k_block_header_bytes + u16_at(3);

  std::size_t at = k_block_header_bytes;
  std::size_t pixel = 0;
  while (at < end) {
    if (at + 2 > n) return eof("u16", at);
    pixel += u16_at(at);
    if (pixel >= k_sprite_pixels) break;
    if (at + 4 > n) return eof("u16", at + 2);
    const std::size_t coloured = u16_at(at + 2);
    const std::size_t colours = at + 4;
    // The whole run must be in the file; only the pixels it draws are looked at.
    const std::size_t drawn = std::min<std::size_t>(coloured, k_sprite_pixels - pixel);
    if (base + colours + 3 * coloured > file_end || colours + 3 * drawn > n) return eof("raw bytes", colours);

    const std::uint8_t* src = bytes.data() + colours;
    std::uint8_t* px = dst + pixel * 4;
    for (std::size_t i = 0; i < drawn; ++i) {
      px[0] = src[0];
      px[1] = src[1];
      px[2] = src[2];
      px[3] = 255;
      px += 4;
      src += 3;
    }
    pixel += coloured;
    at = colours + 3 * coloured;
    if (pixel >= k_sprite_pixels) break;
  }
  return {};
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] Opening
//-------------------------------------------------------------------------------------------------

AssetResult<SpriteSheet> parse_spr(std::vector<std::uint8_t> bytes) {
  auto table = parse_table(bytes);
  if (!table) return std::unexpected(std::move(table.error()));
  SpriteSheet sheet;
  sheet.data = std::move(bytes);
  sheet.offsets = std::move(table->offsets);
  sheet.signature = table->signature;
  return sheet;
}

AssetResult<SpriteSheet> open_spr(const std::filesystem::path& path) {
  auto file = OpenAssetFile::open(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // The header and the longest table there can be: what parsing the whole file would look at.
  std::vector<std::uint8_t> head(std::min<std::size_t>((*file)->size(), 6 + std::size_t{4} * 0xFFFF));
  auto got = (*file)->read_at(0, head);
  if (!got) return std::unexpected(std::move(got.error()));
  head.resize(*got);
  auto table = parse_table(head);
  if (!table) return std::unexpected(std::move(table.error()));
  SpriteSheet sheet;
  sheet.file = std::move(*file);
  sheet.offsets = std::move(table->offsets);
  sheet.signature = table->signature;
  return sheet;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Decoding
//-------------------------------------------------------------------------------------------------

SpriteRunDecoder::SpriteRunDecoder(const SpriteSheet& sheet) : sheet_(sheet), read_ahead_(k_read_bytes) {
  if (sheet.file) {
    owned_.resize(k_read_bytes);
    buffer_ = owned_;
  }
}

SpriteRunDecoder::SpriteRunDecoder(const SpriteSheet& sheet, std::span<std::uint8_t> buffer, std::size_t read_ahead)
    : sheet_(sheet), buffer_(buffer), read_ahead_(read_ahead) {}

AssetResult<void> SpriteRunDecoder::decode_into(std::uint16_t id, std::span<std::uint8_t, k_sprite_bytes> out) {
  std::memset(out.data(), 0, out.size());
  if (id == 0) return {};

  const std::size_t index = id - 1u;
  const std::vector<std::uint32_t>& offsets = sheet_.offsets;
  if (index >= offsets.size()) {
    const std::size_t k = index - offsets.size();
    if (k < sheet_.appended.size()) {
      std::memcpy(out.data(), sheet_.appended[k].data(), k_sprite_bytes);
      return {};
    }
    return std::unexpected(AssetError::SpriteOutOfRange{id, static_cast<std::uint32_t>(sheet_.sprite_count())});
  }

  const std::uint32_t offset = offsets[index];
  if (offset == 0) return {};
  if (sheet_.file) return decode_from_file(offset, out.data());
  const std::span<const std::uint8_t> data(sheet_.data);
  return decode_block(data.subspan(std::min<std::size_t>(offset, data.size())), offset, data.size(), out.data());
}

AssetResult<void> SpriteRunDecoder::cover(std::size_t offset, std::size_t count) {
  if (offset >= window_start_ && offset - window_start_ <= window_size_) {
    if (window_at_end_ || window_size_ - (offset - window_start_) >= count) return {};
  }
  const std::size_t want = std::min(buffer_.size(), std::max(count, read_ahead_));
  auto got = sheet_.file->read_at(offset, buffer_.first(want));
  if (!got) {
    window_size_ = 0;
    window_at_end_ = false;
    return std::unexpected(std::move(got.error()));
  }
  window_start_ = offset;
  window_size_ = *got;
  window_at_end_ = *got < want;
  return {};
}

AssetResult<void> SpriteRunDecoder::decode_from_file(std::size_t offset, std::uint8_t* out) {
  const std::size_t file_size = sheet_.file->size();
  if (offset >= file_size) return decode_block({}, offset, file_size, out);
  if (auto header = cover(offset, k_block_header_bytes); !header) return header;
  const auto held = [&] { return window_size_ - (offset - window_start_); };
  if (held() >= k_block_header_bytes) {
    const std::uint8_t* block = buffer_.data() + (offset - window_start_);
    const std::size_t runs = block[3] | (block[4] << 8);
    if (auto whole = cover(offset, k_block_header_bytes + runs + k_last_run_overreach); !whole) return whole;
  }
  // A read that stopped early means the file was cut short since it was opened: it ends there now.
  const std::size_t file_end = window_at_end_ ? std::min(file_size, window_start_ + window_size_) : file_size;
  const std::span<const std::uint8_t> bytes(buffer_.data() + (offset - window_start_),
                                            std::min(held(), file_end - offset));
  return decode_block(bytes, offset, file_end, out);
}

AssetResult<void> SpriteSheet::decode_sprite_into(std::uint16_t id, std::span<std::uint8_t, k_sprite_bytes> out) const {
  if (!file) return SpriteRunDecoder(*this, {}, 0).decode_into(id, out);
  // Room for any one sprite's bytes; a well-formed sprite takes one read.
  std::array<std::uint8_t, k_block_read_limit> scratch;
  return SpriteRunDecoder(*this, scratch, k_single_read_ahead).decode_into(id, out);
}

AssetResult<SpritePixels> SpriteSheet::decode_sprite(std::uint16_t id) const {
  // One named result, so the picture is built in the caller's storage without a copy.
  AssetResult<SpritePixels> result{std::in_place};
  if (auto decoded = decode_sprite_into(id, *result); !decoded) {
    result = std::unexpected(std::move(decoded.error()));
  }
  return result;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Appended and high-resolution pictures
//-------------------------------------------------------------------------------------------------

AssetResult<std::uint16_t> SpriteSheet::append_sprites(std::vector<SpritePixels> blocks) {
  const std::size_t last = sprite_count() + std::max<std::size_t>(blocks.size(), 1);
  if (last > k_last_appendable_sprite_id) {
    return std::unexpected(AssetError::SpriteOutOfRange{0xFFFF, static_cast<std::uint32_t>(last)});
  }
  const auto first = static_cast<std::uint16_t>(sprite_count() + 1);
  appended.insert(appended.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
  return first;
}

void SpriteSheet::set_hi_res_image(std::uint16_t id, std::vector<std::uint8_t> rgba) {
  hi_res.insert_or_assign(id, std::move(rgba));
}

std::optional<std::span<const std::uint8_t>> SpriteSheet::hi_res_image(std::uint16_t id) const {
  const auto found = hi_res.find(id);
  if (found == hi_res.end()) return std::nullopt;
  return std::span<const std::uint8_t>(found->second);
}

std::optional<std::uint32_t> SpriteSheet::hi_res_size(std::uint16_t id) const {
  const auto found = hi_res.find(id);
  if (found == hi_res.end()) return std::nullopt;
  switch (found->second.size()) {
    case 0x10000:
      return 128;
    case 0x40000:
      return 256;
    default:
      return 64;
  }
}

std::vector<std::uint16_t> SpriteSheet::hi_res_ids() const {
  std::vector<std::uint16_t> ids;
  ids.reserve(std::max<std::size_t>(hi_res.size(), 4));
  for (const auto& entry : hi_res) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace kavra::assets
