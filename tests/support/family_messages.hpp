#pragma once
// Complete example bodies (the bytes after the opcode) of the window-family server messages:
// cyclopedia, market, store, coins, guild, forge, lootbox and hints. Every optional part of each
// message is present, so that cutting a body anywhere leaves it short. The tests check what these
// decode to, and the same bodies become the fuzz target's seeds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/events.hpp"
#include "net/wire.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::test {

struct FamilyMessage {
  std::string name;     // a file-name-safe label
  std::uint8_t opcode;  // the opcode the body follows
  ByteVec body;
};

// One full body per family opcode (two for 0xE7, one per form of the guild state).
std::vector<FamilyMessage> family_messages();

// The individual bodies, each described where it is built.
// The defaults of the item ids, looktypes and house places are those the reader tests check; a
// run in a world of its own passes its own.
struct FamilyLooks {
  std::uint16_t rat = 130;            // looktype of the bestiary's "Rat" and of the kill task
  std::uint16_t second = 130;         // looktype of the bestiary's second creature
  std::string second_name = "Troll";  // its name
  std::uint16_t item = 3264;          // the market's, the forge's and the lootbox's item
  std::uint16_t store_icons[2] = {3043, 2160};
  std::uint16_t house_area[4] = {100, 200, 105, 206};  // corners: west, north, east, south
  std::uint8_t house_floor = 7;
  std::uint32_t offers_end = 1'700'000'000;  // Unix seconds at which the market's offers end
  std::uint32_t vip_until = 1'800'000'000;   // Unix seconds at which the store's VIP time ends
  std::uint16_t loot[2] = {3031, 3607};      // the bestiary's loot: a gold coin and a cheese
  std::uint32_t bestiary_rat_kills = 12;     // the rat's kills in the bestiary
  std::uint32_t task_rat_kills = 37;         // and in its kill task
  std::uint8_t bestiary_title_goal = 10;     // the bestiary entries the "Beast Tracker" title asks for
  std::uint8_t bestiary_title_id = 1;        // its id, which sets the goal the client counts to
  std::uint16_t leader_level = 80;           // the guild leader's level
};

ByteVec bestiary_list_body(const FamilyLooks& looks = {});
ByteVec kill_tasks_body(std::uint8_t state = 1, const FamilyLooks& looks = {});
ByteVec kill_update_body();
ByteVec house_list_body(std::uint8_t status = 1, const FamilyLooks& looks = {});
ByteVec bestiary_detail_body(std::uint8_t stage, const FamilyLooks& looks = {});
// `current`: the title shown (0 for none); title 9 is earned, title 1 is not.
ByteVec title_list_body(std::uint8_t current = 0, const FamilyLooks& looks = {});
ByteVec quest_log_body();
ByteVec market_item_wire(std::uint16_t item_id);
ByteVec market_data_body(const FamilyLooks& looks = {});
ByteVec market_offers_body(const FamilyLooks& looks = {});
ByteVec store_offers_body(const FamilyLooks& looks = {});
ByteVec store_status_body(std::uint8_t success, std::string_view text = "Thank you!");
ByteVec coin_packages_body();
ByteVec pix_payment_body(std::uint8_t state, const std::string& message);
// The player (of rank 3) is in the guild; `leader` names its leader.
ByteVec guild_in_guild_body(std::string_view leader = "Ada", const FamilyLooks& looks = {});
ByteVec guild_not_in_guild_body();
ByteVec forge_result_body(std::uint8_t kind, const FamilyLooks& looks = {});
ByteVec lootbox_body(std::uint16_t prize);
ByteVec hint_shown_body();
ByteVec hint_removed_body();

// Runs a family reader over `body`. `consumed` (when given) receives how many bytes it took.
template <class Read>
std::optional<net::NetEvent> run_reader(Read read, const ByteVec& body, std::size_t* consumed = nullptr) {
  net::MessageReader reader(body);
  auto event = read(reader);
  if (consumed) *consumed = reader.pos();
  return event;
}

// The payload of type T of the event the reader produced; absent when it produced none or another.
template <class T, class Read>
std::optional<T> read_payload(Read read, const ByteVec& body) {
  auto event = run_reader(read, body);
  if (!event) return std::nullopt;
  const T* payload = event->template get_if<T>();
  if (!payload) return std::nullopt;
  return *payload;
}

}  // namespace kavra::test
