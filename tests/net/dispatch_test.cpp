// The server message dispatcher over a session model: what each opcode reads, changes and sends,
// the own-move tail, the window-family opcodes and what drops the rest of a message.

#include "net/dispatch.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/log.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/event_names.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

using namespace std::chrono_literals;
using core::Position;
using test::ByteVec;
using test::FakeCreature;
using test::FakeItem;
using test::FakeMap;
using test::WireBuilder;
using namespace fixture;

constexpr std::uint32_t kOwn = 0x10000000;
// The two ids the fixture knows. The tables below use 99 for a creature that is neither of them.
constexpr std::uint32_t kRat = 7;
constexpr Position kHome{100, 100, 7};
constexpr Position kRatTile{101, 100, 7};

// A session model with the own creature at kHome and a rat beside it.
class Dispatch : public SessionFixture {
 public:
  // Puts the creatures in place on construction, so each test that makes a new Dispatch starts
  // from the same scene.
  explicit Dispatch(const SessionSetup& setup = {}) : SessionFixture(setup) { place_own_and_rat(); }
  // Kept apart from the constructor because the cleared-model test calls it again after clear().
  // The own creature gets an id, a tracked position and a place in the tile's order, but no entry
  // in model.creatures; several tests below check that it stays out of there.
  void place_own_and_rat() {
    model.own_id = kOwn;
    model.tracked_position = kHome;
    model.put_own_creature_first(kHome);
    model.creatures[kRat] = creature(kRat, kRatTile, "Rat");
    model.creature_order[kRatTile] = {kRat};
  }

  // Dispatches a whole message; the reason of an End.
  std::optional<std::string> run(const ByteVec& message) {
    // Goes through the message opcode by opcode. An empty result means that the session goes on,
    // which is also the answer when the rest of a message was dropped, so tests look at events or
    // the log to tell the two apart.
    MessageReader reader(message);
    return dispatch_rest(reader, model, link, now);
  }
  // Dispatches the message's first opcode only.
  DispatchResult one(const ByteVec& message, std::size_t* end = nullptr) {
    // dispatch_message() expects the opcode to be consumed already, so it is read here first; the
    // message must therefore have at least one byte. Unlike run(), this shows whether the
    // dispatcher abandoned the message.
    MessageReader reader(message);
    const std::uint8_t opcode = *reader.read_u8();
    DispatchResult result = dispatch_message(opcode, reader, model, link, now);
    if (end) *end = reader.pos();
    return result;
  }

  LinkState link;
  // Time moves only when a test changes this member, so latency and the once-a-second log limit
  // can be tested without sleeping. Starting an hour in keeps earlier moments such as now - 250ms
  // after the clock's epoch.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
};

