/*
 * Builds well-formed sample messages and derives broken ones from them: cut short, filled with
 * random bytes, or with a count at its largest. Body notes where its counts and string lengths
 * stand as it writes, and those offsets travel in ServerMessage's counts to scrambled(), which
 * overwrites them. The add_ functions fill one list in order, and hostile_script turns such a list
 * into payloads that send_script plays to the fake server.
 */
#include "tests/support/server_messages.hpp"

#include <random>
#include <utility>

#include "tests/support/fake_game_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::test {

namespace {

constexpr std::uint32_t kPlayer = 0x10000000;
constexpr std::uint32_t kRat = 0x40000001;
// Neither stackable nor a fluid in the demo assets or in the unit tests' item table: no count byte.
constexpr std::uint16_t kGrass = 100;
constexpr std::uint16_t kBag = 102;

// A body writer that notes where its counts and string lengths stand.
class Body {
 public:
  Body& u8(std::uint8_t v) {
    out_.u8(v);
    return *this;
  }
  Body& u16(std::uint16_t v) {
    out_.u16(v);
    return *this;
  }
  Body& u32(std::uint32_t v) {
    out_.u32(v);
    return *this;
  }
  Body& u64(std::uint64_t v) {
    out_.u64(v);
    return *this;
  }
  Body& pos(int x, int y, int z) {
    out_.pos(x, y, z);
    return *this;
  }
  Body& raw(const ByteVec& bytes) {
    out_.raw(bytes);
    return *this;
  }
  Body& str(std::string_view s) {
    // The offset is taken before the string is written, so it marks the length field and not the
    // text: u32(1) followed by str("Rat") notes offset 4, width 2.
    counts_.push_back({out_.bytes().size(), 2});
    out_.str(s);
    return *this;
  }
  // Writes the same byte as u8 but also notes it, so a number of entries written with u8 would
  // miss its variant in scrambled(). The entries themselves are up to the caller and have to match
  // n.
  Body& count8(std::uint8_t n) {
    counts_.push_back({out_.bytes().size(), 1});
    return u8(n);
  }
  Body& count16(std::uint16_t n) {
    counts_.push_back({out_.bytes().size(), 2});
    return u16(n);
  }
  // An item of a slot: the demo assets' items are neither stackable nor fluids, so no count byte.
  Body& slot_item(std::uint16_t id, std::uint8_t attributes = 0) { return u16(id).u8(attributes); }
  // Looktype 128 and its four colours.
  Body& outfit() { return u16(128).u8(10).u8(20).u8(30).u8(40); }

  // Copies the bytes and the offsets, because the Body is usually a temporary that is gone at the
  // end of the statement.
  ServerMessage as(std::string name, std::uint8_t opcode) const {
    return {std::move(name), opcode, out_.bytes(), counts_};
  }

 private:
  WireBuilder out_;
  std::vector<CountField> counts_;
};

ByteVec thing(const FakeThing& t) {
  WireBuilder out;
  // Uses the fake server's own encoder, so a thing in a single message has the same form as in a
  // map description.
  FakeMap::write_thing(out, t);
  return out.take();
}

// The demo world's floor 7 (grass from (0, 0) to (9, 9), the player on (5, 5)).
FakeMap demo_map() {
  FakeMap map;
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) map.put({x, y, 7}, FakeItem{.id = kGrass, .count = std::nullopt});
  }
  map.put({5, 5, 7}, FakeCreature{.id = kPlayer, .name = "Ana"});
  return map;
}

