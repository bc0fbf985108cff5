/*
 * Pins down the wire format from the cipher upwards: XTEA blocks, the frames built from them, and
 * the reader and writer for the payload inside. A frame is a little-endian length followed by an
 * enciphered body, which holds an inner length, the payload and padding up to whole 8-byte blocks.
 * Frame tests share one fixed key and go through write_frame, decrypt_frame or a hand-enciphered
 * body. Reader tests check the position after a failed read as well as the value, because later
 * reads continue from there.
 */
#include "net/wire.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace kavra::net {
namespace {

// The bytes 0 to 15 all differ, so a swapped byte or word order changes the result.
SessionKey counting_key() {
  SessionKey key;
  std::iota(key.bytes.begin(), key.bytes.end(), std::uint8_t{0});
  return key;
}

// A failed write is recorded and yields an empty frame, so the calling test carries on without
// reading a missing value.
Bytes frame_of(const Bytes& payload) {
  auto frame = write_frame(counting_key(), payload);
  EXPECT_TRUE(frame.has_value());
  return frame.value_or(Bytes{});
}

// ---- XTEA and frames ------------------------------------------------------------------------

TEST(Xtea, MatchesThePublishedBigEndianVector) {
  // Key 000102..0F and plaintext "ABCDEFGH", each word read big-endian as the published vector does.
  const std::array<std::uint32_t, 4> key{0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F};
  std::array<std::uint32_t, 2> block{0x41424344, 0x45464748};
  xtea_encipher(block, key);
  EXPECT_EQ(block[0], 0x497DF3D0u);
  EXPECT_EQ(block[1], 0x72612CB5u);
  xtea_decipher(block, key);
  EXPECT_EQ(block[0], 0x41424344u);
  EXPECT_EQ(block[1], 0x45464748u);
}

TEST(Frame, KeyWordsAreLittleEndianBytes) {
  EXPECT_EQ(counting_key().words()[0], 0x03020100u);
  EXPECT_EQ(counting_key().words()[3], 0x0F0E0D0Cu);
}

TEST(Frame, WritesTheKnownBytes) {
  struct Case {
    Bytes payload;
    Bytes frame;
  };
  // An empty payload still takes a whole block: 2 bytes of inner length and 6 of padding. Fixed
  // expected bytes also require the same input to give the same padding.
  const Case cases[] = {
      {{}, {0x08, 0x00, 0xfa, 0xf7, 0x40, 0xa9, 0x4f, 0xc9, 0x9e, 0x85}},
      {{0x1E}, {0x08, 0x00, 0x10, 0x5a, 0x42, 0x89, 0xd3, 0x48, 0xc8, 0xf4}},
      {{0x65}, {0x08, 0x00, 0x41, 0x7c, 0x5d, 0x96, 0x38, 0xd7, 0xa0, 0xf9}},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_of(c.payload), c.frame);
}

TEST(Frame, PadsTheBodyToWholeBlocks) {
  struct Case {
    std::size_t payload;
    std::size_t body;
  };
  // The body is the payload plus 2 length bytes, rounded up to 8: 6 + 2 fills one block, 7 + 2 = 9
  // needs 16, 14 + 2 fills two, and 15 + 2 = 17 needs 24.
  for (auto [payload, body] : {Case{0, 8}, Case{6, 8}, Case{7, 16}, Case{14, 16}, Case{15, 24}}) {
    const Bytes frame = frame_of(Bytes(payload, 0xAB));
    ASSERT_EQ(frame.size(), 2 + body) << payload;
    EXPECT_EQ(frame[0] | frame[1] << 8, int(body)) << payload;
  }
}

TEST(Frame, RoundTripsAndLeavesPaddingUnexamined) {
  const Bytes payload{1, 2, 3, 4, 5, 6, 7};
  Bytes frame = frame_of(payload);
  // Skips the outer length, since decrypt_frame takes the body alone. The 7-byte payload leaves 7
  // padding bytes, which must not show up in the result.
  std::span<std::uint8_t> body(frame.data() + 2, frame.size() - 2);
  auto opened = decrypt_frame(counting_key(), body);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(Bytes(opened->begin(), opened->end()), payload);
}

TEST(Frame, RefusesBodiesThatAreNotWholeBlocks) {
  // Zero is a multiple of 8 but is refused too, as there would be no inner length to read.
  for (std::size_t len : {0u, 12u, 7u}) {
    Bytes body(len, 0x11);
    const Bytes before = body;
    auto opened = decrypt_frame(counting_key(), body);
    ASSERT_FALSE(opened.has_value()) << len;
    EXPECT_EQ(opened.error(), "encrypted message length isn't a non-zero multiple of 8");
    EXPECT_EQ(body, before) << "nothing is deciphered";
  }
}

// Enciphers a body whose first two bytes are the given inner length.
Bytes body_with_inner_length(std::size_t body_len, std::uint16_t inner) {
  // Lets a test claim a length that doesn't match the contents. body_len must be a multiple of 8,
  // or the last block would run past the end.
  Bytes body(body_len, 0);
  body[0] = std::uint8_t(inner);
  body[1] = std::uint8_t(inner >> 8);
  const auto k = counting_key().words();
  for (std::size_t off = 0; off < body.size(); off += 8) {
    std::array<std::uint32_t, 2> w{};
    for (int i = 0; i < 4; ++i) {
      // The first byte goes into the lowest bits: a body starting 0E 00 00 00 gives the word
      // 0x0000000E.
      w[0] |= std::uint32_t(body[off + i]) << (8 * i);
      w[1] |= std::uint32_t(body[off + 4 + i]) << (8 * i);
    }
    xtea_encipher(w, k);
    for (int i = 0; i < 4; ++i) {
      body[off + i] = std::uint8_t(w[0] >> (8 * i));
      body[off + 4 + i] = std::uint8_t(w[1] >> (8 * i));
    }
  }
  return body;
}

TEST(Frame, InnerLengthMayFillTheBodyButNotPassIt) {
  // A 16-byte body has 14 bytes left after its inner length, so 14 is the largest valid value and
  // 15 would reach one byte past the end.
  Bytes exact = body_with_inner_length(16, 14);
  auto ok = decrypt_frame(counting_key(), exact);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->size(), 14u);