// The first argument is a copy that is extended and returned, so the calls can be nested to build
// a message from left to right.
ByteVec cat(ByteVec a, const ByteVec& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// [SECTION] Opcode table

struct OpcodeCase {
  const char* what;
  ByteVec message;
  // The names expected, in order. An empty list means that nothing was sent, not even for the 0xA3
  // marker.
  std::vector<std::string> events;
};

// Each complete payload is followed by 0xA3 (TargetCancelled), which shows that the payload was read
// to its exact end and the message went on.
std::vector<OpcodeCase> opcode_cases() {
  // Starts a new builder for each row, so no bytes carry over from one row to the next.
  auto w = [] { return WireBuilder(); };
  const std::string T = "TargetCancelled";
  // Three groups of rows stand without the marker event. A payload cut short drops what follows:
  // in the second 0x86 row the leftover 0x7C would send NpcShopClosed if it were read as an
  // opcode. The shop row is cut too but still sends the entries it has. The 0xB5 rows have no
  // marker at all, because the direction byte may be missing and a byte behind the opcode could
  // not be told from one.
  return {
      {"0x82 world light", w().u8(0x82).u8(5).u8(215).u8(0xA3), {"WorldLight", T}},
      {"0x83 magic effect", w().u8(0x83).pos(1, 2, 7).u8(3).u8(0xA3), {"MagicEffect", T}},
      {"0x84 animated text", w().u8(0x84).pos(1, 2, 7).u8(3).str("12").u8(0xA3), {"AnimatedText", T}},
      {"0x85 distance effect", w().u8(0x85).pos(1, 2, 7).pos(3, 4, 7).u8(9).u8(0xA3), {"DistanceEffect", T}},
      {"0x86 creature square", w().u8(0x86).u32(kRat).u8(1).u8(0xA3), {"CreatureSquare", T}},
      {"0x86 cut short: its stub is not read as opcodes", w().u8(0x86).u8(0x01).u8(0x7C), {}},
      {"0x8C health of a known creature", w().u8(0x8C).u32(kRat).u8(50).u8(0xA3), {"CreaturesUpdated", T}},
      {"0x8C health of an unknown creature", w().u8(0x8C).u32(99).u8(50).u8(0xA3), {T}},
      {"0x8D light of a known creature",
       w().u8(0x8D).u32(kRat).u8(2).u8(3).u8(0xA3),
       {"CreaturesUpdated", "CreatureLight", T}},
      {"0x8D light of an unknown creature", w().u8(0x8D).u32(99).u8(2).u8(3).u8(0xA3), {"CreatureLight", T}},
      {"0x8E outfit of an unknown creature",
       w().u8(0x8E).u32(99).u16(128).u8(1).u8(2).u8(3).u8(4).u8(0xA3),
       {"CreatureOutfit", T}},
      {"0x8E item look of a known creature",
       w().u8(0x8E).u32(kRat).u16(0).u16(100).u8(0xA3),
       {"CreaturesUpdated", "CreatureOutfit", T}},
      {"0x8F own speed without a registry entry", w().u8(0x8F).u32(kOwn).u16(220).u8(0xA3), {"CreatureSpeed", T}},
      {"0x8F speed of an unknown creature", w().u8(0x8F).u32(99).u16(220).u8(0xA3), {T}},
      {"0x8F speed of a known creature", w().u8(0x8F).u32(kRat).u16(220).u8(0xA3), {"CreaturesUpdated", T}},
      {"0x90 skull", w().u8(0x90).u32(99).u8(1).u8(0xA3), {"CreatureSkull", T}},
      {"0x91 shield", w().u8(0x91).u32(kRat).u8(1).u8(0xA3), {"CreaturesUpdated", "CreatureShield", T}},
      {"0xB5 walk rejected with a direction", w().u8(0xB5).u8(2), {"WalkCancelled"}},
      {"0xB5 walk rejected without one", w().u8(0xB5), {"WalkCancelled"}},
      {"0x6C removal", w().u8(0x6C).pos(101, 100, 7).u8(0).u8(0xA3), {"CreaturesUpdated", T}},
      {"0x6E open container",
       w().u8(0x6E).u8(0).u16(1987).str("bag").u8(8).u8(0).u8(1).u16(kStackable).u8(5).u8(0).u8(0xA3),
       {"ContainersChanged", T}},
      {"0x6E with an item cut short",
       w().u8(0x6E).u8(0).u16(1987).str("bag").u8(8).u8(0).u8(2).u16(kPlainA).u8(0).u16(kStackable).u8(5),
       {}},
      {"0x6F close", w().u8(0x6F).u8(3).u8(0xA3), {"ContainersChanged", T}},
      {"0x70 add to a closed container", w().u8(0x70).u8(3).u16(kPlainA).u8(0).u8(0xA3), {T}},
      {"0x72 remove from a closed container", w().u8(0x72).u8(3).u8(0).u8(0xA3), {T}},
      {"0x78 slot 3", w().u8(0x78).u8(3).u16(kPlainA).u8(0).u8(0xA3), {"InventorySlot", T}},
      {"0x78 slot 11", w().u8(0x78).u8(11).u16(kPlainA).u8(0).u8(0xA3), {T}},
      {"0x79 clear slot 3", w().u8(0x79).u8(3).u8(0xA3), {"InventorySlot", T}},
      {"0x7A shop with its second entry cut short",
       w().u8(0x7A).u32(1).u16(2).u16(kPlainA).u8(0).u32(10).u32(5).str("a").u16(kPlainB).u8(0).u32(10),
       {"NpcShopOpened"}},
      {"0x7C shop closed", w().u8(0x7C).u8(0xA3), {"NpcShopClosed", T}},
      {"0x7E trade offer", w().u8(0x7E).str("Bob").u8(1).u16(kPlainA).u8(0).u8(0xA3), {"TradeOffered", T}},
      {"0x7D trade offer without its count", w().u8(0x7D).str("Bob"), {}},
      {"0x7F trade closed", w().u8(0x7F).u8(0xA3), {"TradeClosed", T}},
      {"0xF0 no depot", w().u8(0xF0).u8(0).u8(0xA3), {"NpcShopDepotItems", T}},
      {"0xF0 depot", w().u8(0xF0).u8(1).u64(7).u16(1).u16(kPlainA).u8(0).u32(3).u8(0xA3), {"NpcShopDepotItems", T}},
      {"0xAB channel list", w().u8(0xAB).u8(2).u16(1).str("a").u16(2).str("b").u8(0xA3), {"ChannelList", T}},
      {"0xAB with an entry cut short", w().u8(0xAB).u8(2).u16(1).str("a").u16(2), {}},
      {"0xAC channel opened", w().u8(0xAC).u16(4).str("Trade").u8(0xA3), {"ChannelOpened", T}},
      {"0xAD private chat", w().u8(0xAD).str("Bob").u8(0xA3), {"PrivateChatOpened", T}},
      {"0xAE report channel", w().u8(0xAE).u16(4).u8(0xA3), {"ReportChannelOpened", T}},
      {"0xAF report removed", w().u8(0xAF).str("Bob").u8(0xA3), {"ReportRemoved", T}},
      {"0xB0 report cancelled", w().u8(0xB0).str("Bob").u8(0xA3), {"ReportCancelled", T}},
      {"0xB1 report locked", w().u8(0xB1).u8(0xA3), {"ReportLocked", T}},
      {"0xB2 private channel", w().u8(0xB2).u16(9).str("Mine").u8(0xA3), {"PrivateChannelCreated", T}},
      {"0xB3 channel closed", w().u8(0xB3).u16(9).u8(0xA3), {"ChannelClosed", T}},
      {"0xB4 text message", w().u8(0xB4).u8(0x13).str("hello").u8(0xA3), {"TextMessage", T}},
      {"0x96 text window",
       w().u8(0x96).u32(1).u16(kPlainA).u16(100).str("text").str("me").str("today").u8(0xA3),
       {"TextWindow", T}},
      {"0x97 ignored", w().u8(0x97).u8(1).u32(2).str("x").u8(0xA3), {T}},
      {"0xA0 stats",
       w().u8(0xA0).u16(1).u16(2).u16(3).u32(4).u16(5).u16(6).u16(7).u16(8).u8(9).u16(10).u8(11).u8(0xA3),
       {"PlayerStats", T}},
      {"0xA1 skills", cat(cat({0xA1}, ByteVec(21, 1)), {0xA3}), {"PlayerSkills", T}},
      {"0xA2 icons", w().u8(0xA2).u8(0x81).u8(0xA3), {"PlayerIcons", T}},
      {"0xA7 ignored", w().u8(0xA7).u8(1).u8(2).u8(3).u8(0xA3), {T}},
      {"0xA8", w().u8(0xA8).u8(1).str("x").u8(0xA3), {"CustomA8", T}},
      {"0xC8 outfit window",
       w().u8(0xC8).u16(128).u8(1).u8(2).u8(3).u8(4).u16(128).u16(134).u8(0xA3),
       {"OutfitWindow", T}},
      {"0xD2 VIP added", w().u8(0xD2).u32(5).str("Bob").u8(1).u8(0xA3), {"VipListChanged", T}},
      {"0xD2 without its online byte", w().u8(0xD2).u32(5).str("Bob"), {}},
      {"0xD3 unknown VIP online", w().u8(0xD3).u32(5).u8(0xA3), {T}},
      {"0xDE", w().u8(0xDE).u8(1).u32(5).u8(1).u8(0xA3), {"CustomDE", T}},
      {"0xDF coin balance", w().u8(0xDF).u32(5).u32(1).u8(0xA3), {"CoinBalance", T}},
      {"0xE0", w().u8(0xE0).u16(1).u16(2).u16(3).u8(1).u8(4).u16(5).u8(0xA3), {"CustomE0", T}},
      {"0xE0 with a field missing", w().u8(0xE0).u16(1).u16(2).u16(3).u8(1).u8(4), {}},
  };
}

TEST(DispatchOpcodes, EachOpcodeReadsItsPayloadAndSendsItsEvents) {
  for (const auto& c : opcode_cases()) {
    // A new model per row, since rows change it: the removal in the 0x6C row takes the rat away,
    // and later rows would otherwise find it unknown.
    Dispatch d;
    // Rows that are cut short expect this too. A broken payload costs the rest of the message, not
    // the session.
    EXPECT_EQ(d.run(c.message), std::nullopt) << c.what;
    EXPECT_EQ(d.event_names(), c.events) << c.what;
  }
}

TEST(DispatchOpcodes, EventsCarryWhatThePayloadSays) {
  Dispatch d;
  // 0x7D whose second of three items is cut short carries the first.
  d.run(WireBuilder().u8(0x7D).str("Bob").u8(3).u16(kPlainA).u8(0).u16(kStackable).u8(4));
  EXPECT_EQ(d.events_of<ev::TradeOffered>(),
            (std::vector<ev::TradeOffered>{{"Bob", {SlotItem{kPlainA, std::nullopt, 0}}, true}}));

  // The u16 of 5 is one more than the four bytes of "abcd", and the window comes out writable. The
  // date is written by hand as length 1 and the byte 0xE9, which can't stand alone in UTF-8.
  d.run(WireBuilder().u8(0x96).u32(1).u16(kPlainA).u16(5).str("abcd").str("me").u16(1).u8(0xE9));
  const auto window = d.events_of<ev::TextWindow>();
  ASSERT_EQ(window.size(), 1u);
  EXPECT_TRUE(window[0].writable);
  EXPECT_EQ(window[0].date, "\u00e9");  // not UTF-8: taken as Latin-1

  d.run(WireBuilder().u8(0xA2).u8(0x81));
  // 0x81 has its lowest and its highest bit set, which gives the first and the last of the eight
  // flags.
  EXPECT_EQ(d.events_of<ev::PlayerIcons>()[0].flags,
            (std::array<bool, 8>{true, false, false, false, false, false, false, true}));

  // Without a direction byte the dispatcher still reports the rejected step, and the event carries
  // the tracked position, kHome.
  d.run(WireBuilder().u8(0xB5));
  EXPECT_EQ(d.events_of<ev::WalkCancelled>(), std::vector<ev::WalkCancelled>{{kHome}});
}

// [SECTION] Session opcodes

TEST(DispatchSession, KeepAliveRequestAndOneLatencyPerProbe) {
  Dispatch d;
  // The probe went out 250 ms before the fixture's now, which is the latency expected below.
  d.link.outstanding_ping = d.now - 250ms;
  EXPECT_EQ(d.run({0x1E, 0x1D, 0x1D}), std::nullopt);
  EXPECT_TRUE(d.link.keep_alive_requested);
  // Measuring the answer clears the probe. A further answer in the same message then has nothing
  // to measure against, so exactly one Latency is sent.
  EXPECT_EQ(d.link.outstanding_ping, std::nullopt);
  EXPECT_EQ(d.events_of<ev::Latency>(), std::vector<ev::Latency>{{250}});
}

TEST(DispatchSession, OnlyTheServersDisconnectEndsTheSession) {
  Dispatch d;
  // Without a text the reason falls back to a fixed one; with a text, as on the next line, the
  // server's own words are the reason.
  EXPECT_EQ(d.run({0x14}), std::string(kDisconnectedByServer));
  EXPECT_EQ(d.run(WireBuilder().u8(0x14).str("bye").u8(0xA3)), "bye");
  // The 0xA3 behind the second disconnect must not be dispatched: once the session ends, the rest
  // of the message counts for nothing.
  EXPECT_TRUE(d.events().empty());
}

// [SECTION] Broken messages: positions off the map and payloads cut short

// The warnings of a capture at warn level.
std::vector<std::string> warnings(const log::CaptureLog& log) {
  std::vector<std::string> out;
  for (const log::Record& record : log.records()) {
    // Takes records of exactly this level, so an error would not appear in the result.
    if (record.level == log::Level::Warn) out.push_back(record.message);
  }
  return out;
}

TEST(DispatchRefusedPositions, APositionOffTheMapRefusesTheMessageWithOneWarningAndChangesNothing) {
  // Floor 0xCF: what random bytes after a full map's opcode once made of the player's position.
  const std::string off = "position (30327, 21595) on floor 207 is off the map (floors 0 to 15)";
  auto w = [] { return WireBuilder(); };
  struct Case {
    const char* what;
    ByteVec message;
    // The beginning of the expected line up to the slash. The loop adds the message length, which
    // includes the trailing 0xA3, and the text all rows share.
    std::string warning;
  };
  // Supplies a well-formed description behind the bad position, so it is the position alone that
  // gets the message refused.
  FakeMap map;
  // The offset names the refused position itself. The opcode is byte 0, so a first position sits
  // at 1. A position takes five bytes, so the second one of 0x85 sits at 6, and that of 0x6D at 7
  // because a stack position lies between. For 0xAA it is 1 + 4 for the id + 5 for "Bob" with its
  // length + 1 for the speak type = 11.
  const std::vector<Case> cases = {
      {"0x64 full map with random bytes after it",
       w().u8(0x64).pos(30327, 21595, 0xCF).raw(map.describe_full({100, 100, 7})),
       "refused server message 0x64 at offset 1/"},
      {"0x69 tile", w().u8(0x69).pos(30327, 21595, 0xCF).u8(0).u8(0xFF), "refused server message 0x69 at offset 1/"},
      {"0x6A thing", w().u8(0x6A).pos(30327, 21595, 0xCF).u16(kPlainA).u8(0),
       "refused server message 0x6A at offset 1/"},
      {"0x6B changed thing", w().u8(0x6B).pos(30327, 21595, 0xCF).u8(0).u16(kPlainA).u8(0),
       "refused server message 0x6B at offset 1/"},
      {"0x6C removal", w().u8(0x6C).pos(30327, 21595, 0xCF).u8(0), "refused server message 0x6C at offset 1/"},
      {"0x6D move to a floor off the map", w().u8(0x6D).pos(100, 100, 7).u8(1).pos(30327, 21595, 0xCF),
       "refused server message 0x6D at offset 7/"},
      {"0x6D move from a floor off the map", w().u8(0x6D).pos(30327, 21595, 0xCF).u8(1).pos(100, 101, 7),
       "refused server message 0x6D at offset 1/"},
      {"0x83 magic effect", w().u8(0x83).pos(30327, 21595, 0xCF).u8(3), "refused server message 0x83 at offset 1/"},
      {"0x84 animated text", w().u8(0x84).pos(30327, 21595, 0xCF).u8(3).str("12"),
       "refused server message 0x84 at offset 1/"},
      {"0x85 missile", w().u8(0x85).pos(1, 2, 7).pos(30327, 21595, 0xCF).u8(9),
       "refused server message 0x85 at offset 6/"},
      {"0xAA say", w().u8(0xAA).u32(1).str("Bob").u8(1).pos(30327, 21595, 0xCF).str("hi"),
       "refused server message 0xAA at offset 11/"},
  };
  for (const Case& c : cases) {
    Dispatch d;
    log::CaptureLog log(log::Level::Warn);
    // The 0xA3 after the message is not read: the rest of a refused message is dropped.
    const ByteVec message = cat(c.message, {0xA3});
    EXPECT_EQ(d.one(message), DispatchResult::abandon()) << c.what;
    const std::vector<std::string> said = warnings(log);
    ASSERT_EQ(said.size(), 1u) << c.what;
    EXPECT_EQ(said[0], fmt::format("{}{}: {}; dropping the rest of this message", c.warning, message.size(), off))
        << c.what;
    EXPECT_TRUE(d.events().empty()) << c.what;
    // Together with the rat's position below this rules out a half-done change: the 0x6D row with
    // a good origin and a bad target must not have lifted the own creature off its tile.
    EXPECT_EQ(d.model.tracked_position, kHome) << c.what;
    EXPECT_EQ(d.model.creatures.at(kRat).position, kRatTile) << c.what;
  }
}

TEST(DispatchRefusedPositions, TheServersNextRealMoveIsTakenAfterARefusedFullMap) {
  Dispatch d;
  FakeMap map;
  log::CaptureLog log(log::Level::Warn);
  d.run(WireBuilder().u8(0x64).pos(30327, 21595, 0xCF).raw(map.describe_full({100, 100, 7})));
  // Moves the rat from where the fixture put it. Had the refused map already recentred the model
  // or cleared its creatures, the move would find nobody on that tile and log the warning checked
  // below.
  d.run(WireBuilder().u8(0x6D).pos(101, 100, 7).u8(0).pos(102, 100, 7));
  EXPECT_EQ(d.model.creatures.at(kRat).position, (Position{102, 100, 7}));
  EXPECT_FALSE(log.contains("no tracked creature to move"));
  EXPECT_EQ(d.model.tracked_position, kHome);
}

TEST(DispatchRefusedPositions, NoFloorChangeGoesBelowTheLowestFloor) {
  Dispatch d;
  // Floor 15 is the last one, so going down would lead to 16. The refusal comes right behind the
  // opcode, at offset 1 of 3, before any of the description is read.
  d.model.tracked_position = {100, 100, 15};
  log::CaptureLog log(log::Level::Warn);
  EXPECT_EQ(d.one(WireBuilder().u8(0xBF).u8(0).u8(0xFF)), DispatchResult::abandon());
  EXPECT_EQ(warnings(log), std::vector<std::string>{"refused server message 0xBF at offset 1/3: a floor change down "
                                                    "from floor 15, the lowest of the map; dropping the rest of this "
                                                    "message"});
  EXPECT_EQ(d.model.tracked_position, (Position{100, 100, 15}));
}

TEST(DispatchCutShort, AMessageEndingInsideItsFieldsWarnsOnceWithOpcodeOffsetAndWhatWasMissing) {
  auto w = [] { return WireBuilder(); };
  struct Case {
    const char* what;
    ByteVec message;
    std::string warning;
    std::vector<std::string> events;
  };
  // The two numbers are the offset where the missing thing should have been and the message
  // length. For the text message, opcode and type take bytes 0 and 1, so the string is missed at 2
  // of 6. For the full map the offset is where the bytes ran out, 8, and the beginning of the
  // tile, 6, is named separately. Lists also name the entry, counted from 1. The trade and the map
  // keep what was read and still send events; the other four send none.
  const std::vector<Case> cases = {
      {"a text message without its text",
       w().u8(0xB4).u8(0x13).u16(5).raw(ByteVec{'a', 'b'}),
       "server message 0xB4 cut short at offset 2/6: missing a string",
       {}},
      {"a container of 255 items with one present",
       w().u8(0x6E).u8(0).u16(1987).str("bag").u8(8).u8(0).u8(255).u16(kPlainA).u8(0),
       "server message 0x6E cut short at offset 15/15: missing an item (entry 2 of 255)",
       {}},
      {"a channel list cut in its second entry",
       w().u8(0xAB).u8(2).u16(1).str("a").u16(2),
       "server message 0xAB cut short at offset 9/9: missing a string (entry 2 of 2)",
       {}},
      {"speech whose speaker name claims 0xFFFF bytes",
       w().u8(0xAA).u32(1).u16(0xFFFF).raw(ByteVec{'B', 'o'}),
       "server message 0xAA cut short at offset 5/9: missing a string",
       {}},
      {"a trade list cut in its second item",
       w().u8(0x7D).str("Bob").u8(3).u16(kPlainA).u8(0).u16(kStackable),
       "server message 0x7D cut short at offset 10/12: missing an item (entry 2 of 3)",
       {"TradeOffered"}},
      // The first tile's item, without its attribute byte.
      {"a full map cut inside its first tile",
       w().u8(0x64).pos(100, 100, 7).u16(kPlainA),
       "server message 0x64 cut short at offset 8/8: missing a tile description (the description began at offset 6)",
       {"MapChanged", "CreaturesUpdated"}},
  };
  for (const Case& c : cases) {
    Dispatch d;
    log::CaptureLog log(log::Level::Warn);
    EXPECT_EQ(d.run(c.message), std::nullopt) << c.what;
    EXPECT_EQ(warnings(log), std::vector<std::string>{c.warning}) << c.what;
    EXPECT_EQ(d.event_names(), c.events) << c.what;
  }
}

TEST(DispatchCutShort, ABurstLogsOneLinePerOpcodePerSecondAndCountsTheOthers) {
  Dispatch d;
  log::CaptureLog log(log::Level::Warn);
  const ByteVec cut = WireBuilder().u8(0xB4).u8(0x13).u16(5);
  const ByteVec other = WireBuilder().u8(0xAD).u16(9);
  // All 50 arrive at the same moment: the first is logged and 49 are only counted.
  for (int i = 0; i < 50; ++i) d.run(cut);
  // Another opcode logs at once, so the limit is kept per opcode and not for all warnings
  // together.
  d.run(other);
  // At 999 ms the second is not yet over, so this one is counted as well and makes 50.
  d.now += 999ms;
  d.run(cut);
  // At exactly 1000 ms the next warning goes out and carries the 50 it stands for.
  d.now += 1ms;
  d.run(cut);
  EXPECT_EQ(warnings(log), (std::vector<std::string>{
                               "server message 0xB4 cut short at offset 2/4: missing a string",
                               "server message 0xAD cut short at offset 1/3: missing a string",
                               "server message 0xB4 cut short at offset 2/4: missing a string (50 more like it in the "
                               "last second were not logged)",
                           }));
}

// [SECTION] Unknown opcodes

TEST(DispatchUnknown, WarnsWithTheBytesAroundAndDropsTheRest) {
  struct Case {
    std::uint8_t opcode;
    std::size_t at, length;
  };
  // The cases differ in how much surrounds the opcode: room on both sides, a start closer than 16
  // bytes, a message of one byte, and an end closer than 32 bytes. 0xBE is unknown on its own; it
  // has a meaning only as the tail of an own move upwards.
  for (const auto c : {Case{0xBE, 20, 60}, Case{0x13, 2, 5}, Case{0xF3, 0, 1}, Case{0xDC, 40, 50}}) {
    ByteVec message(c.length, 0x7C);  // NpcShopClosed, were any of it read
    message[c.at] = c.opcode;
    Dispatch d;
    MessageReader reader(message);
    // Leaves the reader just behind the opcode, as it would be after reading it. The offset in the
    // log must point to the opcode, one byte earlier.
    reader.skip(c.at + 1);
    log::CaptureLog log;
    EXPECT_EQ(dispatch_message(c.opcode, reader, d.model, d.link, d.now), DispatchResult::abandon());
    // The dump begins up to 16 bytes before the opcode, stopping at 0 so that the unsigned
    // subtraction can't wrap. It ends before offset + 32. With the opcode at 20 of 60 it shows
    // bytes 4 to 51, with 40 of 50 bytes 24 to 49.
    const std::size_t from = c.at >= 16 ? c.at - 16 : 0;
    const std::size_t to = std::min(c.length, c.at + 32);
    std::string dump;
    for (std::size_t i = from; i < to; ++i) dump += fmt::format("{:02X} ", message[i]);
    EXPECT_TRUE(
        log.contains(fmt::format("unhandled opcode 0x{:02X} at offset {}/{} \u2014 abandoning rest of this "
                                 "message. nearby bytes (from {}): {}",
                                 c.opcode, c.at, c.length, from, dump)))
        << int(c.opcode);
    EXPECT_TRUE(d.events().empty());
  }
}

TEST(DispatchUnknown, UnknownOpcodeInsideAMessageDropsWhatFollows) {
  Dispatch d;
  // What came before the unknown opcode has taken effect and stays; only the bytes behind it are
  // lost, because their meaning depends on a length nobody knows.
  EXPECT_EQ(d.run({0xA3, 0xBE, 0xA3, 0x7C}), std::nullopt);
  EXPECT_EQ(d.event_names(), std::vector<std::string>{"TargetCancelled"});
}

TEST(DispatchUnknown, UnknownSpeakTypeDropsTheRestOfTheMessage) {
  Dispatch d;
  log::CaptureLog log;
  // The fields behind the speak type differ from kind to kind, so with an unknown type there is no
  // telling where the speech ends. Neither 0xA3 nor 0x7C may be read as an opcode.
  d.run(WireBuilder().u8(0xAA).u32(1).str("Bob").u8(13).u8(0xA3).u8(0x7C));
  EXPECT_TRUE(log.contains("0xAA: unrecognized speak type byte 13"));
  EXPECT_TRUE(d.events().empty());
}

TEST(DispatchSpeech, EachKindGoesToItsEvent) {
  struct Case {
    std::uint8_t wire;
    // The bytes behind the speak type. Each kind has its own shape: a position, nothing, a u16 or
    // a u32 in front of the text.
    ByteVec rest;
    const char* event;
  };
  const std::vector<Case> cases{
      {1, WireBuilder().pos(1, 2, 7).str("hi"), "CreatureSpeech"},
      {4, WireBuilder().str("hi"), "PrivateSpeech"},
      {5, WireBuilder().u16(4).str("hi"), "ChannelSpeech"},
      {6, WireBuilder().u32(9).str("hi"), "ReportSpeech"},
  };
  for (const auto& c : cases) {
    Dispatch d;
    // The trailing 0xA3 shows that the shape was read to its exact end; with a wrong shape its
    // event would not come out.
    d.run(cat(cat(WireBuilder().u8(0xAA).u32(77).str("Bob").u8(c.wire), c.rest), {0xA3}));
    EXPECT_EQ(d.event_names(), (std::vector<std::string>{c.event, "TargetCancelled"})) << int(c.wire);
  }
  Dispatch d;
  d.run(WireBuilder().u8(0xAA).u32(77).str("Bob").u8(1).pos(1, 2, 7).str("hi"));
  EXPECT_EQ(d.events_of<ev::CreatureSpeech>(),
            (std::vector<ev::CreatureSpeech>{{"Bob", "hi", Position{1, 2, 7}, SpeakType::Say}}));
}

// [SECTION] Window families

TEST(DispatchFamilies, WholeMessagesSendTheirEventAndTruncatedOnesDropTheRest) {
  for (const auto& m : test::family_messages()) {
    SCOPED_TRACE(m.name);
    Dispatch whole;
    // The family bodies come without their opcode, so it is put in front, with the marker behind.
    EXPECT_EQ(whole.run(cat(cat({m.opcode}, m.body), {0xA3})), std::nullopt);
    const auto names = whole.event_names();
    // Exactly two, so a window message sends one event of its own, whatever its kind.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "TargetCancelled");

    Dispatch cut;
    log::CaptureLog log;
    std::size_t end = 0;
    // One byte short is enough: the reader yields nothing, the dispatcher abandons the message,
    // and no partial event gets out.
    const ByteVec message = cat({m.opcode}, ByteVec(m.body.begin(), m.body.end() - 1));
    EXPECT_EQ(cut.one(message, &end), DispatchResult::abandon());
    EXPECT_TRUE(
        log.contains(fmt::format("truncated Pelmora opcode 0x{:02X}; dropping the rest of this message", m.opcode)));
    EXPECT_TRUE(cut.events().empty());
  }
}

TEST(DispatchFamilies, TruncatedDepotListDropsTheRest) {
  Dispatch d;
  log::CaptureLog log;
  // Two entries are announced and the second lacks its u32. Unlike the shop in 0x7A, the depot
  // list is not sent with the entries that could be read.
  EXPECT_EQ(d.one(WireBuilder().u8(0xF0).u8(1).u64(7).u16(2).u16(kPlainA).u8(0).u32(3).u16(kPlainB)),
            DispatchResult::abandon());
  EXPECT_TRUE(log.contains("truncated Pelmora opcode 0xF0; dropping the rest of this message"));
  EXPECT_TRUE(d.events().empty());
}

// [SECTION] Creature moves

ByteVec move(Position from, std::uint8_t stackpos, Position to) {
  // Twelve bytes: the opcode, a position of five, the stack position, and another position of
  // five. The tail byte of an own move therefore sits at offset 12.
  return WireBuilder().u8(0x6D).pos(from.x, from.y, from.z).u8(stackpos).pos(to.x, to.y, to.z);
}

TEST(DispatchOwnMove, EastMoveReadsTheEastStripAndGoesOn) {
  FakeMap map;
  map.put({110, 100, 7}, FakeItem{.id = kPlainA, .count = std::nullopt, .attributes = 2});
  const Position east{101, 100, 7};
  Dispatch d;
  log::CaptureLog log;
  // A step east uncovers one column. Its x is 110, nine to the right of the new x 101, and it runs
  // over 14 rows from y 94, six above the centre. The tail byte 0x66 announces it.
  const ByteVec message = cat(cat(cat(move(kHome, 1, east), {0x66}), map.describe_area(110, 94, 7, 1, 14)), {0xA3});
  EXPECT_EQ(d.run(message), std::nullopt);
  EXPECT_EQ(d.model.tracked_position, east);
  EXPECT_EQ(d.model.tile_items.copy_of({110, 100, 7}), std::vector<TileItem>{item(kPlainA, std::nullopt, 2)});
  // The rat already stood on this tile. The own creature is put in front of it, not behind.
  EXPECT_EQ(d.model.live_creature_order(east), (std::vector<std::uint32_t>{kOwn, kRat}));
  EXPECT_TRUE(d.model.live_creature_order(kHome).empty());
  const auto names = d.event_names();
  // The strip may send further events in between, so only the first name and the last two are
  // fixed.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names.front(), "MapChanged");
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"CreaturesUpdated", "TargetCancelled"}));
  // "expected" is the word the tail byte warnings begin with, so this shows that 0x66 was
  // accepted.
  EXPECT_FALSE(log.contains("expected"));
}

