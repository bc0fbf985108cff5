/*
 * Turns calls that describe a map into node-tree bytes: a begin call opens a node in the shared
 * tree and writes its fixed fields, and an end call closes the innermost open node. The nesting is
 * left to the caller, so a forgotten end call puts later nodes inside the wrong parent. write_kvxw
 * drives the writer from a flat tile list and keeps one area open while consecutive tiles fit it.
 */
#include "tests/support/kvxw_writer.hpp"

namespace kavra::test {

KvxwWriter::KvxwWriter(KvxwHeader header) {
  tree_.start_node(0)
      .u32(header.version)
      .u16(header.width)
      .u16(header.height)
      .u32(header.items_major)
      .u32(header.items_minor);
  tree_.start_node(0x02);  // map data
}

KvxwWriter& KvxwWriter::begin_area(std::uint16_t base_x, std::uint16_t base_y, std::uint8_t z) {
  tree_.start_node(0x04).u16(base_x).u16(base_y).u8(z);
  return *this;
}

KvxwWriter& KvxwWriter::end_area() {
  tree_.end_node();
  return *this;
}

KvxwWriter& KvxwWriter::begin_tile(std::uint8_t x_offset, std::uint8_t y_offset) {
  tree_.start_node(0x05).u8(x_offset).u8(y_offset);
  return *this;
}

KvxwWriter& KvxwWriter::begin_house_tile(std::uint8_t x_offset, std::uint8_t y_offset, std::uint32_t house_id) {
  tree_.start_node(0x0E).u8(x_offset).u8(y_offset).u32(house_id);
  return *this;
}

KvxwWriter& KvxwWriter::tile_item(std::uint16_t server_id) {
  // No node marker is written, so these bytes become data of whichever node is open at the moment.
  tree_.u8(0x09).u16(server_id);
  return *this;
}

KvxwWriter& KvxwWriter::end_tile() {
  tree_.end_node();
  return *this;
}

KvxwWriter& KvxwWriter::item(std::uint16_t server_id) { return begin_item(server_id).end_item(); }

KvxwWriter& KvxwWriter::begin_item(std::uint16_t server_id) {
  tree_.start_node(0x06).u16(server_id);
  return *this;
}

KvxwWriter& KvxwWriter::subtype_byte(std::uint8_t value) {
  // Unlike item_value and item_subtype this writes no property byte first, so it has to follow
  // begin_item directly to land right behind the id.
  tree_.u8(value);
  return *this;
}

KvxwWriter& KvxwWriter::item_value(std::uint16_t value) {
  tree_.u8(0x04).u16(value);
  return *this;
}

KvxwWriter& KvxwWriter::item_subtype(std::uint8_t value) {
  tree_.u8(0x0F).u8(value);
  return *this;
}

KvxwWriter& KvxwWriter::end_item_props() {
  tree_.u8(0x00);
  return *this;
}

KvxwWriter& KvxwWriter::end_item() {
  tree_.end_node();
  return *this;
}

std::vector<std::uint8_t> KvxwWriter::finish() {
  tree_.end_node().end_node();
  return tree_.take();
}

std::vector<std::uint8_t> write_kvxw(std::span<const KvxwTileSpec> tiles, KvxwHeader header) {
  KvxwWriter writer(header);
  struct Area {
    std::uint16_t x, y;
    std::uint8_t z;
  };
  std::optional<Area> open;
  for (const KvxwTileSpec& tile : tiles) {
    // Clearing the low byte gives the area's base: x = 0x1234 gives base 0x1200 and, below, offset
    // 0x34, which fits a byte for any x.
    const Area area{static_cast<std::uint16_t>(tile.x & 0xFF00), static_cast<std::uint16_t>(tile.y & 0xFF00), tile.z};
    // Only the open area is remembered, so a list that returns to an earlier block gets a second
    // area with the same base.
    if (!open || open->x != area.x || open->y != area.y || open->z != area.z) {
      if (open) writer.end_area();
      writer.begin_area(area.x, area.y, area.z);
      open = area;
    }
    writer.begin_tile(static_cast<std::uint8_t>(tile.x - area.x), static_cast<std::uint8_t>(tile.y - area.y));
    if (tile.ground) writer.tile_item(*tile.ground);
    for (const std::uint16_t id : tile.items) writer.item(id);
    writer.end_tile();
  }
  // An empty list has opened no area, and an end_area here would close the map-data node too
  // early.
  if (open) writer.end_area();
  return writer.finish();
}

}  // namespace kavra::test
