#include "app/shell/demo_assets.hpp"

#include <array>

#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/fatal.hpp"
#include "core/le_bytes.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t k_demo_signature = 0x5A5A;

struct Rgb {
  std::uint8_t r, g, b;
};
constexpr std::array<Rgb, 4> k_sprite_colours = {{
    {60, 140, 60},  // 1: grass green, the ground
    {120, 90, 60},  // 2: brown
    {200, 60, 60},  // 3: red
    {60, 60, 200},  // 4: blue, the outfit
}};

// Header (signature u32, count u16), the offset table, then per sprite: colour key (3 bytes),
// data size u16, one run of 0 transparent and 1024 coloured pixels.
constexpr std::size_t k_spr_header = 4 + 2 + 4 * k_sprite_colours.size();  // 22
constexpr std::size_t k_sprite_block = 3 + 2 + 2 + 2 + 3 * 1024;           // 3081
constexpr std::size_t k_spr_size = k_spr_header + k_sprite_colours.size() * k_sprite_block;
static_assert(k_spr_size == 12346);

// A record of seven 1s (width, height, layers, pattern x, y, z, frames) and one sprite.
void put_simple_record(std::vector<std::uint8_t>& out, std::initializer_list<std::uint8_t> attributes,
                       std::uint16_t sprite_id) {
  out.insert(out.end(), attributes);
  out.push_back(0xFF);
  for (int i = 0; i < 7; ++i) out.push_back(1);
  core::append_le16(out, sprite_id);
}

}  // namespace

std::vector<std::uint8_t> demo_spr_bytes() {
  std::vector<std::uint8_t> out;
  out.reserve(k_spr_size);
  core::append_le32(out, k_demo_signature);
  core::append_le16(out, static_cast<std::uint16_t>(k_sprite_colours.size()));
  for (std::size_t k = 0; k < k_sprite_colours.size(); ++k) {
    core::append_le32(out, static_cast<std::uint32_t>(k_spr_header + k * k_sprite_block));
  }
  for (const Rgb& colour : k_sprite_colours) {
    out.insert(out.end(), {0, 0, 0});      // colour key
    core::append_le16(out, 4 + 3 * 1024);  // data size
    core::append_le16(out, 0);             // transparent pixels
    core::append_le16(out, 1024);          // coloured pixels
    for (int i = 0; i < 1024; ++i) out.insert(out.end(), {colour.r, colour.g, colour.b});
  }
  return out;
}

std::vector<std::uint8_t> demo_dat_bytes() {
  std::vector<std::uint8_t> out;
  core::append_le32(out, k_demo_signature);
  core::append_le16(out, 102);                // highest item id
  core::append_le16(out, 1);                  // highest outfit id
  core::append_le16(out, 0);                  // highest effect id
  core::append_le16(out, 0);                  // highest missile id
  put_simple_record(out, {0x00, 100, 0}, 1);  // item 100: ground, speed 100
  put_simple_record(out, {0x10}, 2);          // item 101: pickupable
  put_simple_record(out, {0x04}, 3);          // item 102: container
  put_simple_record(out, {}, 4);              // outfit 1
  return out;
}

AssetSet build_demo_assets() {
  auto sprites = assets::parse_spr(demo_spr_bytes());
  if (!sprites) core::fatal("synthetic .spr must parse: " + sprites.error().debug_text());
  const std::vector<std::uint8_t> dat = demo_dat_bytes();
  auto things = assets::parse_dat(dat, core::ClientVersion::Kavra772);
  if (!things) core::fatal("synthetic .dat must parse: " + things.error().debug_text());
  return AssetSet{std::move(*sprites), std::move(*things)};
}

}  // namespace kavra::app