TEST(DispatchOwnMove, AnEastStripCutInsideATileStillMovesAndWarnsOnce) {
  const Position east{101, 100, 7};
  Dispatch d;
  log::CaptureLog log(log::Level::Warn);
  // The strip's first tile: an item id without its attribute byte.
  const ByteVec message = cat(cat(move(kHome, 1, east), {0x66}), WireBuilder().u16(kPlainA).take());
  EXPECT_EQ(d.run(message), std::nullopt);
  // The tail byte was right, so the move stands even though the strip broke off. A wrong tail
  // byte, tested further down, undoes the move.
  EXPECT_EQ(d.model.tracked_position, east);
  EXPECT_EQ(warnings(log), std::vector<std::string>{"server message 0x6D cut short at offset 15/15: missing a tile "
                                                    "description of the east strip (it began at offset 13)"});
}

TEST(DispatchOwnMove, DiagonalMoveReadsTheNorthStripAtTheOldXThenTheEastStripAtTheNewX) {
  FakeMap map;
  // Sits in the leftmost column of the north strip, x 92, which is the old x 100 minus 8. Reading
  // that strip from the new x would place the item at 93.
  map.put({92, 93, 7}, FakeItem{.id = kPlainA, .count = std::nullopt, .attributes = 0});
  map.put({110, 99, 7}, FakeItem{.id = kPlainB, .count = std::nullopt, .attributes = 0});
  const Position north_east{101, 99, 7};
  Dispatch d;
  ByteVec message = cat(move(kHome, 1, north_east), {0x65});
  // The north strip is 18 tiles wide, from x 92 to 109, in row 93, six above the new y 99. The
  // east strip follows at x 110, nine right of the new x 101, and already counts its rows from the
  // new y.
  message = cat(cat(message, map.describe_area(92, 93, 7, 18, 1)), {0x66});
  message = cat(cat(message, map.describe_area(110, 93, 7, 1, 14)), {0xA3});
  EXPECT_EQ(d.run(message), std::nullopt);
  EXPECT_EQ(d.model.tracked_position, north_east);
  EXPECT_EQ(d.model.tile_items.copy_of({92, 93, 7}), std::vector<TileItem>{item(kPlainA)});
  EXPECT_EQ(d.model.tile_items.copy_of({110, 99, 7}), std::vector<TileItem>{item(kPlainB)});
  EXPECT_EQ(d.event_names().back(), "TargetCancelled");
}