void add_world(std::vector<ServerMessage>& out) {
  const FakeMap map = demo_map();
  // Comes first because the messages after it refer to tiles of this map. The position has to be
  // the one the description is made for.
  out.push_back(Body().pos(5, 5, 7).raw(map.describe_full({5, 5, 7})).as("full_map", 0x64));
  out.push_back(Body().as("latency_answer", 0x1D));
  out.push_back(Body().as("keep_alive_request", 0x1E));
  // The entry that closes the tile is 0 and 0xFF: it skips no positions, unlike the 0xFF 0xFF
  // pairs of floor_down.
  out.push_back(Body()
                    .pos(4, 4, 7)
                    .raw(thing(FakeItem{.id = kGrass}))
                    .raw(thing(FakeItem{.id = kGrass}))
                    .u8(0)
                    .u8(0xFF)
                    .as("tile_redescribed", 0x69));
  // Introduced before the messages further down that name kRat, so a reader that handles the list
  // in order already knows the creature.
  const FakeCreature rat{.id = kRat, .name = "Rat", .looktype = 21, .speed = 180};
  out.push_back(Body().pos(6, 5, 7).raw(thing(rat)).as("creature_added", 0x6A));
  out.push_back(Body().pos(3, 3, 7).raw(thing(FakeItem{.id = kGrass})).as("item_added", 0x6A));
  // From here to creature_moved the order matters. Grass is thing 0 of its tile, so the rat and
  // the item added above are addressed as 1, and the item is changed before it is removed.
  out.push_back(Body().pos(6, 5, 7).u8(1).u16(0x63).u32(kRat).u8(3).as("creature_turned", 0x6B));
  out.push_back(Body().pos(3, 3, 7).u8(1).u16(kGrass).u8(0).as("item_changed", 0x6B));
  out.push_back(Body().pos(3, 3, 7).u8(1).as("thing_removed", 0x6C));
  out.push_back(Body().pos(6, 5, 7).u8(1).pos(6, 6, 7).as("creature_moved", 0x6D));
  // The floors below an own step down: nothing on them (each entry skips the most positions).
  Body below;
  for (int i = 0; i < 6; ++i) below.u8(0xFF).u8(0xFF);
  out.push_back(below.as("floor_down", 0xBF));
  out.push_back(Body().u8(2).as("walk_rejected", 0xB5));
  out.push_back(Body().u8(40).u8(215).as("world_light", 0x82));
  out.push_back(Body().pos(5, 4, 7).u8(3).as("magic_effect", 0x83));
  out.push_back(Body().pos(5, 4, 7).u8(180).str("12").as("animated_text", 0x84));
  out.push_back(Body().pos(5, 5, 7).pos(7, 7, 7).u8(4).as("distance_effect", 0x85));
  out.push_back(Body().u32(kRat).u8(180).as("creature_square", 0x86));
  out.push_back(Body().u32(kRat).u8(50).as("creature_health", 0x8C));
  out.push_back(Body().u32(kRat).u8(3).u8(215).as("creature_light", 0x8D));
  out.push_back(Body().u32(kRat).outfit().as("creature_outfit", 0x8E));
  out.push_back(Body().u32(kPlayer).u16(240).as("creature_speed", 0x8F));
  out.push_back(Body().u32(kRat).u8(3).as("creature_skull", 0x90));
  out.push_back(Body().u32(kRat).u8(2).as("creature_shield", 0x91));
}

void add_containers_and_trade(std::vector<ServerMessage>& out) {
  // Container 0 is opened here and closed after the messages that add, change and remove its
  // items, so each of those finds it open. The count of 2 has to match the two slot items.
  out.push_back(Body()
                    .u8(0)
                    .u16(kBag)
                    .str("Backpack")
                    .u8(20)
                    .u8(0)
                    .count8(2)
                    .slot_item(kGrass)
                    .slot_item(kGrass, 3)
                    .as("container_opened", 0x6E));
  out.push_back(Body().u8(0).slot_item(kGrass).as("container_item_added", 0x70));
  out.push_back(Body().u8(0).u8(1).slot_item(kGrass).as("container_item_changed", 0x71));
  out.push_back(Body().u8(0).u8(0).as("container_item_removed", 0x72));
  out.push_back(Body().u8(0).as("container_closed", 0x6F));
  out.push_back(Body().u8(3).slot_item(kGrass).as("inventory_item", 0x78));
  out.push_back(Body().u8(3).as("inventory_cleared", 0x79));
  // Three fields are noted here: the number of entries at offset 4 and the two name lengths at 17
  // and 40. scrambled() therefore makes three count variants of this message.
  out.push_back(Body()
                    .u32(1500)
                    .count16(2)
                    .u16(kGrass)
                    .u8(0)
                    .u32(10)
                    .u32(5)
                    .str("grass seed")
                    .u16(kGrass)
                    .u8(1)
                    .u32(30)
                    .u32(12)
                    .str("stone")
                    .as("npc_shop_opened", 0x7A));
  // The count follows a byte and a u64, so it stands at offset 9. Each entry is an id, a byte and
  // a u32.
  out.push_back(
      Body().u8(1).u64(123456).count16(2).u16(kGrass).u8(0).u32(4).u16(kGrass).u8(0).u32(9).as("depot_items", 0xF0));
  out.push_back(Body().as("npc_shop_closed", 0x7C));
  // Both offers come before trade_closed, so each is read while the trade is still on.
  out.push_back(Body().str("Ana").count8(2).slot_item(kGrass).slot_item(kGrass).as("own_trade_offer", 0x7D));
  out.push_back(Body().str("Bo").count8(1).slot_item(kGrass, 2).as("partner_trade_offer", 0x7E));
  out.push_back(Body().as("trade_closed", 0x7F));
}

