/*
 * Pins the two texts an AssetError gives, the order of its variants and its equality. A table
 * pairs sample errors with the sentence expected from display_text() and the field dump expected
 * from debug_text(), and one loop compares both. The other tests build their errors in place, so
 * no asset is read and no state passes from one test to another.
 */
#include "assets/asset_error.hpp"

#include <gtest/gtest.h>

namespace kavra::assets {
namespace {

struct TextCase {
  AssetError error;
  std::string display;
  // Numbers that the display text shows in hex stand here in decimal: attribute id 0x0a is 10 and
  // the found byte 0xfe is 254. Quotes and line breaks inside strings are escaped here, whereas
  // the display text keeps them raw.
  std::string debug;
};

TEST(AssetErrorTest, display_and_debug_texts) {
  const TextCase cases[] = {
      {AssetError::Io{"/data/Kavra.spr", std::make_error_code(std::errc::no_such_file_or_directory)},
       "I/O error reading /data/Kavra.spr: No such file or directory",
       "Io { path: \"/data/Kavra.spr\", source: \"No such file or directory\" }"},
      {AssetError::UnexpectedEof{"u16", 12}, "unexpected end of data while reading u16 (at byte offset 12)",
       "UnexpectedEof { what: \"u16\", offset: 12 }"},
      {AssetError::UnknownAttribute{0x0a, 2001}, "unsupported/unrecognized attribute id 0x0a for thing 2001 in .dat",
       "UnknownAttribute { attr_id: 10, thing_id: 2001 }"},
      {AssetError::UnknownAttribute{0xfe, 7}, "unsupported/unrecognized attribute id 0xfe for thing 7 in .dat",
       "UnknownAttribute { attr_id: 254, thing_id: 7 }"},
      {AssetError::SpriteOutOfRange{65535, 65540}, "sprite id 65535 is out of range (sheet has 65540 sprites)",
       "SpriteOutOfRange { id: 65535, count: 65540 }"},
      {AssetError::Kvxw1RequiresItemKvx{},
       "this .kvxw is in the KVXW_1 dialect (root version field 0), whose stackable/splash/fluid "
       "items write a raw subtype byte after their id; it can only be read together with the "
       "map's own items.kvx (use KvxwMap::load_with_kvx/parse_with_kvx)",
       "Kvxw1RequiresItemKvx"},
      {AssetError::MalformedTree{"node end (0xFF)", 0xfe, 31},
       "malformed KVX/KVXW tree at byte offset 31: expected node end (0xFF), found 0xfe",
       "MalformedTree { expected: \"node end (0xFF)\", found: 254, offset: 31 }"},
      {AssetError::MalformedTree{"node start (0xFE)", 0x00, 0},
       "malformed KVX/KVXW tree at byte offset 0: expected node start (0xFE), found 0x00",
       "MalformedTree { expected: \"node start (0xFE)\", found: 0, offset: 0 }"},
      {AssetError::CustomPack{"custom/items.toml", "frames must be at least 1"},
       "custom pack custom/items.toml: frames must be at least 1",
       "CustomPack { path: \"custom/items.toml\", message: \"frames must be at least 1\" }"},
      {AssetError::CustomPack{"a\"b", "line\nbreak"}, "custom pack a\"b: line\nbreak",
       "CustomPack { path: \"a\\\"b\", message: \"line\\nbreak\" }"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.error.display_text(), c.display);
    EXPECT_EQ(c.error.debug_text(), c.debug);
  }
}

TEST(AssetErrorTest, variants_keep_their_order) {
  // index() is the alternative's position inside kind, so inserting or swapping alternatives
  // shifts these numbers, while a new one at the end leaves them alone.
  EXPECT_EQ(AssetError(AssetError::Io{}).kind.index(), 0u);
  EXPECT_EQ(AssetError(AssetError::UnexpectedEof{}).kind.index(), 1u);
  EXPECT_EQ(AssetError(AssetError::UnknownAttribute{}).kind.index(), 2u);
  EXPECT_EQ(AssetError(AssetError::SpriteOutOfRange{}).kind.index(), 3u);
  EXPECT_EQ(AssetError(AssetError::Kvxw1RequiresItemKvx{}).kind.index(), 4u);
  EXPECT_EQ(AssetError(AssetError::MalformedTree{}).kind.index(), 5u);
  EXPECT_EQ(AssetError(AssetError::CustomPack{}).kind.index(), 6u);
}

TEST(AssetErrorTest, equality_compares_texts_by_content) {
  // A std::string keeps its own copy of the characters, at another address than the literal "u16",
  // so the first check would fail if equality compared pointers instead of characters.
  const std::string what = "u16";
  EXPECT_EQ(AssetError(AssetError::UnexpectedEof{what, 4}), AssetError(AssetError::UnexpectedEof{"u16", 4}));
  EXPECT_NE(AssetError(AssetError::UnexpectedEof{"u16", 4}), AssetError(AssetError::UnexpectedEof{"u32", 4}));
}

}  // namespace
}  // namespace kavra::assets