TEST(DispatchOwnMove, AWrongOrMissingTailByteRevertsAndDropsTheRest) {
  struct Case {
    Position to;
    ByteVec tail;
    std::string warning;
  };
  // Each direction has its own tail byte: 0x66 east, 0x68 west, 0x67 south, 0xBF down, 0xBE up.
  // The number logged is one less than the reader's position after trying to read the tail: 12 for
  // a wrong byte, 11 when there is none.
  const std::vector<Case> cases{
      {{101, 100, 7}, {0x65, 0xA3}, "expected 0x66 (east strip) at r.pos()=12,"},
      {{101, 100, 7}, {}, "expected 0x66 (east strip) at r.pos()=11,"},
      {{99, 100, 7}, {0x66}, "expected 0x68 (west strip) at r.pos()=12,"},
      {{100, 101, 7}, {0x65}, "expected 0x67 (south strip) at r.pos()=12,"},
      {{100, 100, 8}, {0x66}, "expected 0xBF (down) at r.pos()=12,"},
      {{100, 100, 6}, {0xBF}, "expected 0xBE (up) at r.pos()=12,"},
  };
  for (const auto& c : cases) {
    Dispatch d;
    log::CaptureLog log;
    EXPECT_EQ(d.run(cat(move(kHome, 1, c.to), c.tail)), std::nullopt);
    EXPECT_TRUE(log.contains(c.warning)) << c.warning;
    EXPECT_EQ(d.model.tracked_position, kHome);
    EXPECT_EQ(d.model.live_creature_order(kHome), std::vector<std::uint32_t>{kOwn});
    // The first MapChanged announces the move and the second takes it back, so a listener that
    // followed the first is led home again.
    EXPECT_EQ(d.event_names(), (std::vector<std::string>{"MapChanged", "MapChanged", "CreaturesUpdated"}));
  }
}