void add_chat(std::vector<ServerMessage>& out) {
  // The four speech messages share an opcode, and the byte after the name decides what stands
  // before the text: a position for 1, nothing for 4, a u16 for 5 and a u32 for 6. All four are
  // needed to reach each of these layouts.
  out.push_back(Body().u32(1).str("Rat").u8(1).pos(6, 5, 7).str("squeak").as("speech_say", 0xAA));
  out.push_back(Body().u32(2).str("Bo").u8(4).str("hello Ana").as("speech_private", 0xAA));
  out.push_back(Body().u32(3).str("Bo").u8(5).u16(5).str("trading stones").as("speech_channel", 0xAA));
  out.push_back(Body().u32(4).str("Bo").u8(6).u32(77).str("help me").as("speech_report", 0xAA));
  // Each of the two entries is an id and a name. Channel 5 is the one opened next and closed near
  // the end of this group.
  out.push_back(Body().count8(2).u16(5).str("Trade").u16(7).str("Help").as("channel_list", 0xAB));
  out.push_back(Body().u16(5).str("Trade").as("channel_opened", 0xAC));
  out.push_back(Body().str("Bo").as("private_chat_opened", 0xAD));
  out.push_back(Body().u16(9).as("report_channel_opened", 0xAE));
  out.push_back(Body().str("Bo").as("report_removed", 0xAF));
  out.push_back(Body().str("Bo").as("report_cancelled", 0xB0));
  out.push_back(Body().as("report_locked", 0xB1));
  out.push_back(Body().u16(0x100).str("Ana's room").as("private_channel_created", 0xB2));
  out.push_back(Body().u16(5).as("channel_closed", 0xB3));
  out.push_back(Body().u8(0x13).str("You see a stone.").as("status_message", 0xB4));
  out.push_back(
      Body().u32(42).u16(kGrass).u16(200).str("A letter to Bo.").str("Ana").str("2026-12-14").as("text_window", 0x96));
  out.push_back(Body().u8(1).u32(42).str("unused").as("house_text", 0x97));
}

void add_player(std::vector<ServerMessage>& out) {
  // Fixed fields without any count: 22 bytes, so truncations() makes 22 cuts of it and scrambled()
  // only the two random bodies.
  out.push_back(Body().u16(150).u16(185).u16(400).u32(4200).u16(8).u16(35).u16(40).u16(55).u8(2).u16(10).u8(100).as(
      "player_stats", 0xA0));
  Body skills;
  // Seven pairs of a byte and a u16, from (10, 0) to (16, 60). No two pairs are alike, so a reader
  // that mixes up their order gives itself away.
  for (std::uint8_t i = 0; i < 7; ++i)
    skills.u8(static_cast<std::uint8_t>(10 + i)).u16(static_cast<std::uint16_t>(i * 10));
  out.push_back(skills.as("player_skills", 0xA1));
  out.push_back(Body().u8(0x05).as("player_icons", 0xA2));
  out.push_back(Body().as("target_cancelled", 0xA3));
  out.push_back(Body().u8(1).u8(2).u8(3).as("ignored_three_bytes", 0xA7));
  out.push_back(Body().u8(1).str("a custom note").as("custom_a8", 0xA8));
  out.push_back(Body().outfit().u16(128).u16(140).as("outfit_window", 0xC8));
  // The entry is added before the two messages that switch the same id online and offline.
  out.push_back(Body().u32(0x10000002).str("Bo").u8(1).as("vip_added", 0xD2));
  out.push_back(Body().u32(0x10000002).as("vip_online", 0xD3));
  out.push_back(Body().u32(0x10000002).as("vip_offline", 0xD4));
  out.push_back(Body().count8(2).u32(1).u8(1).u32(2).u8(0).as("custom_de", 0xDE));
  out.push_back(Body().u32(250).u32(100).as("coin_balance", 0xDF));
  out.push_back(Body().u16(1).u16(2).u16(3).count8(2).u8(1).u16(10).u8(2).u16(20).as("custom_e0", 0xE0));
}

}  // namespace