  Bytes over = body_with_inner_length(16, 15);
  auto bad = decrypt_frame(counting_key(), over);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "inner length exceeds decrypted body");
}

TEST(Frame, RefusesAPayloadTooLongForTheLengthFields) {
  EXPECT_TRUE(write_frame(counting_key(), Bytes(kMaxFramePayload, 1)).has_value());
  auto frame = write_frame(counting_key(), Bytes(kMaxFramePayload + 1, 1));
  EXPECT_FALSE(frame.has_value());
}

TEST(SessionKey, GeneratesFreshKeys) {
  auto a = SessionKey::generate();
  auto b = SessionKey::generate();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->bytes, b->bytes);
}

// ---- MessageReader --------------------------------------------------------------------------

TEST(MessageReader, ReadsLittleEndianIntegers) {
  // Read in order as 1, 2, 4, 8, 2 and 1 bytes, 18 in all. The 0x80 ends up as the top byte of the
  // 64-bit value.
  const Bytes data{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 1, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0xFF, 0xFF};
  MessageReader r(data);
  EXPECT_EQ(r.read_u8(), 0x01);
  EXPECT_EQ(r.read_u16(), 0x1234);
  EXPECT_EQ(r.read_u32(), 0x12345678u);
  EXPECT_EQ(r.read_u64(), 0x8000000000000001ull);
  EXPECT_EQ(r.read_i16(), -2);
  EXPECT_EQ(r.read_u8(), 0xFF);
  EXPECT_FALSE(r.has_remaining());
}

TEST(MessageReader, OverrunIsAbsentAndLeavesThePosition) {
  const Bytes data{1, 2, 3};
  MessageReader r(data);
  ASSERT_EQ(r.read_u8(), 1);
  // Two bytes remain, too few for either read. Neither may consume them, so the following read_u16
  // still finds 02 03.
  EXPECT_EQ(r.read_u32(), std::nullopt);
  EXPECT_EQ(r.read_u64(), std::nullopt);
  EXPECT_EQ(r.pos(), 1u);
  EXPECT_EQ(r.read_u16(), 0x0302);
  EXPECT_EQ(r.read_u8(), std::nullopt);
  EXPECT_EQ(r.pos(), 3u);
}