TEST(DispatchOtherMove, ACreatureResolvedByStackPositionMoves) {
  Dispatch d;
  EXPECT_EQ(d.run(cat(move(kRatTile, 0, {102, 100, 7}), {0xA3})), std::nullopt);
  EXPECT_EQ(d.model.creatures.at(kRat).position, (Position{102, 100, 7}));
  // The message carries no direction. It follows from the step: x grows from 101 to 102, so the
  // rat faces east.
  EXPECT_EQ(d.model.creatures.at(kRat).direction, core::Direction::East);
  EXPECT_EQ(d.model.tracked_position, kHome);
  EXPECT_EQ(d.event_names(), (std::vector<std::string>{"CreaturesUpdated", "TargetCancelled"}));
}

TEST(DispatchOtherMove, NothingToMoveOnlyWarns) {
  Dispatch d;
  log::CaptureLog log;
  EXPECT_EQ(d.run(cat(move({50, 50, 7}, 0, {51, 50, 7}), {0xA3})), std::nullopt);
  EXPECT_TRUE(log.contains("no tracked creature to move; it's now invisible until this area is redescribed"));
  // A move has a fixed length, so even without a creature to move the reader stands at the next
  // opcode and the message can go on.
  EXPECT_EQ(d.event_names(), std::vector<std::string>{"TargetCancelled"});
}

