// Sprite-file reader: parse the offset table, then decode every sprite the sheet claims.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/sprite_sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto sheet = kavra::assets::parse_spr(std::vector<std::uint8_t>(data, data + size));
  if (!sheet) return 0;
  kavra::assets::SpritePixels pixels;
  const std::size_t count = sheet->sprite_count();
  for (std::size_t id = 0; id <= count + 1 && id <= 0xFFFF; ++id) {
    (void)sheet->decode_sprite_into(static_cast<std::uint16_t>(id), pixels);
  }
  return 0;
}