ByteVec ServerMessage::payload() const {
  ByteVec out;
  out.reserve(body.size() + 1);
  // The opcode takes byte 0, so offset n of the body is at n + 1 of the payload.
  out.push_back(opcode);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<ServerMessage> every_server_message() {
  std::vector<ServerMessage> out;
  add_world(out);
  add_containers_and_trade(out);
  add_chat(out);
  add_player(out);
  // These carry no noted counts, so scrambled() gives them random bodies only.
  for (FamilyMessage& m : family_messages()) out.push_back({std::move(m.name), m.opcode, std::move(m.body), {}});
  // Stands last, so that everything else is handled first when the list is played in order.
  out.push_back(Body().str("The world is going down.").as("disconnect", 0x14));
  return out;
}

std::vector<ScriptedMessage> truncations(const ServerMessage& message) {
  std::vector<ScriptedMessage> out;
  const ByteVec whole = message.payload();
  // The opcode is kept in each cut and the complete message is left out: a body of 2 bytes gives
  // payloads of 1 and 2 bytes, and an empty body gives none.
  for (std::size_t length = 0; length < message.body.size(); ++length) {
    out.push_back({message.name + " cut to " + std::to_string(length),
                   ByteVec(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length + 1))});
  }
  return out;
}

std::vector<ScriptedMessage> scrambled(std::span<const ServerMessage> messages, std::uint32_t seed) {
  // The standard fixes this generator's sequence, so a seed repeats the same bytes on any
  // platform. It runs on across the messages, so adding or dropping one changes the random bodies
  // of those after it.
  std::mt19937 random(seed);
  std::vector<ScriptedMessage> out;
  for (const ServerMessage& message : messages) {
    // A disconnect in the middle would cut the script short.
    if (message.opcode == 0x14) continue;
    // Random bodies as long as the real one, and longer: what a reader takes for counts and lengths
    // is then arbitrary.
    for (const std::size_t length : {message.body.size(), message.body.size() * 2 + 8}) {
      // The real opcode stays in front, so the random bytes still go to the reader of that
      // message. A body of 5 bytes gives lengths 5 and 18, and an empty one 0 and 8.
      ByteVec payload{message.opcode};
      for (std::size_t i = 0; i < length; ++i) payload.push_back(static_cast<std::uint8_t>(random() & 0xFF));
      out.push_back({message.name + " with " + std::to_string(length) + " random bytes", std::move(payload)});
    }
    for (const CountField& count : message.counts) {
      ByteVec payload = message.payload();
      // The 1 steps over the opcode. A count at offset 4 of width 2 sets payload bytes 5 and 6,
      // which claims 65535 while the data behind it stays as short as before.
      for (std::size_t i = 0; i < count.width; ++i) payload[1 + count.at + i] = 0xFF;
      out.push_back(
          {message.name + " with the count at " + std::to_string(count.at) + " at its largest", std::move(payload)});
    }
  }
  return out;
}

std::vector<ScriptedMessage> hostile_script(std::span<const ServerMessage> messages, std::uint32_t seed) {
  std::vector<ScriptedMessage> out;
  for (const ServerMessage& message : messages) {
    if (message.opcode == 0x14) continue;
    for (ScriptedMessage& cut : truncations(message)) out.push_back(std::move(cut));
  }
  // scrambled() leaves out the disconnect by itself, so the check above is there for the cuts. All
  // cuts come before the first scrambled message.
  for (ScriptedMessage& broken : scrambled(messages, seed)) out.push_back(std::move(broken));
  return out;
}

void send_script(FakeGameServer& server, std::span<const ScriptedMessage> script) {
  for (const ScriptedMessage& message : script) server.send(message.payload);
}

}  // namespace kavra::test