// [SECTION] Map messages

TEST(DispatchFloorChange, LoneFloorChangeDescribesTheFloorBelowTheTrackedOne) {
  struct Case {
    Position from;
    Position first_described;  // where the own creature is described
  };
  // From floor 7 the three floors 8 to 10 come into view; from floor 9 only floor 12.
  for (const auto& c : {Case{{100, 100, 7}, {91, 93, 8}}, Case{{100, 100, 9}, {89, 91, 12}}}) {
    // The first tile of the description is the top left corner of the view, eight left and six
    // above the centre, so (92, 94) at the old floor. It shifts by one tile up and left for each
    // floor further down. From floor 7 to 8 this gives (91, 93); from floor 9 to 12 it is three,
    // so (89, 91).
    Dispatch d;
    // The fixture placed the own creature at kHome. It is moved to the case's starting tile so
    // that the order and the tracked position agree before the message arrives.
    d.model.remove_from_order(kHome, kOwn);
    d.model.tracked_position = c.from;
    d.model.put_own_creature_first(c.from);
    WireBuilder message;
    message.u8(0xBF);
    // The own creature is the first thing described, so it is found on the first tile of the area.
    FakeMap::write_thing(message, FakeCreature{.id = kOwn, .name = "Me"});
    message.u8(0).u8(0xFF);
    EXPECT_EQ(d.run(message), std::nullopt);
    // The position comes from where the description shows the own creature, not from adding one to
    // the old floor.
    EXPECT_EQ(d.model.tracked_position, c.first_described);
    EXPECT_FALSE(d.model.creatures.contains(kOwn));
    EXPECT_EQ(d.model.live_creature_order(c.first_described), std::vector<std::uint32_t>{kOwn});
    EXPECT_EQ(d.events_of<ev::MapChanged>(), std::vector<ev::MapChanged>{{c.first_described}});
  }
}

TEST(DispatchFloorChange, OwnCreatureMissingFromTheDescriptionStaysWhereItWas) {
  Dispatch d;
  log::CaptureLog log;
  // The description holds no creature at all. Without a sighting of the own one the floor is not
  // changed by guesswork: the tracked position stays on floor 7.
  EXPECT_EQ(d.run(WireBuilder().u8(0xBF).u8(0).u8(0xFF)), std::nullopt);
  EXPECT_TRUE(log.contains("0xBF own floor change: couldn't find our own creature id in the re-described area"));
  EXPECT_EQ(d.model.tracked_position, kHome);
  EXPECT_EQ(d.model.live_creature_order(kHome), std::vector<std::uint32_t>{kOwn});
}

TEST(DispatchMap, FullMapMovesTheOwnCreatureAndDropsItsRegistryEntry) {
  FakeMap map;
  const Position centre{200, 200, 7};
  // The description has to contain the own creature at the centre; that is how it gets into the
  // new tile's order.
  map.put({200, 200, 7}, FakeCreature{.id = kOwn, .name = "Me"});
  Dispatch d;
  WireBuilder message;
  message.u8(0x64).pos(200, 200, 7).raw(map.describe_full({200, 200, 7})).u8(0xA3);
  EXPECT_EQ(d.run(message), std::nullopt);
  EXPECT_EQ(d.model.tracked_position, centre);
  // The description also carries the own creature's data, yet no registry entry may remain, in
  // line with how the fixture sets it up.
  EXPECT_FALSE(d.model.creatures.contains(kOwn));
  EXPECT_EQ(d.model.live_creature_order(centre), std::vector<std::uint32_t>{kOwn});
  EXPECT_FALSE(d.model.creatures.contains(kRat));  // far from the new centre
  const auto names = d.event_names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"MapChanged", "CreaturesUpdated", "TargetCancelled"}));
}

TEST(DispatchMap, TileRedescriptionReplacesItemsAndCreatures) {
  Dispatch d;
  // An item that the new description does not mention. A redescription replaces the tile and does
  // not add to it, so this one has to go.
  d.model.tile_items.assign(kRatTile, {item(kPlainB)});
  WireBuilder message;
  message.u8(0x69).pos(101, 100, 7);
  FakeMap::write_thing(message, FakeItem{.id = kPlainA, .count = std::nullopt, .attributes = 0});
  message.u8(0).u8(0xFF).u8(0xA3);
  EXPECT_EQ(d.run(message), std::nullopt);
  EXPECT_EQ(d.model.tile_items.copy_of(kRatTile), std::vector<TileItem>{item(kPlainA)});
  EXPECT_FALSE(d.model.creatures.contains(kRat));
  // The tile's order is removed altogether and not kept as an empty list, so contains() can tell
  // whether anyone stands there.
  EXPECT_FALSE(d.model.creature_order.contains(kRatTile));
  EXPECT_EQ(d.event_names(), (std::vector<std::string>{"TileItemsChanged", "CreaturesUpdated", "TargetCancelled"}));
}

TEST(DispatchMap, AddedThingsGoToTheirTile) {
  Dispatch d;
  WireBuilder message;
  message.u8(0x6A).pos(102, 100, 7);
  FakeMap::write_thing(message, FakeItem{.id = kPlainA, .count = std::nullopt, .attributes = 0});
  // A second opcode directly behind the first thing: it is found only if the item was read to its
  // exact end.
  message.u8(0x6A).pos(102, 100, 7);
  FakeMap::write_thing(message, FakeCreature{.id = 9, .name = "Bat"});
  EXPECT_EQ(d.run(message), std::nullopt);
  EXPECT_EQ(d.model.tile_items.copy_of({102, 100, 7}), std::vector<TileItem>{item(kPlainA)});
  EXPECT_EQ(d.model.live_creature_order({102, 100, 7}), std::vector<std::uint32_t>{9});
  EXPECT_EQ(d.event_names(), (std::vector<std::string>{"TileItemsChanged", "CreaturesUpdated", "CreaturesUpdated"}));
}

