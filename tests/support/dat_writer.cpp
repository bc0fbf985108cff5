/*
 * Turns thing records into the bytes of a thing-type file. A typed thing is first reduced to a
 * DatRecord, whose attribute bytes already belong to one layout, and from there takes the same
 * path as a raw record. The writer collects records in four lists, then puts out the signature,
 * the four highest ids, the records list by list and the trailing bytes. No id is stored with a
 * record: it follows from the place in its list, so the order of adding matters within a list but
 * not between lists.
 */
#include "tests/support/dat_writer.hpp"

#include "core/le_bytes.hpp"

namespace kavra::test {
namespace {

using assets::ThingCategory;
using assets::ThingType;
using core::ClientVersion;

// The bytes are held as int so that -1 can stand beside the full range of byte values.
struct FlagBytes {
  assets::ThingFlag flag;
  int byte_740;  // -1: the layout has no such attribute
  int byte_772;
};

// The same byte can mean different things in the two layouts: 0x05 is MultiUse in the older one
// and Stackable in the later. The order of the rows is the order in which the flags are written.
constexpr FlagBytes k_flags[] = {
    {assets::ThingFlag::OnBottom, 0x01, 0x02},        {assets::ThingFlag::OnTop, 0x02, 0x03},
    {assets::ThingFlag::Container, 0x03, 0x04},       {assets::ThingFlag::Stackable, 0x04, 0x05},
    {assets::ThingFlag::MultiUse, 0x05, 0x07},        {assets::ThingFlag::ForceUse, 0x06, 0x06},
    {assets::ThingFlag::NotWalkable, 0x0B, 0x0C},     {assets::ThingFlag::NotMoveable, 0x0C, 0x0D},
    {assets::ThingFlag::BlockProjectile, 0x0D, 0x0E}, {assets::ThingFlag::Avoid, 0x0E, 0x0F},
    {assets::ThingFlag::Pickupable, 0x0F, 0x10},      {assets::ThingFlag::FloorChange, 0x11, 0x17},
    {assets::ThingFlag::FullGround, 0x12, 0x1E},      {assets::ThingFlag::Rotatable, 0x17, 0x14},
    {assets::ThingFlag::LyingCorpse, 0x18, 0x1A},     {assets::ThingFlag::Hangable, 0x19, 0x11},
    {assets::ThingFlag::AnimateAlways, 0x1C, 0x1B},   {assets::ThingFlag::DontHide, -1, 0x16},
};

// Indexes lists_ and highest_ and sets the order in the file, so the categories must have the
// values 0 to 3, with Item at 0 because bytes() gives list 0 the item ids.
std::size_t list_index(ThingCategory category) { return static_cast<std::size_t>(category); }

}  // namespace

std::vector<std::uint8_t> encode_thing_attributes(const ThingType& thing, ClientVersion version) {
  // Any version other than Kavra772 is written in the older layout.
  const bool later = version == ClientVersion::Kavra772;
  std::vector<std::uint8_t> out;
  if (thing.ground_speed()) {
    out.push_back(0x00);
    core::append_le16(out, *thing.ground_speed());
  }
  for (const FlagBytes& f : k_flags) {
    const int byte = later ? f.byte_772 : f.byte_740;
    if (thing.flag(f.flag) && byte >= 0) out.push_back(static_cast<std::uint8_t>(byte));
  }
  // A thing marked as both is written as a splash only. The later layout takes one payload byte
  // after either attribute, written here as 0.
  if (thing.splash) {
    out.push_back(later ? 0x0B : 0x0A);
    if (later) out.push_back(0);
  } else if (thing.fluid_container) {
    out.push_back(later ? 0x0A : 0x09);
    if (later) out.push_back(0);
  }
  if (thing.light()) {
    out.push_back(later ? 0x15 : 0x10);
    core::append_le16(out, thing.light()->level);
    core::append_le16(out, thing.light()->color);
  }
  if (thing.elevation()) {
    out.push_back(later ? 0x19 : 0x13);
    core::append_le16(out, *thing.elevation());
  }
  if (thing.displacement()) {
    out.push_back(later ? 0x18 : 0x14);
    // The older layout has the attribute byte alone; adding the two values there would make a
    // reader take them for further attributes.
    if (later) {
      core::append_le16(out, thing.displacement()->x);
      core::append_le16(out, thing.displacement()->y);
    }
  }
  if (thing.minimap_color()) {
    out.push_back(later ? 0x1C : 0x16);
    core::append_le16(out, *thing.minimap_color());
  }
  return out;
}

// Copies all of the frame block except exact_size, which keeps the DatFrame default of 32.
DatRecord dat_record(const ThingType& thing, ClientVersion version) {
  DatRecord record;
  record.attributes = encode_thing_attributes(thing, version);
  record.frame.width = thing.width;
  record.frame.height = thing.height;
  record.frame.layers = thing.layers;
  record.frame.pattern_x = thing.pattern_x;
  record.frame.pattern_y = thing.pattern_y;
  record.frame.pattern_z = thing.pattern_z;
  record.frame.frames = thing.frames;
  record.sprite_ids.assign(thing.sprite_ids().begin(), thing.sprite_ids().end());
  return record;
}

std::vector<std::uint8_t> encode_dat_record(const DatRecord& record, ClientVersion version) {
  std::vector<std::uint8_t> out = record.attributes;
  out.push_back(0xFF);
  const DatFrame& f = record.frame;
  out.push_back(f.width);
  out.push_back(f.height);
  // The fields have no markers, so a reader finds them by position, and this condition must match
  // the one it uses. A 1x1 record with no attributes and one sprite takes 9 bytes in the older
  // layout and 10 in the later, which adds pattern_z.
  if (f.width > 1 || f.height > 1) out.push_back(f.exact_size);
  out.push_back(f.layers);
  out.push_back(f.pattern_x);
  out.push_back(f.pattern_y);
  if (version == ClientVersion::Kavra772) out.push_back(f.pattern_z);
  out.push_back(f.frames);
  for (const std::uint16_t id : record.sprite_ids) core::append_le16(out, id);
  return out;
}

DatRecord simple_record(std::vector<std::uint8_t> attributes, std::uint16_t sprite_id) {
  DatRecord record;
  record.attributes = std::move(attributes);
  record.sprite_ids = {sprite_id};
  return record;
}

DatWriter& DatWriter::add(ThingCategory category, DatRecord record) {
  lists_[list_index(category)].push_back(std::move(record));
  return *this;
}

// The thing is encoded at once for the writer's own version, so later changes to it do not reach
// the file.
DatWriter& DatWriter::add(ThingCategory category, const ThingType& thing) {
  return add(category, dat_record(thing, version_));
}

DatWriter& DatWriter::declare_highest(ThingCategory category, std::uint16_t highest_id) {
  highest_[list_index(category)] = highest_id;
  return *this;
}

DatWriter& DatWriter::trailing(std::vector<std::uint8_t> bytes) {
  trailing_ = std::move(bytes);
  return *this;
}

std::vector<std::uint8_t> DatWriter::bytes() const {
  std::vector<std::uint8_t> out;
  // Low byte first: the default signature 0x4441544B is written as 4B 54 41 44.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(signature_ >> (8 * i)));
  for (std::size_t list = 0; list < 4; ++list) {
    const std::size_t first = list == 0 ? assets::k_first_item_id : 1;
    // Three items give 100 + 3 - 1 = 102. An empty list gives one less than its first id: 99 for
    // items, 0 for the others.
    const auto from_length = static_cast<std::uint16_t>(first + lists_[list].size() - 1);
    // A declared id changes the header alone; the records written stay the same, so the two can be
    // made to disagree.
    core::append_le16(out, highest_[list].value_or(from_length));
  }
  for (const auto& list : lists_) {
    for (const DatRecord& record : list) {
      const std::vector<std::uint8_t> bytes = encode_dat_record(record, version_);
      out.insert(out.end(), bytes.begin(), bytes.end());
    }
  }
  out.insert(out.end(), trailing_.begin(), trailing_.end());
  return out;
}

std::size_t DatWriter::list_offset(ThingCategory category) const {
  // The header takes 12 bytes: 4 for the signature and 2 for each of the four highest ids. For an
  // empty list the result is where its first record would be.
  std::size_t offset = 12;
  for (std::size_t list = 0; list < list_index(category); ++list) {
    for (const DatRecord& record : lists_[list]) offset += encode_dat_record(record, version_).size();
  }
  return offset;
}

std::vector<std::uint8_t> write_dat(const assets::DatFile& dat, ClientVersion version) {
  DatWriter writer(version, dat.signature);
  for (const ThingType& t : dat.items) writer.add(ThingCategory::Item, t);
  for (const ThingType& t : dat.outfits) writer.add(ThingCategory::Outfit, t);
  for (const ThingType& t : dat.effects) writer.add(ThingCategory::Effect, t);
  for (const ThingType& t : dat.missiles) writer.add(ThingCategory::Missile, t);
  return writer.bytes();
}

}  // namespace kavra::test
