/*
 * Checks which bytes client commands turn into and how queued commands reach the connection. Most
 * tests pass a command through encode_command, usually by way of a small unwrapping helper, and
 * compare the message with bytes written out by hand. The queue tests go one layer further:
 * commands wait in a channel, send_queued_commands drains it, and a sink takes the place of the
 * socket, so frames, log lines and leftover commands can be compared. The text budget test joins
 * both layers, because a budget is right only when the encoder and write_frame agree with it.
 */
#include "net/encode.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/log.hpp"

namespace kavra::net {
namespace {

using core::Direction;
using core::Position;

// Unwraps the two layers encode_command returns: an error when the command cannot be represented,
// and an empty optional when there is nothing to send. Both come back as empty Bytes, but only the
// error is recorded as a failure here, so a test that must tell them apart calls encode_command
// directly. The free index defaults to 0, the value free_container_index gives when nothing is
// open.
Bytes encoded(const ClientCommand& command, std::uint8_t free_index = 0) {
  auto bytes = encode_command(command, free_index);
  // The error text is read only when there is an error, since error() may not be called on a
  // result that holds a value.
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
  if (!bytes || !*bytes) return {};
  return **bytes;
}

// One row of the table below: the label printed on a mismatch, the command to encode, and the
// whole expected message with its opcode.
struct Case {
  const char* what;
  ClientCommand command;
  Bytes message;
};

// Numbers wider than a byte go low byte first, so channel 0x1234 becomes 34 12, and a text is a
// 16-bit length followed by its characters, so "hi" becomes 02 00 68 69. Places that are not on
// the ground start with FF FF where a ground position has its x. Inventory slot 5 is then 06 00
// 00, the slot plus one, which keeps slot 0 distinct from a hotkey's 00 00 00. Container 2 at slot
// 5 is 42 00 05, the container number added to 0x40.
TEST(EncodeCommand, ExactBytes) {
  // Directions have two codings that must not be mixed. A single walk picks an opcode, with 0x69
  // left out because it stops an auto-walk, so north-west is 0x6D. Auto-walk steps count from east
  // as 1 through north as 3 and west as 5 to south-east as 8. The rows also pin fallbacks: a
  // private message without a receiver still writes an empty name, and pix kind 7 is sent as kind
  // 2 without its value.
  const std::vector<Case> cases = {
      {"walk north", cmd::Walk{Direction::North}, {0x65}},
      {"walk east", cmd::Walk{Direction::East}, {0x66}},
      {"walk south", cmd::Walk{Direction::South}, {0x67}},
      {"walk west", cmd::Walk{Direction::West}, {0x68}},
      {"walk north-east skips the stop opcode", cmd::Walk{Direction::NorthEast}, {0x6A}},
      {"walk south-east", cmd::Walk{Direction::SouthEast}, {0x6B}},
      {"walk south-west", cmd::Walk{Direction::SouthWest}, {0x6C}},
      {"walk north-west", cmd::Walk{Direction::NorthWest}, {0x6D}},
      {"turn north", cmd::Turn{Direction::North}, {0x6F}},
      {"turn west", cmd::Turn{Direction::West}, {0x72}},
      {"logout", cmd::Logout{}, {0x14}},
      {"auto-walk",
       cmd::AutoWalk{{Direction::North, Direction::East, Direction::SouthWest}},
       {0x64, 0x03, 0x03, 0x01, 0x06}},
      {"auto-walk step bytes",
       cmd::AutoWalk{
           {Direction::South, Direction::West, Direction::NorthEast, Direction::SouthEast, Direction::NorthWest}},
       {0x64, 0x05, 0x07, 0x05, 0x02, 0x08, 0x04}},
      {"stop auto-walk", cmd::StopAutoWalk{}, {0x69}},
      {"say", cmd::Say{SpeakType::Say, std::nullopt, "hi"}, {0x96, 0x01, 0x02, 0x00, 0x68, 0x69}},
      {"say ignores a receiver its kind does not carry",
       cmd::Say{SpeakType::Yell, std::string("x"), "a"},
       {0x96, 0x03, 0x01, 0x00, 0x61}},
      {"private message without receiver",
       cmd::Say{SpeakType::PrivateTo, std::nullopt, "a"},
       {0x96, 0x04, 0x00, 0x00, 0x01, 0x00, 0x61}},
      {"private message",
       cmd::Say{SpeakType::PrivateRed, std::string("Bo"), "a"},
       {0x96, 0x0B, 0x02, 0x00, 0x42, 0x6F, 0x01, 0x00, 0x61}},
      {"say on channel",
       cmd::SayOnChannel{7, SpeakType::ChannelYellow, "hi"},
       {0x96, 0x05, 0x07, 0x00, 0x02, 0x00, 0x68, 0x69}},
      {"request channels", cmd::RequestChannels{}, {0x97}},
      {"open channel", cmd::OpenChannel{0x1234}, {0x98, 0x34, 0x12}},
      {"close channel", cmd::CloseChannel{5}, {0x99, 0x05, 0x00}},
      {"open private chat", cmd::OpenPrivateChat{"Al"}, {0x9A, 0x02, 0x00, 0x41, 0x6C}},
      {"process report", cmd::ProcessReport{"A"}, {0x9B, 0x01, 0x00, 0x41}},
      {"close report", cmd::CloseReport{"A"}, {0x9C, 0x01, 0x00, 0x41}},
      {"cancel report", cmd::CancelReport{}, {0x9D}},
      {"create private channel", cmd::CreatePrivateChannel{}, {0xAA}},
      {"invite to channel", cmd::InviteToChannel{"A"}, {0xAB, 0x01, 0x00, 0x41}},
      {"exclude from channel", cmd::ExcludeFromChannel{"A"}, {0xAC, 0x01, 0x00, 0x41}},
      {"write text", cmd::WriteText{0x01020304, "x"}, {0x89, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00, 0x78}},
      {"npc buy", cmd::NpcBuy{0x0BD7, 2, 0x0100, 0, 1}, {0x7A, 0xD7, 0x0B, 0x02, 0x00, 0x01, 0x00, 0x01}},
      {"npc sell", cmd::NpcSell{0x0BD7, 2, 3, 0}, {0x7B, 0xD7, 0x0B, 0x02, 0x03, 0x00, 0x00}},
      {"npc sell from depot", cmd::NpcSellFromDepot{0x0BD7, 2, 3}, {0xF0, 0xD7, 0x0B, 0x02, 0x03, 0x00}},
      {"close container", cmd::CloseContainer{3}, {0x87, 0x03}},
      {"container up", cmd::ContainerUp{4}, {0x88, 0x04}},
      {"move from inventory to ground",
       cmd::MoveThing{ItemLocation::inventory(5), ItemLocation::ground({100, 200, 7}, 0), 3031, 10},
       {0x78, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0xD7, 0x0B, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x07, 0x0A}},
      {"move within a container",
       cmd::MoveThing{ItemLocation::container(2, 5), ItemLocation::container(2, 254), 7, 1},
       {0x78, 0xFF, 0xFF, 0x42, 0x00, 0x05, 0x07, 0x00, 0x00, 0xFF, 0xFF, 0x42, 0x00, 0xFE, 0x01}},
      {"attack", cmd::Attack{0x10000001}, {0xA1, 0x01, 0x00, 0x00, 0x10}},
      {"cancel attack and follow", cmd::CancelAttackFollow{}, {0xBE}},
      {"fight modes", cmd::SetFightModes{2, 1, true}, {0xA0, 0x02, 0x01, 0x01}},
      {"look on ground",
       cmd::Look{ItemLocation::ground({100, 200, 7}, 2), 3031},
       {0x8C, 0x64, 0x00, 0xC8, 0x00, 0x07, 0xD7, 0x0B, 0x02}},
      {"look by hotkey",
       cmd::Look{ItemLocation::hotkey(), 3031},
       {0x8C, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xD7, 0x0B, 0x00}},
      {"use with",
       cmd::UseWith{ItemLocation::inventory(0), 1, ItemLocation::ground({1, 2, 3}, 4), 5},
       {0x83, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x05, 0x00, 0x04}},
      {"use on creature",
       cmd::UseOnCreature{ItemLocation::container(1, 2), 9, 0x01020304},
       {0x84, 0xFF, 0xFF, 0x41, 0x00, 0x02, 0x09, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01}},
      {"rotate", cmd::RotateItem{{10, 20, 7}, 9, 1}, {0x85, 0x0A, 0x00, 0x14, 0x00, 0x07, 0x09, 0x00, 0x01}},
      {"follow", cmd::Follow{1}, {0xA2, 0x01, 0x00, 0x00, 0x00}},
      {"request outfit", cmd::RequestOutfit{}, {0xD2}},
      {"set outfit", cmd::SetOutfit{0x0080, 1, 2, 3, 4}, {0xD3, 0x80, 0x00, 0x01, 0x02, 0x03, 0x04}},
      {"add vip", cmd::AddVip{"A"}, {0xDC, 0x01, 0x00, 0x41}},
      {"remove vip", cmd::RemoveVip{2}, {0xDD, 0x02, 0x00, 0x00, 0x00}},
      {"use item in container, nothing open",
       cmd::UseItem{ItemLocation::container(3, 4), 2853},
       {0x82, 0xFF, 0xFF, 0x43, 0x00, 0x04, 0x25, 0x0B, 0x00, 0x00}},
      {"use item in a chosen window",
       cmd::UseItemInWindow{ItemLocation::inventory(2), 2853, 6},
       {0x82, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x25, 0x0B, 0x00, 0x06}},
      {"open a container in its own window",
       cmd::OpenContainerInWindow{1, 3, 2853},
       {0x82, 0xFF, 0xFF, 0x41, 0x00, 0x03, 0x25, 0x0B, 0x00, 0x01}},
      {"request trade",
       cmd::RequestTrade{ItemLocation::ground({1, 2, 7}, 1), 5, 9},
       {0x7D, 0x01, 0x00, 0x02, 0x00, 0x07, 0x05, 0x00, 0x01, 0x09, 0x00, 0x00, 0x00}},
      {"look in trade", cmd::LookInTrade{1, 3}, {0x7E, 0x01, 0x03}},
      {"accept trade", cmd::AcceptTrade{}, {0x7F}},
      {"close trade", cmd::CloseTrade{}, {0x80}},
      {"open store", cmd::OpenStore{}, {0xFA}},
      {"store buy without text", cmd::StoreBuy{0x0102, ""}, {0xF8, 0x02, 0x01, 0x00, 0x00}},
      {"store buy with a name", cmd::StoreBuy{1, "ab"}, {0xF8, 0x01, 0x00, 0x02, 0x00, 0x61, 0x62}},
      {"send coins", cmd::SendCoins{"ab", 100}, {0xF7, 0x02, 0x00, 0x61, 0x62, 0x64, 0x00, 0x00, 0x00}},
      {"pix list", cmd::PixRequest{0, 9}, {0xF1, 0x00}},
      {"pix buy", cmd::PixRequest{1, 0x0203}, {0xF1, 0x01, 0x03, 0x02}},
      {"pix cancel", cmd::PixRequest{2, 9}, {0xF1, 0x02}},
      {"pix unknown kind is a cancel", cmd::PixRequest{7, 9}, {0xF1, 0x02}},
      {"custom fb", cmd::CustomFB{{1, 2}}, {0xFB, 0x02, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
      {"lootbox done", cmd::LootboxDone{}, {0xF5}},
      {"hint read", cmd::HintRead{0x0102}, {0xF6, 0x02, 0x01}},
      {"invite to party", cmd::InviteToParty{1}, {0xA3, 0x01, 0x00, 0x00, 0x00}},
      {"join party", cmd::JoinParty{1}, {0xA4, 0x01, 0x00, 0x00, 0x00}},
      {"revoke party invitation", cmd::RevokePartyInvitation{1}, {0xA5, 0x01, 0x00, 0x00, 0x00}},
      {"pass party leadership", cmd::PassPartyLeadership{1}, {0xA6, 0x01, 0x00, 0x00, 0x00}},
      {"leave party", cmd::LeaveParty{}, {0xA7}},
      {"shared experience on", cmd::SetSharedExperience{true}, {0xA8, 0x01}},
      {"shared experience off", cmd::SetSharedExperience{false}, {0xA8, 0x00}},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label tells
  // which row failed.
  for (const auto& c : cases) EXPECT_EQ(encoded(c.command), c.message) << c.what;
}

// There are turn opcodes for the four straight directions, so a diagonal turn must yield success
// with no message. A caller has to check the inner optional before using the bytes.
TEST(EncodeCommand, DiagonalTurnSendsNothing) {
  for (auto d : {Direction::NorthEast, Direction::SouthEast, Direction::SouthWest, Direction::NorthWest}) {
    auto message = encode_command(cmd::Turn{d}, 0);
    // Must stop the test on failure, because the next line looks inside the result and may do so
    // only when it holds a value.
    ASSERT_TRUE(message.has_value());
    EXPECT_FALSE(message->has_value());
  }
}

// The index chosen for a new container window travels as the last byte of the use messages. With
// windows 0, 1 and 3 open the first gap is 2, and each message below ends in 0x02.
TEST(EncodeCommand, UseMessagesTakeTheFreeContainerIndex) {
  const std::uint8_t open[] = {0, 1, 3};
  const std::uint8_t index = free_container_index(open);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(encoded(cmd::UseItem{ItemLocation::container(3, 4), 2853}, index),
            (Bytes{0x82, 0xFF, 0xFF, 0x43, 0x00, 0x04, 0x25, 0x0B, 0x00, 0x02}));
  // The backpack is opened as a use of inventory slot 2, hence 03 00 00 after FF FF. The command
  // carries the item id alone, and the encoder supplies the place.
  EXPECT_EQ(encoded(cmd::OpenBackpack{2853}, index),
            (Bytes{0x82, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x25, 0x0B, 0x00, 0x02}));
  // A ground item has its real coordinates and its own stack position, here 1, just before the
  // window index. The two bytes sit side by side and differ here, so a swap would show.
  EXPECT_EQ(encoded(cmd::UseGroundItem{{100, 200, 7}, 2853, 1}, index),
            (Bytes{0x82, 0x64, 0x00, 0xC8, 0x00, 0x07, 0x25, 0x0B, 0x01, 0x02}));
}

// The result is the lowest number not in the list, whatever the list's order: {1, 0} gives 2. Zero
// has two meanings, since it is returned both when nothing is open and when no number is free.
TEST(FreeContainerIndex, FirstGapOrZero) {
  EXPECT_EQ(free_container_index({}), 0);
  const std::uint8_t two[] = {1, 0};
  EXPECT_EQ(free_container_index(two), 2);
  // 256 entries hold each value a byte can have, which leaves no gap to find.
  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), std::uint8_t{0});
  EXPECT_EQ(free_container_index(all), 0);
}

// Too many ids are cut off, not refused, unlike an auto-walk with too many steps. Of 150 ids the
// first 100 are kept, and the count byte must give the number sent, not the number asked for.
TEST(EncodeCommand, CustomFbSendsAtMostAHundredIds) {
  std::vector<std::uint32_t> ids(150);
  std::iota(ids.begin(), ids.end(), 1u);
  const Bytes message = encoded(cmd::CustomFB{ids});
  // Opcode and count take two bytes and each id four, so 100 ids make 402 bytes. ASSERT protects
  // the indexing below from a shorter message.
  ASSERT_EQ(message.size(), 2u + 100 * 4);
  EXPECT_EQ(message[1], 100);
  // The last id starts four bytes before the end, with its low byte first. The ids run from 1, so
  // the hundredth has the value 100 and fits in that one byte.
  EXPECT_EQ(message[message.size() - 4], 100) << "the last id sent is the hundredth";
}

// Length fields set these limits. A text length has 16 bits, so at most 65535 bytes can be
// announced and 70000 must be refused. The auto-walk count is a single byte, so 255 steps pass and
// 256 would wrap to 0.
TEST(EncodeCommand, RefusesWhatCannotBeRepresented) {
  EXPECT_FALSE(encode_command(cmd::Say{SpeakType::Say, std::nullopt, std::string(70000, 'a')}, 0).has_value());
  EXPECT_FALSE(encode_command(cmd::AutoWalk{std::vector<Direction>(256, Direction::North)}, 0).has_value());
  EXPECT_TRUE(encode_command(cmd::AutoWalk{std::vector<Direction>(255, Direction::North)}, 0).has_value());
}

// A family shares one opcode, here 0xFC, and the second byte selects the request. The fields after
// it have fixed widths: a house id takes four bytes and a bid eight, so 12345, which is 0x3039, is
// written 39 30 and six zeros.
TEST(FamilyEncoders, Cyclopedia) {
  using namespace cyclopedia_query;
  // Holds the inner query alone; the loop wraps it in the command, so the rows stay free of the
  // outer type.
  struct Row {
    CyclopediaQuery query;
    Bytes message;
  };
  const Row rows[] = {
      {ListBestiary{}, {0xFC, 0x00}},
      {ListKillTasks{}, {0xFC, 0x01}},
      {StartKillTask{"ab"}, {0xFC, 0x02, 0x02, 0x00, 0x61, 0x62}},
      {CancelKillTask{}, {0xFC, 0x03}},
      {ListHouses{3}, {0xFC, 0x04, 0x03, 0x00, 0x00, 0x00}},
      {BidOnHouse{7, 12345}, {0xFC, 0x05, 0x07, 0x00, 0x00, 0x00, 0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {ShowBestiaryPage{"c"}, {0xFC, 0x06, 0x01, 0x00, 0x63}},
      {ListTitles{}, {0xFC, 0x07}},
      {ChooseTitle{0}, {0xFC, 0x08, 0x00}},
      {ListQuests{}, {0xFC, 0x09}},
  };
  // The queries have no label, so a failure prints the index of the alternative the variant holds.
  for (const auto& r : rows) EXPECT_EQ(encoded(cmd::CyclopediaRequest{r.query}), r.message) << r.query.index();
}

// Item offers and coin offers differ in width as well as in code. An item offer has three 16-bit
// fields before its 64-bit one, while a coin offer has a single 32-bit field there. Both end with
// a one-byte number and a one-byte flag.
TEST(FamilyEncoders, Market) {
  using namespace market_request;
  EXPECT_EQ(encoded(cmd::MarketRequest{Refresh{}}), (Bytes{0xFD, 0x00}));
  EXPECT_EQ(encoded(cmd::MarketRequest{CreateItemOffer{1, 2, 3, 4, 7, true}}),
            (Bytes{0xFD, 0x01, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0x07, 0x01}));
  EXPECT_EQ(encoded(cmd::MarketRequest{Buy{5, 6}}), (Bytes{0xFD, 0x02, 5, 0, 0, 0, 6, 0, 0, 0}));
  EXPECT_EQ(encoded(cmd::MarketRequest{CancelOffer{5}}), (Bytes{0xFD, 0x03, 5, 0, 0, 0}));
  EXPECT_EQ(encoded(cmd::MarketRequest{Close{}}), (Bytes{0xFD, 0x04}));
  EXPECT_EQ(encoded(cmd::MarketRequest{CreateCoinOffer{25, 9, 30, false}}),
            (Bytes{0xFD, 0x05, 25, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 30, 0}));
}

// The request codes have gaps between the ones tested, so they cannot be derived from the order of
// these lines. Invitation 258 is 0x0102 and goes out as 02 01 00 00, which shows both the byte
// order and the four-byte width.
TEST(FamilyEncoders, Guild) {
  using namespace guild_request;
  EXPECT_EQ(encoded(cmd::GuildRequest{GuildRefresh{}}), (Bytes{0xF9, 0x00}));
  EXPECT_EQ(encoded(cmd::GuildRequest{AcceptInvitation{258}}), (Bytes{0xF9, 0x04, 0x02, 0x01, 0x00, 0x00}));
  EXPECT_EQ(encoded(cmd::GuildRequest{DeclineInvitation{1}}), (Bytes{0xF9, 0x05, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(encoded(cmd::GuildRequest{KickMember{"ab"}}), (Bytes{0xF9, 0x07, 0x02, 0x00, 0x61, 0x62}));
  EXPECT_EQ(encoded(cmd::GuildRequest{SetMessageOfTheDay{"m"}}), (Bytes{0xF9, 0x0B, 0x01, 0x00, 0x6D}));
  EXPECT_EQ(encoded(cmd::GuildRequest{DisbandGuild{}}), (Bytes{0xF9, 0x0C}));
}

// Of 40 slots 32 are sent. The head has four bytes, the last being the slot count, and each slot
// takes seven: five for its place and two for the item id. That makes 4 + 32 * 7 = 228 bytes. The
// 99 must not appear, because the field before it is 0.
TEST(FamilyEncoders, ForgeCapsItemsAtThirtyTwo) {
  std::vector<ForgeSlotEntry> slots(40, ForgeSlotEntry{ItemLocation::inventory(0), 0x0102, 0});
  const Bytes message = encoded(cmd::ForgeRequest{1, 2, slots, 0, 99});
  ASSERT_EQ(message.size(), 4u + 32 * 7) << "no reference without bit 0";
  EXPECT_EQ(message[0], 0xF4);
  EXPECT_EQ(message[3], 32);
  // The first slot follows the four head bytes: inventory slot 0 as FF FF 01 00 00, then id 0x0102
  // as 02 01.
  EXPECT_EQ((Bytes(message.begin() + 4, message.begin() + 11)), (Bytes{0xFF, 0xFF, 0x01, 0x00, 0x00, 0x02, 0x01}));
}

// With bit 0 set in the fourth field, the byte 0x54 and the four reference bytes follow the last
// slot. The message is 4 + 2 * 7 + 5 = 23 bytes long.
TEST(FamilyEncoders, ForgeReference) {
  const std::vector<ForgeSlotEntry> slots{{ItemLocation::hotkey(), 0, 2}, {ItemLocation::container(1, 2), 7, 0}};
  EXPECT_EQ(encoded(cmd::ForgeRequest{2, 4, slots, 3, 0x01020304}),
            (Bytes{0xF4, 0x02, 0x04, 0x02, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
                   0xFF, 0x41, 0x00, 0x02, 0x07, 0x00, 0x54, 0x04, 0x03, 0x02, 0x01}));
}

TEST(SpeakTypes, WireBytesRoundTrip) {
  // The cast relies on the kinds being numbered from 0 without gaps. Two kinds sharing a wire byte
  // would fail here, since the way back can give only one of them.
  for (int i = 0; i < kSpeakTypeCount; ++i) {
    const auto kind = static_cast<SpeakType>(i);
    EXPECT_EQ(speak_type_from_wire(speak_type_wire_byte(kind)), kind);
  }
  // Bytes without a kind give nullopt, also those next to a used one, such as 13 and 15 around 14.
  // The label is cast to int because a uint8_t would print as a character.
  for (std::uint8_t none : {0, 13, 15, 18, 255}) EXPECT_EQ(speak_type_from_wire(none), std::nullopt) << int(none);
  EXPECT_EQ(speak_type_from_wire(14), SpeakType::ChannelRedAnonymous);
}

// ---- Sending queued commands ----------------------------------------------------------------

struct Sent {
  std::vector<Bytes> frames;
  // The returned function keeps a pointer to this object, so the object must stay in place and
  // outlive the sink.
  FrameSink sink() {
    return [this](std::span<const std::uint8_t> f) -> std::expected<void, std::string> {
      // The span is only a view of the sender's bytes, so they are copied to remain readable after
      // the call.
      frames.emplace_back(f.begin(), f.end());
      return {};
    };
  }
};

// Four commands are queued before anything is sent, and one call drains them all. The diagonal
// turn neither makes a frame nor ends the run, so the logout becomes the third frame.
TEST(SendQueuedCommands, SendsEachCommandAsOneFrameInOrderAndLogsWalks) {
  // Must exist before the commands are sent, or their log lines would be missed.
  log::CaptureLog capture;
  auto [tx, rx] = core::make_channel<ClientCommand>();
  ASSERT_TRUE(tx.try_send(cmd::Walk{Direction::North}).has_value());
  ASSERT_TRUE(tx.try_send(cmd::Turn{Direction::NorthWest}).has_value());
  ASSERT_TRUE(tx.try_send(cmd::AutoWalk{{Direction::North, Direction::East}}).has_value());
  ASSERT_TRUE(tx.try_send(cmd::Logout{}).has_value());
  SessionKey key;
  Sent sent;
  ASSERT_TRUE(send_queued_commands(rx, key, 0, sent.sink()).has_value());
  ASSERT_EQ(sent.frames.size(), 3u) << "the diagonal turn sends nothing";
  // A frame can be compared whole because write_frame gives the same bytes for the same key and
  // payload.
  EXPECT_EQ(sent.frames[0], write_frame(key, Bytes{0x65}).value());
  EXPECT_EQ(sent.frames[2], write_frame(key, Bytes{0x14}).value());
  EXPECT_TRUE(capture.contains("sending walk command: North"));
  EXPECT_TRUE(capture.contains("sending autowalk batch: 2 step(s) [North, East]"));
  EXPECT_TRUE(capture.contains("sending logout request (0x14)"));
  EXPECT_FALSE(capture.contains("turn"));
}

// A write error ends the run and is returned unchanged. The command being written has already left
// the queue, so north is gone while south is still waiting.
TEST(SendQueuedCommands, StopsAtTheFirstWriteErrorAndKeepsTheRest) {
  auto [tx, rx] = core::make_channel<ClientCommand>();
  ASSERT_TRUE(tx.try_send(cmd::Walk{Direction::North}).has_value());
  ASSERT_TRUE(tx.try_send(cmd::Walk{Direction::South}).has_value());
  int calls = 0;
  auto failing = [&](std::span<const std::uint8_t>) -> std::expected<void, std::string> {
    ++calls;
    return std::unexpected(std::string("broken pipe"));
  };
  auto result = send_queued_commands(rx, SessionKey{}, 0, failing);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "broken pipe");
  // One call shows that the second command was not tried after the failure.
  EXPECT_EQ(calls, 1);
  auto rest = rx.try_recv();
  ASSERT_TRUE(rest.has_value());
  EXPECT_EQ(std::get<cmd::Walk>(*rest).direction, Direction::South);
}

// A command that cannot be encoded concerns only itself: it is logged and skipped, the call still
// succeeds, and the walk behind it is sent. Compare the write error above, which stops the run.
TEST(SendQueuedCommands, DropsAnUnrepresentableCommandAndGoesOn) {
  log::CaptureLog capture;
  auto [tx, rx] = core::make_channel<ClientCommand>();
  ASSERT_TRUE(tx.try_send(cmd::AddVip{std::string(70000, 'a')}).has_value());
  ASSERT_TRUE(tx.try_send(cmd::Walk{Direction::East}).has_value());
  Sent sent;
  ASSERT_TRUE(send_queued_commands(rx, SessionKey{}, 0, sent.sink()).has_value());
  EXPECT_EQ(sent.frames.size(), 1u);
  EXPECT_TRUE(capture.contains("dropping a request that cannot be sent"));
}

// A text of a request's budget goes out as one frame and fills it; one byte more makes no frame. For
// every kind of say, with the receiver's name the kinds that carry one take from the budget, a
// channel's say, a letter and a guild's message of the day.
TEST(TextBudgets, ATextOfTheBudgetFillsOneFrameAndOneByteMoreMakesNone) {
  // Pairs a budget with a function that builds the command around a text, so one loop can try the
  // same two lengths on each kind of request.
  struct Budgeted {
    std::string what;
    std::size_t budget;
    std::function<ClientCommand(std::string)> command;
  };
  std::vector<Budgeted> cases;
  for (int i = 0; i < kSpeakTypeCount; ++i) {
    const auto kind = static_cast<SpeakType>(i);
    // The long name takes 30000 bytes from the budget of the kinds that send it. For the others
    // the encoder leaves the name out, so their budget must not shrink.
    for (const std::string& receiver : std::vector<std::string>{"", "Bob", std::string(30000, 'n')}) {
      // The function copies the kind and the receiver because it runs in the loop further down,
      // when these loop variables no longer exist.
      cases.push_back({fmt::format("speak type {} to {} bytes", i, receiver.size()), say_text_budget(kind, receiver),
                       [kind, receiver](std::string text) {
                         return cmd::Say{kind, receiver, std::move(text)};
                       }});
    }
  }
  cases.push_back({"channel", say_on_channel_text_budget(), [](std::string text) {
                     return cmd::SayOnChannel{5, SpeakType::ChannelRed, std::move(text)};
                   }});
  cases.push_back({"letter", write_text_budget(), [](std::string text) {
                     return cmd::WriteText{0x12345678, std::move(text)};
                   }});
  cases.push_back({"message of the day", guild_motd_text_budget(), [](std::string text) {
                     return cmd::GuildRequest{guild_request::SetMessageOfTheDay{std::move(text)}};
                   }});
  for (const Budgeted& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes full = encoded(c.command(std::string(c.budget, 'x')));
    // Equality checks both directions: a budget too large would overflow the frame, and one too
    // small would refuse text that still fits.
    EXPECT_EQ(full.size(), kMaxFramePayload);
    EXPECT_TRUE(write_frame(SessionKey{}, full).has_value());
    const auto over = encode_command(c.command(std::string(c.budget + 1, 'x')), 0);
    // The extra byte may be stopped at either layer, by the encoder or by write_frame. The order
    // matters, since the message may be unwrapped only once encoding is known to have succeeded.
    EXPECT_TRUE(!over.has_value() || !write_frame(SessionKey{}, **over).has_value());
  }
  // A name that leaves no room leaves no budget.
  EXPECT_EQ(say_text_budget(SpeakType::PrivateTo, std::string(kMaxFramePayload, 'n')), 0u);
}

}  // namespace
}  // namespace kavra::net