TEST(DispatchMap, ChangedThings) {
  SessionSetup setup;
  // Gives the rat's tile one ground thing below the tracked ones. Stack positions there count it
  // first: 0 is the ground, 1 the rat and 2 the item.
  setup.grounds[kRatTile] = 1;
  setup.initial[kRatTile] = {item(kPlainA)};
  Dispatch d(setup);
  // The own creature turns: only the event.
  d.run(WireBuilder().u8(0x6B).pos(100, 100, 7).u8(0).u16(0x63).u32(kOwn).u8(3));
  // event_names() also takes the events out, so each check here sees only what the message just
  // before it sent.
  EXPECT_EQ(d.event_names(), std::vector<std::string>{"PlayerTurned"});
  // Another creature turns.
  d.run(WireBuilder().u8(0x6B).pos(101, 100, 7).u8(1).u16(0x63).u32(kRat).u8(0));
  // The id 0x63 marks a turn: a creature id and a direction follow instead of an item. Direction
  // byte 0 is north.
  EXPECT_EQ(d.model.creatures.at(kRat).direction, core::Direction::North);
  EXPECT_EQ(d.event_names(), std::vector<std::string>{"CreaturesUpdated"});
  // The ground of a tile with a ground prefix: only the event; the tracked items stay.
  d.run(WireBuilder().u8(0x6B).pos(101, 100, 7).u8(0).u16(kGround).u8(0));
  EXPECT_EQ(d.events_of<ev::GroundItemChanged>(), (std::vector<ev::GroundItemChanged>{{kRatTile, kGround}}));
  // The item above the rat: ground, rat, then the item; the tier drops the two high bits.
  d.run(WireBuilder().u8(0x6B).pos(101, 100, 7).u8(2).u16(kStackable).u8(9).u8(0xC5));
  // 0xC5 is 1100 0101 in binary; without the two high bits 5 remains. The 9 is the count of the
  // stackable item. The item replaces kPlainA in place, so the list still has one entry.
  EXPECT_EQ(d.model.tile_items.copy_of(kRatTile), std::vector<TileItem>{item(kStackable, 9, 5)});
  EXPECT_EQ(d.event_names(), std::vector<std::string>{"TileItemsChanged"});
}

// [SECTION] Fuzz seeds
//
// The dispatch fuzz target's input: a floor byte (0 for floor 7), then messages, each a length byte
// and its bytes (length 0: the rest of the input). The disabled test rewrites the committed seeds:
//   make fuzz-seeds

namespace fs = std::filesystem;

// Points into the source tree and not the build directory, because the seeds are committed files.
fs::path dispatch_seed_dir() { return fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / "dispatch"; }

struct Seed {
  // Also the file name, so it must be unique and usable as one.
  std::string name;
  std::vector<ByteVec> messages;  // the last may be longer than 255 bytes
};

std::vector<Seed> dispatch_seeds() {
  auto w = [] { return WireBuilder(); };
  // One map serves the full description and both walking strips. The stackable item at x 110 lies
  // in the column that the step east uncovers.
  FakeMap map;
  map.put({100, 100, 7}, FakeCreature{.id = kOwn, .name = "Me"});
  map.put({101, 100, 7}, FakeItem{.id = kPlainA, .count = std::nullopt, .attributes = 0});
  map.put({102, 101, 7}, FakeCreature{.id = 0x40000001, .name = "Rat", .direction = 1, .looktype = 21});
  map.put({110, 100, 7}, FakeItem{.id = kStackable, .count = 3, .attributes = 1});

  // The same bytes as in the floor change test. They fit the fixture's starting point on floor 7,
  // which is where a replay begins.
  WireBuilder floor_down;
  floor_down.u8(0xBF);
  FakeMap::write_thing(floor_down, FakeCreature{.id = kOwn, .name = "Me"});
  floor_down.u8(0).u8(0xFF);
  WireBuilder added;
  added.u8(0x6A).pos(102, 100, 7);
  FakeMap::write_thing(added, FakeCreature{.id = 9, .name = "Bat"});
  // These opcodes follow in the same message as the bat with id 9, so they meet a creature that is
  // known by then. The last one sets the speed of the own creature, which has no registry entry.
  added.u8(0x8C).u32(9).u8(40).u8(0x8E).u32(9).u16(35).u8(1).u8(2).u8(3).u8(4).u8(0x8F).u32(kOwn).u16(300);
  const auto families = test::family_messages();
  // Points into families, which therefore has to live until the list below is built. It is read
  // there without a check, so family_messages() has to keep a message with opcode 0xE4.
  const auto market =
      std::find_if(families.begin(), families.end(), [](const test::FamilyMessage& m) { return m.opcode == 0xE4; });

  // Each message reads as its bytes, a few fields to a line.
  // clang-format off
  return {
      {"full_map", {w().u8(0x64).pos(100, 100, 7).raw(map.describe_full({100, 100, 7}))}},
      {"walk_east_and_back",
       {cat(cat(move(kHome, 0, {101, 100, 7}), {0x66}), map.describe_area(110, 94, 7, 1, 14)),
        cat(cat(move({101, 100, 7}, 0, kHome), {0x68}), map.describe_area(92, 94, 7, 1, 14))}},
      {"creatures", {added, move(kRatTile, 0, {101, 101, 7}), w().u8(0x6C).pos(101, 101, 7).u8(0).u8(0x6B).pos(
                                                               100, 100, 7).u8(0).u16(0x63).u32(kOwn).u8(3)}},
      {"containers",
       {w().u8(0x6E).u8(0).u16(1987).str("bag").u8(8).u8(0).u8(1).u16(kStackable).u8(5).u8(0)
            .u8(0x70).u8(0).u16(kPlainA).u8(0).u8(0x71).u8(0).u8(1).u16(kPlainB).u8(0)
            .u8(0x72).u8(0).u8(0).u8(0x6F).u8(0),
        w().u8(0x78).u8(3).u16(kPlainA).u8(0).u8(0x79).u8(3)}},
      {"chat",
       {w().u8(0xAA).u32(1).str("Bob").u8(1).pos(100, 100, 7).str("hi").u8(0xAB).u8(1).u16(4).str("Trade")
            .u8(0xAC).u16(4).str("Trade").u8(0xB4).u8(0x13).str("hello")}},
      {"shop_and_trade",
       {w().u8(0x7A).u32(1).u16(1).u16(kPlainA).u8(0).u32(10).u32(5).str("a").u8(0x7D).str("Bob").u8(1)
            .u16(kPlainA).u8(0).u8(0xF0).u8(1).u64(7).u16(1).u16(kPlainA).u8(0).u32(3).u8(0x7F).u8(0x7C)}},
      {"player",
       {w().u8(0xA0).u16(1).u16(2).u16(3).u32(4).u16(5).u16(6).u16(7).u16(8).u8(9).u16(10).u8(11).u8(0xA2).u8(3)
            .u8(0xD2).u32(5).str("Bob").u8(1).u8(0xD4).u32(5).u8(0xDF).u32(5).u32(1).u8(0xC8).u16(128).u8(1).u8(2)
            .u8(3).u8(4).u16(128).u16(134),
        w().u8(0x96).u32(1).u16(kPlainA).u16(100).str("text").str("me").str("today")}},
      {"floor_down", {floor_down}},
      {"window_family", {w().u8(0x1E).u8(0x1D), cat({market->opcode}, market->body)}},
  };
  // clang-format on
}

