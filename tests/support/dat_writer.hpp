#pragma once
// Writes thing-type files (Kavra.dat) in either layout for tests and benchmarks: typed things
// (flags and values turned into the layout's attribute bytes) or raw attribute bytes for
// malformed records.

#include <cstdint>
#include <optional>
#include <vector>

#include "assets/dat_file.hpp"
#include "core/types.hpp"

namespace kavra::test {

// The frame block of one record. exact_size is written only when width or height exceeds 1;
// pattern_z only in the later layout.
struct DatFrame {
  std::uint8_t width = 1;
  std::uint8_t height = 1;
  std::uint8_t exact_size = 32;
  std::uint8_t layers = 1;
  std::uint8_t pattern_x = 1;
  std::uint8_t pattern_y = 1;
  std::uint8_t pattern_z = 1;
  std::uint8_t frames = 1;
};

// One thing record as written.
struct DatRecord {
  // Attribute bytes with their payloads; the closing 0xFF is added when writing.
  std::vector<std::uint8_t> attributes;
  DatFrame frame;
  // Written as given, whether or not their number matches the frame block.
  std::vector<std::uint16_t> sprite_ids;
};

// The attribute bytes that give a thing its flags and values in a layout. What a layout cannot
// say is left out (dont_hide in the older one; its displacement is always (8, 8)).
std::vector<std::uint8_t> encode_thing_attributes(const assets::ThingType& thing, core::ClientVersion version);

// A thing's full record: its attributes, frame geometry and sprite ids.
DatRecord dat_record(const assets::ThingType& thing, core::ClientVersion version);

// The bytes of one record in a layout.
std::vector<std::uint8_t> encode_dat_record(const DatRecord& record, core::ClientVersion version);

// A 1x1, single-sprite thing with the given attribute bytes, the common case in tests.
DatRecord simple_record(std::vector<std::uint8_t> attributes, std::uint16_t sprite_id = 1);

class DatWriter {
 public:
  explicit DatWriter(core::ClientVersion version, std::uint32_t signature = 0x4441544B)
      : version_(version), signature_(signature) {}

  // Appends to a list; items get ids from 100 on, the others from 1 on, in the order added.
  DatWriter& add(assets::ThingCategory category, DatRecord record);
  DatWriter& add(assets::ThingCategory category, const assets::ThingType& thing);
  DatWriter& add_item(DatRecord record) { return add(assets::ThingCategory::Item, std::move(record)); }
  DatWriter& add_item(const assets::ThingType& thing) { return add(assets::ThingCategory::Item, thing); }

  // Writes this highest id in the header instead of the one the list's length gives.
  DatWriter& declare_highest(assets::ThingCategory category, std::uint16_t highest_id);
  // Bytes written after the last record.
  DatWriter& trailing(std::vector<std::uint8_t> bytes);

  std::vector<std::uint8_t> bytes() const;
  // Offset of the first record of a list.
  std::size_t list_offset(assets::ThingCategory category) const;

 private:
  core::ClientVersion version_;
  std::uint32_t signature_;
  std::vector<DatRecord> lists_[4];
  std::optional<std::uint16_t> highest_[4];
  std::vector<std::uint8_t> trailing_;
};

// The whole table written back in a layout (flags the layout cannot say are lost).
std::vector<std::uint8_t> write_dat(const assets::DatFile& dat, core::ClientVersion version);

}  // namespace kavra::test