TEST(MessageReader, Strings) {
  struct Case {
    Bytes data;
    std::optional<std::string> text;
    std::size_t pos_after;
  };
  // The position after a failure depends on where the data ran out: a complete length field stays
  // consumed, a cut one doesn't. The invalid 0xFF becomes the three-byte U+FFFD, while the
  // position counts the 5 bytes on the wire.
  const Case cases[] = {
      {{0x00, 0x00}, std::string(), 2},
      {{0x02, 0x00, 'h', 'i'}, std::string("hi"), 4},
      {{0x03, 0x00, 0x66, 0xFF, 0x6F}, std::string("f\xEF\xBF\xBDo"), 5},  // lossy UTF-8
      {{0x05, 0x00, 'a', 'b'}, std::nullopt, 2},                           // runs past the end
      {{0x05}, std::nullopt, 0},                                           // length field cut short
  };
  for (const auto& c : cases) {
    MessageReader r(c.data);
    EXPECT_EQ(r.read_string(), c.text);
    EXPECT_EQ(r.pos(), c.pos_after);
  }
}

TEST(MessageReader, Positions) {
  const Bytes whole{0x64, 0x00, 0xC8, 0x00, 0x07};
  MessageReader r(whole);
  EXPECT_EQ(r.read_position(), (core::Position{100, 200, 7}));

  const Bytes short_by_one{0xFF, 0xFF, 0x01, 0x00};
  MessageReader s(short_by_one);
  EXPECT_EQ(s.read_position(), std::nullopt);
  EXPECT_EQ(s.pos(), 4u) << "x and y stay consumed";
}

TEST(MessageReader, WidensCoordinatesWithoutSign) {
  // 0x8000 must come out as 32768; read as signed it would be -32768.
  const Bytes data{0xFF, 0xFF, 0x00, 0x80, 0x0F};
  MessageReader r(data);
  EXPECT_EQ(r.read_position(), (core::Position{65535, 32768, 15}));
}

TEST(MessageReader, PeekAndSkip) {
  const Bytes data{0x00, 0xFF, 0x01};
  MessageReader r(data);
  EXPECT_EQ(r.peek_u16(), 0xFF00);
  EXPECT_EQ(r.pos(), 0u);
  // Skipping stops at the end and returns the number of bytes actually skipped, 3 of the 5 asked
  // for.
  EXPECT_EQ(r.skip(5), 3u);
  EXPECT_EQ(r.peek_u16(), std::nullopt);
}

// ---- MessageWriter and text helpers ---------------------------------------------------------

TEST(MessageWriter, RefusesAStringTooLongForItsLength) {
  MessageWriter ok(0x96);
  ok.string(std::string(kMaxWireString, 'a'));
  EXPECT_TRUE(std::move(ok).finish().has_value());

  MessageWriter bad(0x96);
  // The overlong string is reported only by finish(), so the writer has to carry the failure until
  // then.
  bad.string(std::string(kMaxWireString + 1, 'a'));
  EXPECT_FALSE(std::move(bad).finish().has_value());
}

TEST(TextHelpers, HexDump) {
  const Bytes data{0x0A, 0xFF};
  EXPECT_EQ(hex_dump(data), "0A FF ");
  // The last two arguments are a start and an exclusive end, not a count: 1, 1 gives nothing. An
  // end beyond the data is cut back to its size.
  EXPECT_EQ(hex_dump(data, 1, 2), "FF ");
  EXPECT_EQ(hex_dump(data, 1, 1), "");
  EXPECT_EQ(hex_dump(data, 0, 99), "0A FF ");
}

TEST(TextHelpers, Utf8OrLatin1) {
  // 0xE9 with nothing after it is not valid UTF-8, so the text is taken as Latin-1 and the byte
  // becomes C3 A9. Valid UTF-8 passes through unchanged.
  const Bytes latin{0x63, 0x61, 0x66, 0xE9};
  EXPECT_EQ(decode_utf8_or_latin1(latin), "caf\xC3\xA9");
  const Bytes utf8{0x63, 0xC3, 0xA9};
  EXPECT_EQ(decode_utf8_or_latin1(utf8), "c\xC3\xA9");
}

}  // namespace
}  // namespace kavra::net