ByteVec seed_bytes(const Seed& seed) {
  // The braces make a vector of one element with the value 0, the floor byte for floor 7.
  // Parentheses would make an empty one.
  ByteVec out{0};
  for (std::size_t i = 0; i < seed.messages.size(); ++i) {
    const ByteVec& m = seed.messages[i];
    const bool last = i + 1 == seed.messages.size();
    // A message of 12 bytes gets the length byte 12. The last one may be too long for a byte and
    // then gets 0, which means the rest of the input. In an earlier place that would swallow the
    // messages behind it, and the cast would cut the length; the writing test checks for this
    // first.
    out.push_back(last && m.size() > 255 ? 0 : static_cast<std::uint8_t>(m.size()));
    out.insert(out.end(), m.begin(), m.end());
  }
  return out;
}

// GoogleTest skips names beginning with DISABLED_ unless told to run them, so a normal run leaves
// the committed files alone.
TEST(DispatchFuzzSeeds, DISABLED_write_dispatch_fuzz_seeds) {
  fs::create_directories(dispatch_seed_dir());
  for (const auto& seed : dispatch_seeds()) {
    // Writing i + 1 on the left leaves out the last message, which may be longer, and avoids
    // subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < seed.messages.size(); ++i) ASSERT_LE(seed.messages[i].size(), 255u) << seed.name;
    const ByteVec bytes = seed_bytes(seed);
    // Truncating matters when a seed gets shorter: old bytes left at the end would be read as
    // further messages.
    std::ofstream out(dispatch_seed_dir() / seed.name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

TEST(DispatchFuzzSeeds, EverySeedIsMadeOfWholeMessages) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dispatch_seed_dir())) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const ByteVec bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The least a seed can hold is its floor byte and one length byte.
    ASSERT_GE(bytes.size(), 2u);
    // One model for the whole file, because later messages build on earlier ones: the walk back
    // starts where the walk east ended. The floor byte is skipped, so the replay begins on floor 7
    // whatever it says.
    Dispatch d;
    log::CaptureLog log(log::Level::Warn);
    std::span<const std::uint8_t> rest = std::span<const std::uint8_t>(bytes).subspan(1);
    while (!rest.empty()) {
      std::size_t length = rest[0];
      rest = rest.subspan(1);
      // A length of 0 means the rest of the input, and so does one that reaches beyond the end.
      // Either way the loop comes to its end.
      if (length == 0 || length > rest.size()) length = rest.size();
      EXPECT_EQ(d.run(ByteVec(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length))), std::nullopt);
      rest = rest.subspan(length);
    }
    for (const auto& record : log.records()) {
      // Only these two phrases are ruled out. Other warnings don't fail a seed.
      EXPECT_EQ(record.message.find("unhandled opcode"), std::string::npos) << record.message;
      EXPECT_EQ(record.message.find("truncated"), std::string::npos) << record.message;
    }
    EXPECT_FALSE(d.events().empty());
    ++count;
  }
  // A renamed or removed seed leaves its old file behind when the seeds are rewritten, and a new
  // one is missing until then. Both show up as a difference here.
  EXPECT_EQ(count, dispatch_seeds().size());
}

// [SECTION] A cleared model

// Everything a model holds that a message can change.
void expect_same_state(SessionModel& a, SessionModel& b, const std::vector<Position>& tiles) {
  EXPECT_EQ(a.own_id, b.own_id);
  EXPECT_EQ(a.tracked_position, b.tracked_position);
  EXPECT_EQ(a.inventory, b.inventory);
  EXPECT_EQ(a.creatures, b.creatures);
  EXPECT_EQ(a.identity_cache, b.identity_cache);
  EXPECT_EQ(a.creature_order, b.creature_order);
  EXPECT_EQ(a.containers, b.containers);
  EXPECT_EQ(a.vip_list, b.vip_list);
  // The tile store is not compared as a whole: the number of changed tiles is, and then the
  // contents of the tiles the caller lists. Its list has to cover what the messages can touch.
  EXPECT_EQ(a.tile_items.changed_tiles(), b.tile_items.changed_tiles());
  for (const Position& p : tiles) {
    // A failed assertion leaves this helper but not the test that called it; the test goes on with
    // its next check.
    ASSERT_EQ(a.tile_items.contains(p), b.tile_items.contains(p)) << core::debug_text(p);
    EXPECT_EQ(a.tile_items.copy_of(p), b.tile_items.copy_of(p)) << core::debug_text(p);
  }
}

// A model that has run other sessions and was cleared reads every seed's messages as a fresh one:
// the same events and the same state, on an initial map with items and grounds.
TEST(DispatchClearedModel, ReadsLikeAFreshOne) {
  SessionSetup setup;
  // Five tiles in a row from x 98 to 102: ground at y 100, where the creatures stand, and two
  // items each at y 101. Clearing must bring this initial map back and not leave an empty one.
  for (int dx = -2; dx <= 2; ++dx) {
    setup.grounds[{100 + dx, 100, 7}] = 1;
    setup.initial[{100 + dx, 101, 7}] = {item(kTop1), item(kPlainA)};
  }
  std::vector<Position> tiles;
  // Floors 0 to 9 around the home tile, so changes outside the walked floor are compared as well.
  for (int z = 0; z <= 9; ++z) {
    for (const auto& p : FakeMap::area_positions(80, 84, z, 40, 34))
      tiles.push_back({p.x, p.y, static_cast<std::int8_t>(p.z)});
  }
  const auto seeds = dispatch_seeds();
  for (std::size_t n = 0; n < seeds.size(); ++n) {
    SCOPED_TRACE(seeds[n].name);
    // Runs all seeds but the one under test, so anything that survives clear() comes from foreign
    // sessions and would show as a difference.
    Dispatch used(setup);
    for (std::size_t other = 0; other < seeds.size(); ++other) {
      if (other == n) continue;
      for (const ByteVec& message : seeds[other].messages) (void)used.run(message);
    }
    // Fills the VIP list and an inventory slot by hand, so that both hold something to clear even
    // when the seed that would fill them is the one left out.
    used.model.vip_add(VipEntry{.creature_id = 3, .name = "Bob", .online = true});
    used.model.set_inventory_slot(1, SlotItem{.item_id = kPlainA, .count = std::nullopt});
    // Makes sure there is something to undo; otherwise the comparison after clear() would prove
    // nothing.
    ASSERT_GT(used.model.tile_items.changed_tiles(), 0u);
    (void)used.events();
    used.model.clear();
    // A bare SessionFixture and not a Dispatch: clear() also removes the own creature and the rat,
    // so the model must match one where they were not placed yet.
    SessionFixture blank(setup);
    expect_same_state(used.model, blank.model, tiles);

    // Repeats what the Dispatch constructor did for the fresh model. Both event queues are then
    // emptied, so that only the events of the seed's own messages are compared.
    used.place_own_and_rat();
    Dispatch fresh(setup);
    (void)used.events();
    (void)fresh.events();

    // Both models take the same message before the next one, so a differing end of the session is
    // reported at the message that caused it.
    for (const ByteVec& message : seeds[n].messages) EXPECT_EQ(used.run(message), fresh.run(message));
    const auto got = used.events();
    const auto want = fresh.events();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The names are compared first because they make a readable failure; the payloads then have
      // to agree in every field they compare.
      EXPECT_EQ(test::event_name(got[i].payload), test::event_name(want[i].payload)) << i;
      EXPECT_TRUE(got[i].payload == want[i].payload) << i << " " << test::event_name(got[i].payload);
    }
    expect_same_state(used.model, fresh.model, tiles);
  }
}

}  // namespace
}  // namespace kavra::net
