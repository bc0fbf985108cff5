#include "assets/sprite_sheet.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "assets/byte_cursor.hpp"

namespace kavra::assets {

AssetResult<SpriteSheet> parse_spr(std::vector<std::uint8_t> bytes) {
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

  SpriteSheet sheet;
  sheet.data = std::move(bytes);
  sheet.offsets = std::move(offsets);
  sheet.signature = *signature;
  return sheet;
}

AssetResult<void> SpriteSheet::decode_sprite_into(std::uint16_t id, std::span<std::uint8_t, k_sprite_bytes> out) const {
  std::memset(out.data(), 0, out.size());
  if (id == 0) return {};

  const std::size_t index = id - 1u;
  if (index >= offsets.size()) {
    const std::size_t k = index - offsets.size();
    if (k < appended.size()) {
      std::memcpy(out.data(), appended[k].data(), k_sprite_bytes);
      return {};
    }
    return std::unexpected(AssetError::SpriteOutOfRange{id, static_cast<std::uint32_t>(sprite_count())});
  }

  const std::uint32_t offset = offsets[index];
  if (offset == 0) return {};

  ByteCursor cursor(data, offset);
  if (auto key = cursor.skip(3); !key) return key;  // colour key, unused
  auto run_bytes = cursor.read_u16();
  if (!run_bytes) return std::unexpected(std::move(run_bytes.error()));
  if (*run_bytes == 0) return {};

  const std::size_t end = static_cast<std::size_t>(offset) + 5 + *run_bytes;
  std::size_t pixel = 0;
  std::uint8_t* dst = out.data();
  for (;;) {
    auto transparent = cursor.read_u16();
    if (!transparent) return std::unexpected(std::move(transparent.error()));
    pixel += *transparent;
    if (pixel >= k_sprite_pixels) break;

    auto coloured = cursor.read_u16();
    if (!coloured) return std::unexpected(std::move(coloured.error()));
    // The whole run must be in the file even when only part of it lands in the picture.
    auto rgb = cursor.take(std::size_t{3} * *coloured);
    if (!rgb) return std::unexpected(std::move(rgb.error()));

    const std::size_t drawn = std::min<std::size_t>(*coloured, k_sprite_pixels - pixel);
    const std::uint8_t* src = rgb->data();
    std::uint8_t* px = dst + pixel * 4;
    for (std::size_t i = 0; i < drawn; ++i) {
      px[0] = src[0];
      px[1] = src[1];
      px[2] = src[2];
      px[3] = 255;
      px += 4;
      src += 3;
    }
    pixel += *coloured;
    if (pixel >= k_sprite_pixels || cursor.position() >= end) break;
  }
  return {};
}

AssetResult<SpritePixels> SpriteSheet::decode_sprite(std::uint16_t id) const {
  // One named result, so the picture is built in the caller's storage without a copy.
  AssetResult<SpritePixels> result{std::in_place};
  if (auto decoded = decode_sprite_into(id, *result); !decoded) {
    result = std::unexpected(std::move(decoded.error()));
  }
  return result;
}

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
