/*
 * Builds server message bodies field by field with WireBuilder, so the order of the calls is the
 * order on the wire. FamilyLooks supplies the values a caller may change; everything else is a
 * fixed literal. Bodies that take parameters also let a caller choose a state, stage or kind, and
 * some of these change which fields follow. Larger market bodies embed smaller ones, so a change
 * to the item record reaches both market messages. At the end, family_messages pairs bodies with
 * their opcodes.
 */
#include "tests/support/family_messages.hpp"

#include <string>

namespace kavra::test {

namespace {

// The looktype, head 1, body 2, legs 3, feet 4, addons 3.
WireBuilder& look(WireBuilder& w, std::uint16_t looktype) { return w.u16(looktype).u8(1).u8(2).u8(3).u8(4).u16(3); }

}  // namespace

ByteVec bestiary_list_body(const FamilyLooks& looks) {
  WireBuilder w;
  // The count must match the number of entries written below it.
  w.u16(2);
  // The name is written while look's argument is evaluated, so it comes before the looktype and
  // colours, and the kill numbers follow them.
  look(w.str("Rat"), looks.rat).u32(5).u32(looks.bestiary_rat_kills).u32(250);
  look(w.str(looks.second_name), looks.second).u32(20).u32(0).u32(500);
  return w;
}

ByteVec kill_tasks_body(std::uint8_t state, const FamilyLooks& looks) {
  WireBuilder w;
  w.u16(1);
  look(w.str("Rat hunt"), looks.rat);
  // The leading 2 counts the creature names that follow it.
  w.u8(2).str("Rat").str("Cave Rat");
  w.u32(100).u32(2000);                   // required kills, reward experience
  w.u8(state).u32(looks.task_rat_kills);  // state (1 active), current kills
  w.str("5 gold + big cheese");           // names without articles: the client adds them
  return w;
}

// The counts are one above the FamilyLooks defaults: 12 bestiary kills become 13 and 37 task kills
// become 38. They are fixed, so they do not follow a caller's own looks.
ByteVec kill_update_body() { return WireBuilder().str("Rat").u32(13).u32(38); }

ByteVec house_list_body(std::uint8_t status, const FamilyLooks& looks) {
  WireBuilder w;
  // These values recur below: 17 is the id of the listed house, and 52'000 is written again as the
  // first of its two bids.
  w.u64(1'000'000).u32(0).u32(17).u64(52'000).u8(1);  // bank, owned, leading auction, leading bid, rent charged
  w.u8(1).u32(3).str("Vessa").u16(1).u16(1);          // one town: one house, one auction
  w.u32(3);                                           // the town whose houses follow
  w.u16(1);
  w.u32(17).str("Harbour Lane 2").u16(48).u8(2).u32(900);
  const auto* area = looks.house_area;
  w.u16(area[0]).u16(area[1]).u16(area[2]).u16(area[3]);                    // area corners
  // The lowest floor is one below the start floor, so the default 7 gives 6, 7, 7. A caller's
  // house_floor must be at least 1.
  w.u8(looks.house_floor - 1).u8(looks.house_floor).u8(looks.house_floor);  // lowest, highest, start floor
  w.str("");
  w.u8(status).u64(52'000).u64(53'000).u32(86'400).u8(1);  // status (1 auction), bids, seconds left, you lead
  return w;
}

// Stages are cumulative: each threshold appends its block after those of the lower stages. Stage 1
// ends after the two numbers 11 and 22, stage 3 adds the stage 2 block and the loot, and stage 4
// writes everything.
ByteVec bestiary_detail_body(std::uint8_t stage, const FamilyLooks& looks) {
  WireBuilder w;
  w.str("Rat").u8(stage).u32(11).u32(22);
  if (stage >= 2) w.u32(20).u16(134).u8(0).u8(1);
  if (stage >= 3) {
    w.u8(2).u16(looks.loot[0]).str("gold coin").u32(100'000).u16(4);
    w.u16(looks.loot[1]).str("cheese").u32(25'000).u16(1);
  }
  // A negative value is sent as 16-bit two's complement: 0x10000 - 10 = 0xFFF6.
  if (stage >= 4) w.u8(2).str("fire").u16(0xFFF6).str("death").u16(100);  // -10 and 100
  return w;
}

ByteVec title_list_body(std::uint8_t current, const FamilyLooks& looks) {
  WireBuilder w;
  w.u8(current).u8(2);
  // The bestiary title (title 1 unless told) counts completed bestiary entries up to its goal (10
  // unless told; the client shows the progress towards the goal its id sets: 10 complete entries for
  // title 1, every entry of the bestiary for title 4; none is complete yet, so it is still locked);
  // title 9 has no count and is earned.
  const std::string goal = "Complete " + std::to_string(looks.bestiary_title_goal) + " bestiary entries.";
  // The goal travels only inside the description text; no numeric field carries it. The last byte
  // is the earned flag, 0 here and 1 for title 9.
  w.u8(looks.bestiary_title_id).str("Beast Tracker").str(goal).u8(0);
  w.u8(9).str("Explorer").str("Visit every town.").u8(1);
  return w;
}

ByteVec quest_log_body() {
  WireBuilder w;
  w.u16(1);
  w.u16(7).str("The Lost Cat").str("8+").str("Short").str("Find the cat.").u8(0);
  // Two missions follow: the first stands at 3 of 3 with its flag set, the second at 1 of 4 with
  // its flag clear.
  w.u8(2);
  w.str("Ask around").str("Talk to people.").u8(1).u32(3).u32(3);
  w.str("Search the docks").str("Look near the ships.").u8(0).u32(1).u32(4);
  return w;
}

// This record is spliced into larger bodies by both market builders, so its layout must stay the
// same for the two.
ByteVec market_item_wire(std::uint16_t item_id) {
  return WireBuilder().u16(item_id).u16(5).u8(3).str("sword").str("second").u8(2).str("third");
}

ByteVec market_data_body(const FamilyLooks& looks) {
  WireBuilder w;
  w.u64(123'456).u32(250).u8(2).u8(10).str("Vessa");
  w.u16(1).raw(market_item_wire(looks.item));
  // The message ends with a complete offers body, its own count included, identical to what
  // market_offers_body gives for the same looks.
  w.raw(market_offers_body(looks));
  return w;
}

ByteVec market_offers_body(const FamilyLooks& looks) {
  WireBuilder w;
  w.u16(2);
  // The byte after the offer id selects the form: 0 is followed by an item record, while 1 in the
  // next offer is followed by a plain 32-bit number, 250. The second offer ends 500 seconds after
  // the first.
  w.u32(901).u8(0).raw(market_item_wire(looks.item)).u64(400).str("Ada").u32(looks.offers_end).u8(1);
  w.u32(902).u8(1).u32(250).u64(35).str("Bo").u32(looks.offers_end + 500).u8(0);
  return w;
}

ByteVec store_offers_body(const FamilyLooks& looks) {
  WireBuilder w;
  w.u32(looks.vip_until).u8(2);
  w.u16(5).str("Services").str("Name change").str("A new name.").u32(250).u16(looks.store_icons[0]).u8(2);
  w.u16(6).str("Mounts").str("Horse").str("Rides fast.").u32(750).u16(looks.store_icons[1]).u8(7);
  return w;
}

// The same layout serves two opcodes in family_messages, 0xDB and 0xEA.
ByteVec store_status_body(std::uint8_t success, std::string_view text) { return WireBuilder().u8(success).str(text); }

ByteVec coin_packages_body() {
  WireBuilder w;
  w.u8(2).u16(1).u32(250).u32(1990).u16(2).u32(750).u32(4990);
  return w;
}

// An empty message is still written as a string, so the layout is the same in each state.
ByteVec pix_payment_body(std::uint8_t state, const std::string& message) {
  return WireBuilder().u32(77).u8(state).u32(250).u32(1990).u32(1'700'000'900).str("PIXCODE").str(message);
}

ByteVec guild_in_guild_body(std::string_view leader, const FamilyLooks& looks) {
  WireBuilder w;
  // The first byte tells the two guild forms apart, since both use opcode 0xE7: 1 here, 0 in
  // guild_not_in_guild_body.
  w.u8(1).u32(4242).str("Night Watch").str("Meet at dusk.").u32(1'600'000'000).u8(3);
  w.u16(2);
  w.str(leader).u8(3).str("Leader").u16(looks.leader_level).str("Knight").u8(1);
  w.str("Bo").u8(7).str("Recruit").u16(12).str("Sorcerer").u8(0);
  w.u8(1).str("Cy");
  return w;
}

ByteVec guild_not_in_guild_body() {
  WireBuilder w;
  w.u8(0).u8(1).u32(258).str("Night Watch").u16(31);
  w.u16(50).u64(1'000'000).u64(2'500'000);
  return w;
}

ByteVec forge_result_body(std::uint8_t kind, const FamilyLooks& looks) {
  WireBuilder w;
  w.u8(kind);
  // Kind 0 is a body of one byte; other kinds continue with the full forge state.
  if (kind == 0) return w;
  w.u32(40).u64(90'000).u8(4);
  w.u8(2).u8(1).u8(2).str("sword").str("").u8(0).u8(0).str("").str("");
  w.u8(1).u16(30).u32(5000).u16(0).u8(65);
  w.str("Fuse two items.").str("Done.");
  w.u8(1).u8(1).u16(looks.item).u8(3).str("It worked").str("tier 3");
  // Only kind 2 carries these two trailing numbers, which is why family_messages asks for that
  // kind.
  if (kind == 2) w.u32(7).u32(0);
  return w;
}

ByteVec lootbox_body(std::uint16_t prize) {
  WireBuilder w;
  w.str("Summer box").u16(2);
  // The item ids equal the FamilyLooks defaults for item and loot[0], but are fixed here and
  // ignore a caller's looks.
  w.u16(3264).u8(1).str("sword");
  w.u16(3031).u8(0).str("gold coin");
  w.u16(prize).str("Well done");
  return w;
}

ByteVec hint_shown_body() { return WireBuilder().u8(1).u16(7).str("Walking").str("Use the arrow keys."); }

// A removal names only the hint's id, the same 7 that hint_shown_body uses, with no title or text.
ByteVec hint_removed_body() { return WireBuilder().u8(2).u16(7); }

// Stage 4 and forge kind 2 are chosen because they write the longest forms of those bodies. Bodies
// that take looks use the defaults.
std::vector<FamilyMessage> family_messages() {
  return {
      {"send_coins_result", 0xDB, store_status_body(1)},
      {"bestiary_list", 0xE1, bestiary_list_body()},
      {"kill_tasks", 0xE2, kill_tasks_body()},
      {"kill_update", 0xE3, kill_update_body()},
      {"market_data", 0xE4, market_data_body()},
      {"market_offers", 0xE5, market_offers_body()},
      {"lootbox", 0xE6, lootbox_body(1)},
      {"guild_in_guild", 0xE7, guild_in_guild_body()},
      {"guild_not_in_guild", 0xE7, guild_not_in_guild_body()},
      {"house_list", 0xE8, house_list_body()},
      {"store_offers", 0xE9, store_offers_body()},
      {"store_status", 0xEA, store_status_body(1)},
      {"bestiary_detail", 0xEB, bestiary_detail_body(4)},
      {"title_list", 0xEC, title_list_body()},
      {"quest_log", 0xED, quest_log_body()},
      {"forge_result", 0xEE, forge_result_body(2)},
      {"hint_shown", 0xEF, hint_shown_body()},
      {"coin_packages", 0xF1, coin_packages_body()},
      {"pix_payment", 0xF2, pix_payment_body(1, "")},
  };
}

}  // namespace kavra::test
