/*
 * Picks the parser for an opcode and returns it as a plain function pointer, without reading any
 * of the message. The caller tests the pointer for null, then calls it with its own reader.
 */
#include "net/cyclopedia_family.hpp"

#include "net/cyclopedia_reader.hpp"
#include "net/guild_reader.hpp"
#include "net/hint_reader.hpp"
#include "net/market_reader.hpp"

namespace kavra::net {

FamilyReader family_reader(std::uint8_t opcode) {
  switch (opcode) {
    case 0xDB:
      return parse_send_coins_result;
    case 0xE1:
      return parse_bestiary_list;
    case 0xE2:
      return parse_kill_tasks;
    case 0xE3:
      return parse_kill_update;
    case 0xE4:
      return parse_market_data;
    case 0xE5:
      return parse_market_offers;
    case 0xE6:
      return parse_lootbox_reward;
    case 0xE7:
      return parse_guild_info;
    case 0xE8:
      return parse_house_list;
    case 0xE9:
      return parse_store_offers;
    case 0xEA:
      return parse_store_status;
    case 0xEB:
      return parse_bestiary_detail;
    case 0xEC:
      return parse_title_list;
    case 0xED:
      return parse_quest_log;
    case 0xEE:
      return parse_forge_result;
    case 0xEF:
      return parse_hint;
    // There is no case for 0xF0, so it takes the default branch although both neighbours have
    // readers.
    case 0xF1:
      return parse_coin_packages;
    case 0xF2:
      return parse_pix_payment;
    default:
      // Null means no parser was chosen, which differs from a parser that returns nothing because
      // its payload was short.
      return nullptr;
  }
}

}  // namespace kavra::net
