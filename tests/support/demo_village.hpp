#pragma once
// The demo village's rules: the state a DemoVillageServer holds and its answer to each request.
// The server runs them under its lock on its own threads; a test can run them directly.
//
//   DemoVillageServer::Village village;
//   village.enter("Ana");                      // the messages of the arrival
//   village.answer(request);                   // the answer to one request of the program
//   village.beat();                            // the next beat of the village's life

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/demo_village_server.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::test {

struct DemoVillageServer::Village {
  // A tile of the village: its ground and the items on it, the top one first.
  struct Spot {
    std::uint16_t ground = 0;
    std::vector<FakeItem> items;
  };

  enum class Box : std::uint8_t { Backpack, Chest };

  struct Container {
    std::uint16_t item = 0;
    std::string name;
    std::vector<FakeItem> items;  // slot 0 first
  };

  // What a character leaves in the village at its logout, found again at its next login.
  struct Kept {
    FakePos player;
    std::uint8_t direction = 2;
    std::vector<std::vector<Spot>> map;
    std::array<std::optional<FakeItem>, 11> worn{};
    std::array<Container, 2> boxes;
    std::uint8_t title = 0;
    bool task_active = true;
    std::uint16_t looktype = village::k_human;
    village::Colours colours = village::k_player_colours;
  };

  mutable std::mutex mutex;
  std::condition_variable stop;
  FakeGameServer* game = nullptr;  // none when a test runs the rules
  std::vector<ByteVec> sent;

  // The session's world: a character's first login starts it afresh, a later one finds it as that
  // character left it.
  bool in_world = false;
  std::string name;
  // Who plays: Ana, or a character created in the demo, with its creature id (a created character
  // gets the next free one when it first enters).
  village::Character who = village::k_ana;
  std::uint32_t player_id = village::k_player_id;
  std::map<std::string, std::uint32_t> newcomer_ids;
  FakePos player = village::k_start;
  std::uint8_t direction = 2;
  std::vector<std::vector<Spot>> map;
  std::array<std::optional<FakeItem>, 11> worn{};  // by inventory slot, 1 to 10
  std::array<Container, 2> boxes;
  std::uint8_t title = 0;   // the title shown, 0 for none
  bool task_active = true;  // the rat hunt, the kill task of the example list
  std::uint16_t looktype = village::k_human;
  village::Colours colours = village::k_player_colours;
  std::map<std::string, Kept> kept;
  // The account's VIP list: the names added, kept across logins.
  std::set<std::string> vips;
  // The account's Store coins, which a transfer takes from.
  std::uint32_t store_coins = village::k_store_coins;
  std::map<std::uint8_t, Box> open;  // window index: container
  // Lena's shop was opened this session: her shop's gold follows the gold the player carries.
  bool trading = false;
  DemoVillageLife life;
  std::uint32_t statements = 0;

  std::vector<ByteVec> enter(const std::string& character);
  std::vector<ByteVec> answer(const ByteVec& request);
  std::vector<ByteVec> served(const ByteVec& request);
  std::vector<ByteVec> beat();

  // -- places
  static bool inside(FakePos at) {
    return at.z == 7 && at.x >= 0 && at.y >= 0 && at.x < village::k_width && at.y < village::k_height;
  }
  Spot* spot(FakePos at) {
    return inside(at) ? &map[static_cast<std::size_t>(at.y)][static_cast<std::size_t>(at.x)] : nullptr;
  }
  std::vector<std::pair<FakePos, FakeCreature>> creatures() const;
  std::size_t creatures_at(FakePos at) const;
  FakeMap describe() const;
  Container& box(Box b) { return boxes[static_cast<std::size_t>(b)]; }
  const Container& box(Box b) const { return boxes[static_cast<std::size_t>(b)]; }
  std::optional<FakePos> backpack_on_ground() const;

  // -- what the player carries: the worn items, and the backpack's contents while it is worn
  std::array<std::uint16_t, 11> worn_ids() const;
  bool backpack_worn() const { return worn[3] && worn[3]->id == village::k_backpack; }
  std::uint32_t gold() const;
  std::uint16_t capacity() const;
  std::vector<ByteVec> pay(std::uint32_t amount);
  // Takes up to `amount` of item `id` out of the worn backpack, last slots first, and appends the
  // container updates to `out`; returns what is left to take.
  std::uint32_t take_from_backpack(std::uint16_t id, std::uint32_t amount, std::vector<ByteVec>& out);
  std::vector<ByteVec> receive(std::uint32_t amount);
  bool room_for_gold(std::uint32_t amount) const;

  // -- walking
  std::vector<ByteVec> step(int dx, int dy, std::uint8_t facing, bool& refused);
  std::vector<ByteVec> close_out_of_reach();

  // -- containers
  std::vector<ByteVec> use(const ByteVec& request);
  std::vector<ByteVec> toggle(Box which, std::uint8_t index);
  std::vector<ByteVec> close(std::uint8_t index);
  std::vector<ByteVec> container_removed(Box which, std::size_t slot);
  std::vector<ByteVec> container_changed(Box which, std::size_t slot);
  std::vector<ByteVec> container_added(Box which);

  // -- moves
  std::vector<ByteVec> move(const ByteVec& request);

  // -- speech, shop, look
  std::vector<ByteVec> speech(const ByteVec& request);
  std::vector<ByteVec> buy(const ByteVec& request);
  std::vector<ByteVec> sell(const ByteVec& request);
  std::vector<ByteVec> look(const ByteVec& request);
  std::vector<ByteVec> families(const ByteVec& request);
  std::vector<ByteVec> cyclopedia(const ByteVec& request);
  std::vector<ByteVec> unserved(const ByteVec& request);
  std::vector<ByteVec> send_coins(const ByteVec& request);

  // -- creatures and the other players: attack, follow, trade, the outfit, VIPs
  std::vector<ByteVec> target(const ByteVec& request);
  std::vector<ByteVec> trade_request(const ByteVec& request);
  std::vector<ByteVec> outfit_offer() const;
  std::vector<ByteVec> set_outfit(const ByteVec& request);
  // The outfit each character that came here in this run wears now: the one playing (or the last
  // to play) as it is, the others as they left. The login's character list shows them.
  std::map<std::string, village::Outfit> outfits_worn() const;
  std::vector<ByteVec> add_vip(const ByteVec& request);
  std::vector<ByteVec> remove_vip(const ByteVec& request);
  std::uint32_t next_statement() { return 5000 + statements++; }
};

}  // namespace kavra::test
