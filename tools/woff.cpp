/*
 * Unpacks a WOFF font into the plain sfnt form that TrueType and OpenType readers expect. The
 * header and the whole table directory are checked before any output is built, so the later
 * copying can rely on their offsets and lengths. The tables are then restored in file order behind
 * a reserved directory, which is filled in once their new offsets are known. Any failure returns a
 * message and no partial font.
 */
#include "tools/woff.hpp"

#include <zlib.h>
#include <algorithm>

namespace kavra::tools {

namespace {

constexpr std::uint32_t woff_signature = 0x774F4646;  // "wOFF"
constexpr std::size_t header_size = 44;
constexpr std::size_t directory_entry_size = 20;
// No real font comes near this; it keeps a hostile header from asking for gigabytes.
constexpr std::uint32_t max_table_size = 64u << 20;

// One directory row; the fields stand in the order they are read from the file, which the brace
// initialisation relies on.
struct TableEntry {
  std::uint32_t tag;
  std::uint32_t offset;
  std::uint32_t comp_length;
  std::uint32_t orig_length;
  std::uint32_t orig_checksum;
};

// Reads big-endian without a bounds check, so the caller must know that four bytes exist at `at`.
// Each byte is widened first, because shifting a promoted int by 24 could reach its sign bit.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) { return std::uint16_t(b[at] << 8 | b[at + 1]); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v >> 24));
  out.push_back(std::uint8_t(v >> 16));
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

std::string tag_text(std::uint32_t tag) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // Bytes outside printable ASCII become '?', so a damaged tag still gives a readable message.
    char c = char(tag >> shift);
    s += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return s;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> woff_to_sfnt(std::span<const std::uint8_t> woff) {
  if (woff.size() < header_size)
    return std::unexpected("Invalid WOFF file: " + std::to_string(woff.size()) + " bytes is shorter than its header");
  if (be32(woff, 0) != woff_signature) return std::unexpected("Invalid WOFF file: incorrect header signature");
  const std::uint32_t flavor = be32(woff, 4);
  const std::uint16_t num_tables = be16(woff, 12);
  const std::uint32_t total_sfnt_size = be32(woff, 16);
  if (num_tables == 0) return std::unexpected("Invalid WOFF file: no tables");
  const std::size_t directory_end = header_size + std::size_t(num_tables) * directory_entry_size;
  if (directory_end > woff.size())
    return std::unexpected("Invalid WOFF file: table directory of " + std::to_string(num_tables) +
                           " entries runs past the end at offset " + std::to_string(woff.size()));

  std::vector<TableEntry> tables;
  tables.reserve(num_tables);
  for (std::size_t i = 0; i < num_tables; ++i) {
    const std::size_t at = header_size + i * directory_entry_size;
    TableEntry t{be32(woff, at), be32(woff, at + 4), be32(woff, at + 8), be32(woff, at + 12), be32(woff, at + 16)};
    const std::string where = "table " + tag_text(t.tag) + " (directory offset " + std::to_string(at) + ")";
    // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass the
    // test.
    if (std::uint64_t(t.offset) + t.comp_length > woff.size())
      return std::unexpected("Invalid WOFF file: " + where + " runs past the end of the file");
    // With larger values refused here, equal lengths can later mean a stored table and a shorter
    // one a compressed table.
    if (t.comp_length > t.orig_length)
      return std::unexpected("Invalid WOFF file: " + where + " is larger compressed than uncompressed");
    if (t.orig_length > max_table_size)
      return std::unexpected("Invalid WOFF file: " + where + " claims " + std::to_string(t.orig_length) + " bytes");
    tables.push_back(t);
  }
  for (std::size_t i = 1; i < tables.size(); ++i) {
    // The >= refuses duplicate tags as well as wrong order.
    if (tables[i - 1].tag >= tables[i].tag)
      return std::unexpected("Invalid WOFF file: table directory is not sorted by tag at table " +
                             tag_text(tables[i].tag));
  }

  // sfnt header and directory, then the tables in the order they appear in the WOFF file.
  std::uint16_t pow2 = 1;
  std::uint16_t log2 = 0;
  // Finds the largest power of two not above the table count, for the sfnt binary search fields.
  // Ten tables give pow2 8 and log2 3, so the fields written below are 128, 3 and 160 - 128 = 32.
  while (pow2 * 2 <= num_tables) {
    pow2 *= 2;
    ++log2;
  }
  std::vector<std::uint8_t> out;
  put32(out, flavor);
  put16(out, num_tables);
  put16(out, std::uint16_t(pow2 * 16));
  put16(out, log2);
  put16(out, std::uint16_t(num_tables * 16 - pow2 * 16));
  const std::size_t records_at = out.size();
  // Holds the place of the 16-byte records, whose offsets are not known yet. The 12-byte header
  // plus these records is a multiple of 4, so the first table starts aligned.
  out.resize(records_at + std::size_t(num_tables) * 16);

  std::vector<std::size_t> by_offset(tables.size());
  for (std::size_t i = 0; i < by_offset.size(); ++i) by_offset[i] = i;
  // Sorts indices rather than the tables, which must keep their tag order for the directory.
  // Tables with equal offsets, possible when one is empty, stay in directory order.
  std::stable_sort(by_offset.begin(), by_offset.end(),
                   [&](std::size_t a, std::size_t b) { return tables[a].offset < tables[b].offset; });

  // Indexed by directory position, although the loop fills it in file order.
  std::vector<std::uint32_t> sfnt_offset(tables.size());
  for (std::size_t i : by_offset) {
    const TableEntry& t = tables[i];
    sfnt_offset[i] = std::uint32_t(out.size());
    const std::size_t start = out.size();
    out.resize(start + t.orig_length);
    if (t.comp_length == t.orig_length) {
      std::copy_n(woff.begin() + t.offset, t.orig_length, out.begin() + std::ptrdiff_t(start));
    } else {
      // Goes in as the room available and comes back as the bytes written, so a table that
      // inflates to fewer bytes than declared is caught too.
      uLongf produced = t.orig_length;
      int rc = uncompress(out.data() + start, &produced, woff.data() + t.offset, t.comp_length);
      if (rc != Z_OK || produced != t.orig_length)
        return std::unexpected("Invalid WOFF file: table " + tag_text(t.tag) + " at offset " +
                               std::to_string(t.offset) + " does not inflate to " + std::to_string(t.orig_length) +
                               " bytes");
    }
    while (out.size() % 4 != 0) out.push_back(0);
  }

  // Walks in directory order, so the records stay sorted by tag. Checksums are carried over from
  // the WOFF directory, not recomputed.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    std::vector<std::uint8_t> record;
    put32(record, tables[i].tag);
    put32(record, tables[i].orig_checksum);
    put32(record, sfnt_offset[i]);
    put32(record, tables[i].orig_length);
    std::copy(record.begin(), record.end(), out.begin() + std::ptrdiff_t(records_at + i * 16));
  }
  // The size compared includes the zero padding after each table, the last one too.
  if (out.size() != total_sfnt_size)
    return std::unexpected("Invalid WOFF file: the tables make " + std::to_string(out.size()) +
                           " bytes where the header announces " + std::to_string(total_sfnt_size));
  return out;
}

}  // namespace kavra::tools
