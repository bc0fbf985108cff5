/*
 * Builds, once per process, the recorded input of a walk benchmark: a pseudo-random town, the
 * reader's inputs for its item types, and one closed round of sealed frames. The id helpers split
 * one range of item ids into kinds; town() places items by those kinds, and inputs_for_town()
 * describes the same kinds to the reader, so the two must change together. record() then puts the
 * player on the map, has the fake server write the login burst and the step answers, and seals
 * each message under one fixed key. Callers reach the result through recorded_session().
 */
#include "bench/recorded_session.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "assets/items_kvx.hpp"
#include "tests/support/fake_crypto.hpp"
#include "tests/support/fake_game_server.hpp"

namespace kavra::bench {
namespace {

constexpr int k_side = 140;
constexpr int k_origin = 1000;
// The walk: a square of k_walk tiles a side from (k_walk_from, k_walk_from). Its tiles hold only
// their ground, so the player always stands second on them, where the server's step answers say.
constexpr int k_walk_from = k_origin + 50;
// Each side takes 40 steps, so the square runs from 1050 to 1090 inclusive. The town covers 1000
// to 1139, which leaves at least 49 tiles beyond the walk on every side.
constexpr int k_walk = 40;

// True on the outline of the square alone, both end coordinates included: (1090, 1070) is on it,
// (1070, 1070) is inside and is not.
bool on_walk(int x, int y) {
  const bool across = x >= k_walk_from && x <= k_walk_from + k_walk;
  const bool along = y >= k_walk_from && y <= k_walk_from + k_walk;
  return (across && (y == k_walk_from || y == k_walk_from + k_walk)) ||
         (along && (x == k_walk_from || x == k_walk_from + k_walk));
}
constexpr std::uint16_t k_first_type = 100;
constexpr std::uint16_t k_type_count = 300;
// Type ranges: grounds, then always-on-top borders, stackables, and plain items.
constexpr std::uint16_t k_grounds = 40;
constexpr std::uint16_t k_borders = 20;
constexpr std::uint16_t k_stackables = 40;

constexpr std::array k_names = {"Rat",     "Cave Rat",      "Troll",     "Orc Warrior", "Dwarf Guard",
                                "Amazon",  "Ghoul",         "Skeleton",  "Wolf",        "Rotworm",
                                "Cyclops", "Dragon",        "Tarantula", "Minotaur",    "Bandit Leader",
                                "Witch",   "Poison Spider", "Elf Scout", "Bog Raider",  "Giant Spider"};

// These four helpers wrap their argument into the range of their kind, so a large random number
// will do: ground_id(47) is 100 + 47 % 40 = 107. The argument must not be negative, or the id
// falls below its range.
std::uint16_t ground_id(int i) { return static_cast<std::uint16_t>(k_first_type + i % k_grounds); }
std::uint16_t border_id(int i) { return static_cast<std::uint16_t>(k_first_type + k_grounds + i % k_borders); }
std::uint16_t stackable_id(int i) {
  return static_cast<std::uint16_t>(k_first_type + k_grounds + k_borders + i % k_stackables);
}
std::uint16_t plain_id(int i) {
  constexpr int plain = k_type_count - k_grounds - k_borders - k_stackables;
  return static_cast<std::uint16_t>(k_first_type + k_grounds + k_borders + k_stackables + i % plain);
}

// The fixed seed gives the same town on each run of one build. Adding, removing or reordering a
// draw changes the tiles that follow, and with them the recorded bytes.
test::FakeMap town(std::set<std::uint16_t>& types, std::set<std::string>& names) {
  test::FakeMap map;
  std::mt19937 rng(76);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  std::uint32_t next_creature = 0x40000000;
  // Items reach the map only through this helper, so `types` ends up holding each id in use once,
  // roofs and towers included.
  const auto put_item = [&](test::FakePos at, std::uint16_t id, std::optional<std::uint8_t> count = std::nullopt) {
    map.put(at, test::FakeItem{.id = id, .count = count});
    types.insert(id);
  };
  for (int x = k_origin; x < k_origin + k_side; ++x) {
    for (int y = k_origin; y < k_origin + k_side; ++y) {
      const test::FakePos at{x, y, 7};
      put_item(at, ground_id(pick(rng)));
      // The roll picks what lies on the ground: 0 to 2 a border, 3 a stackable, 4 a stackable and
      // a plain item, 5 two plain items, 6 and 7 one plain item, 8 to 10 nothing, 11 a creature.
      // On the walk it is -1, which matches no case.
      const int roll = on_walk(x, y) ? -1 : pick(rng) % 12;
      if (roll >= 0 && roll < 3) put_item(at, border_id(pick(rng)));
      if (roll == 3 || roll == 4) put_item(at, stackable_id(pick(rng)), static_cast<std::uint8_t>(1 + pick(rng) % 100));
      if (roll >= 4 && roll < 8) put_item(at, plain_id(pick(rng)));
      if (roll == 5) put_item(at, plain_id(pick(rng)));
      if (roll == 11) {
        const std::string name = k_names[static_cast<std::size_t>(pick(rng)) % k_names.size()];
        names.insert(name);
        map.put(at, test::FakeCreature{.id = next_creature++,
                                       .name = name,
                                       .direction = static_cast<std::uint8_t>(pick(rng) % 4),
                                       .looktype = static_cast<std::uint16_t>(20 + pick(rng) % 200),
                                       .head = 10,
                                       .body = 20,
                                       .legs = 30,
                                       .feet = 40,
                                       .speed = 200});
      }
      // Roofs: every house block of 10 x 10 tiles has its roof on floor 6, and a tower on 5 to 3.
      if ((x / 10 + y / 10) % 3 == 0) put_item({x, y, 6}, ground_id(7));
      // Towers follow their own grid, apart from the roofs: the block at (1000, 1050) has floors 3
      // to 5 but no floor 6, since (100 + 105) % 3 is 1.
      if ((x / 10) % 5 == 0 && (y / 10) % 5 == 0) {
        for (int z = 3; z <= 5; ++z) put_item({x, y, z}, ground_id(z));
      }
    }
  }
  return map;
}

// The list is indexed by item id minus 100, so index 60 is the first stackable, id 160. The
// stackable flags must cover the very ids that town() gives a count, because the reader relies on
// them to expect the count byte.
net::SessionInputs inputs_for_town() {
  auto list = std::make_shared<net::ItemTypeList>(k_type_count);
  for (std::uint16_t i = 0; i < k_grounds; ++i) (*list)[i].set_ground_speed(static_cast<std::uint16_t>(100 + i * 5));
  for (std::uint16_t i = 0; i < k_stackables; ++i) (*list)[k_grounds + k_borders + i].stackable = true;
  auto kvx = std::make_shared<assets::ItemsKvx>();
  for (std::uint16_t i = 0; i < k_borders; ++i) assets::insert_top_order(kvx->by_client_id, border_id(i), 1, 1);
  net::SessionInputs inputs;
  inputs.item_types = std::move(list);
  inputs.items_kvx = std::move(kvx);
  inputs.initial_tiles = std::make_shared<const net::InitialTiles>();
  return inputs;
}

RecordedSession record() {
  RecordedSession session;
  std::set<std::uint16_t> types;
  std::set<std::string> names;
  test::FakeGameServer::Options options;
  options.map = town(types, names);
  options.start = {k_walk_from, k_walk_from, 7};
  // The player goes onto the map before the server is built from these options, so the server's
  // writers know of it.
  options.map.put(options.start, test::FakeCreature{.id = options.player_id, .name = "Player"});
  // Only its writers are used: it serves nobody and stops with the recording.
  options.lifetime = std::chrono::seconds(1);
  const test::FakeGameServer server(options);
  session.inputs = inputs_for_town();
  session.item_types = static_cast<std::uint32_t>(types.size());
  session.creature_names = static_cast<std::uint32_t>(names.size());
  for (std::size_t i = 0; i < session.key.bytes.size(); ++i)
    session.key.bytes[i] = static_cast<std::uint8_t>(7 * i + 3);
  test::FakeKey key{};
  // The writer and the reader use different key types; both must hold the same bytes for the
  // frames to open.
  std::copy(session.key.bytes.begin(), session.key.bytes.end(), key.begin());
  session.first = core::Position{options.start.x, options.start.y, 7};
  session.login = test::fake_seal(key, server.default_burst());
  // A walk round the square and back to the start, each step answered with the
  // server's own-move message and the strip that comes into view; each round begins with the full
  // description a teleport (or a change of floor) brings.
  test::WireBuilder full;
  full.u8(0x64).pos(options.start.x, options.start.y, 7).raw(options.map.describe_full(options.start));
  session.frames.push_back(test::fake_seal(key, full.take()));
  test::FakePos at = options.start;
  // East, south, west, north: 4 x 40 steps, so with the full description a round has 161 frames.
  // It ends on the start tile, which lets the frames be replayed from the first one again.
  for (const auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    for (int step = 0; step < k_walk; ++step) {
      const test::FakePos to{at.x + dx, at.y + dy, 7};
      session.frames.push_back(test::fake_seal(key, server.walk_answer(at, to)));
      at = to;
    }
  }
  session.full_descriptions = 1;
  return session;
}

}  // namespace

const RecordedSession& recorded_session() {
  // The first call pays for the whole recording, so make it outside timed code.
  static const RecordedSession session = record();
  return session;
}

}  // namespace kavra::bench
