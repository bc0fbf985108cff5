#pragma once
// The demo world: a small village on floor 7 for `make demo` and the gallery of scripts/screens.
// Grass with flowers and stones, a crossing of dirt roads, a pond, a wooden house with a door and a
// chest, trees and bushes; the player "Ana" at the crossing and the shopkeeper "Lena" beside the
// house. Every picture is drawn here, pixel by pixel and the same every time, into the asset files
// the program reads (Kavra.spr, Kavra.dat), and the same world goes into the data folder's map file
// (items/items.kvx, world/Kavra74.kvxw) and into the fake game server's map.
//
//   write_demo_world_files(assets, data);               // KAVRA_ASSETS_DIR, PELMORA_DATA_DIR
//   FakeGameServer game(demo_village_options());
//   for (const auto& m : demo_village_arrival()) game.send(m);   // stats, equipment, a greeting
//   DemoVillageLife life;  ... life.next(player, name) ...  // the creatures' steps and speech

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::test::village {

// Item ids (the item table draws each server id with the same client id).
inline constexpr std::uint16_t k_grass = 100;
inline constexpr std::uint16_t k_road = 101;
inline constexpr std::uint16_t k_water = 102;
inline constexpr std::uint16_t k_planks = 103;
inline constexpr std::uint16_t k_wall = 104;
inline constexpr std::uint16_t k_door = 105;
inline constexpr std::uint16_t k_chest = 106;
inline constexpr std::uint16_t k_tree = 107;
inline constexpr std::uint16_t k_bush = 108;
inline constexpr std::uint16_t k_flowers = 109;
inline constexpr std::uint16_t k_stone = 110;
inline constexpr std::uint16_t k_apple = 111;
inline constexpr std::uint16_t k_sword = 112;
inline constexpr std::uint16_t k_coins = 113;
inline constexpr std::uint16_t k_backpack = 114;
inline constexpr std::uint16_t k_shield = 115;
inline constexpr std::uint16_t k_cheese = 116;
inline constexpr std::uint16_t k_rope = 117;
// Never on the map: the picture of the Store's horse.
inline constexpr std::uint16_t k_horse = 118;
inline constexpr std::uint16_t k_last_item = k_horse;

// Looktypes.
inline constexpr std::uint16_t k_rat = 21;
inline constexpr std::uint16_t k_wolf = 27;
inline constexpr std::uint16_t k_human = 128;
inline constexpr std::uint16_t k_last_outfit = 140;

// The world spans (0, 0) to (31, 23) on floor 7.
inline constexpr int k_width = 32;
inline constexpr int k_height = 24;
inline constexpr FakePos k_start{16, 12, 7};
inline constexpr std::uint32_t k_player_id = 0x10000000;
inline constexpr std::uint32_t k_shopkeeper_id = 0x80000001;
inline constexpr FakePos k_shopkeeper_at{13, 11, 7};
// The chest inside the house.
inline constexpr FakePos k_chest_at{10, 7, 7};
// The player's walking speed and level.
inline constexpr std::uint16_t k_player_speed = 220;
inline constexpr std::uint16_t k_player_level = 8;
// The gold coins the player's backpack holds on arrival.
inline constexpr std::uint8_t k_start_gold = 20;
// The weight the player can carry, in ounces, and what Lena calls out to the passers-by.
inline constexpr std::uint16_t k_max_capacity = 400;
inline constexpr std::string_view k_shopkeeper_call =
    "Fresh apples and cheese! Right-click me to open my window, then say hi or trade there.";
// How far Lena sees: the part of the map the player sees around her.
inline constexpr int k_sight_x = 7;
inline constexpr int k_sight_y = 5;
// After a call Lena keeps quiet for this many beats of the village's life (about five minutes).
inline constexpr std::size_t k_call_quiet_beats = 300;
// The account's VIP days (the login's premium days and the Store's), and the Store coins it holds.
inline constexpr std::uint16_t k_premium_days = 30;
inline constexpr std::uint32_t k_store_coins = 100;
// The guild's other member (the example guild's), a player who is not online.
inline constexpr std::string_view k_guild_member = "Bo";
inline constexpr std::uint32_t k_guild_member_id = 0x10000002;

// What the player wears on arrival: inventory slot (1 to 10) and item.
struct Worn {
  std::uint8_t slot;
  std::uint16_t item;
};
inline constexpr std::array<Worn, 3> k_start_equipment = {{{3, k_backpack}, {5, k_sword}, {6, k_shield}}};
// What a character created in the demo wears at first: a backpack, with nothing in it yet.
inline constexpr std::array<Worn, 1> k_newcomer_equipment = {{{3, k_backpack}}};

// The shopkeeper's goods: item, buy and sell price, name.
struct Good {
  std::uint16_t item;
  std::uint32_t buy;
  std::uint32_t sell;
  std::string_view name;
};
inline constexpr std::array<Good, 4> k_goods = {{{k_apple, 5, 2, "apple"},
                                                 {k_cheese, 8, 3, "cheese"},
                                                 {k_sword, 120, 30, "short sword"},
                                                 {k_shield, 90, 25, "wooden shield"}}};

// The player's and the shopkeeper's outfit colours (head, body, legs, feet).
struct Colours {
  std::uint8_t head, body, legs, feet;
};
inline constexpr Colours k_player_colours{116, 107, 114, 115};
inline constexpr Colours k_shopkeeper_colours{98, 113, 126, 115};

// An outfit as it is worn: its looktype and colours.
struct Outfit {
  std::uint16_t looktype;
  Colours colours;
};

// A character of the demo's account as the login's list shows it and the village plays it.
struct Character {
  std::uint16_t level;
  std::string_view vocation;
  std::uint16_t looktype;
  Colours colours;
  std::uint16_t health;
  std::uint16_t max_health;
  std::uint16_t mana;
  std::uint16_t max_mana;
  std::uint32_t experience;
  std::uint16_t level_progress;
  std::uint8_t magic_level;
  std::uint16_t magic_level_progress;
  std::array<std::uint8_t, 7> skills;  // fist, club, sword, axe, distance, shielding, fishing
  std::uint16_t skill_progress;
  std::span<const Worn> equipment;
  bool stocked;  // the backpack holds apples, a rope and gold coins
};
// Ana: a knight of level 8 (health 150 of 185, mana 40 of 55, 4,200 experience, magic level 2) with
// her sword, shield and a stocked backpack.
inline constexpr Character k_ana{.level = k_player_level,
                                 .vocation = "Knight",
                                 .looktype = k_human,
                                 .colours = k_player_colours,
                                 .health = 150,
                                 .max_health = 185,
                                 .mana = 40,
                                 .max_mana = 55,
                                 .experience = 4200,
                                 .level_progress = 35,
                                 .magic_level = 2,
                                 .magic_level_progress = 10,
                                 .skills = {12, 10, 18, 11, 10, 15, 10},
                                 .skill_progress = 40,
                                 .equipment = k_start_equipment,
                                 .stocked = true};
// A character created in the demo: level 1 without a vocation, with a new character's full health
// and mana, every skill at 10, the outfit the list shows and an empty backpack.
inline constexpr Character k_newcomer{.level = 1,
                                      .vocation = "None",
                                      .looktype = k_human,
                                      .colours = {79, 94, 114, 115},
                                      .health = 150,
                                      .max_health = 150,
                                      .mana = 20,
                                      .max_mana = 20,
                                      .experience = 0,
                                      .level_progress = 0,
                                      .magic_level = 0,
                                      .magic_level_progress = 0,
                                      .skills = {10, 10, 10, 10, 10, 10, 10},
                                      .skill_progress = 0,
                                      .equipment = k_newcomer_equipment,
                                      .stocked = false};
// The creature ids of the characters created in the demo, in the order they first enter.
inline constexpr std::uint32_t k_first_newcomer_id = 0x10000100;

}  // namespace kavra::test::village

namespace kavra::test {

// The asset files of the demo world, in the later thing-type layout.
std::vector<std::uint8_t> demo_village_spr();
std::vector<std::uint8_t> demo_village_dat();

// Writes Kavra.spr and Kavra.dat into `assets_dir`, items/items.kvx and world/Kavra74.kvxw into
// `data_dir` (both folders made when missing).
void write_demo_world_files(const std::filesystem::path& assets_dir, const std::filesystem::path& data_dir);

// One tile of the village: its ground and the items on it, bottom first.
struct DemoVillageTile {
  std::uint16_t ground = village::k_grass;
  std::vector<std::uint16_t> items;
};
// Every tile of the village, row by row from the top-left ([y][x]).
std::vector<std::vector<DemoVillageTile>> demo_village_tiles();

// What the village's item types say of an item (the thing types the program reads).
struct DemoItemKind {
  bool walkable = true;
  bool movable = false;
  bool stackable = false;
  bool container = false;
};
DemoItemKind demo_village_item_kind(std::uint16_t id);
// The item's name in the item table ("apple", "gold coin"); empty for an id the village lacks.
std::string demo_village_item_name(std::uint16_t id);
// The weight of one piece of the item in hundredths of an ounce; 0 for what cannot be carried.
std::uint32_t demo_village_item_weight(std::uint16_t id);
// What an item adds to the fight when worn: the sword's attack and defense, the shield's defense.
struct DemoItemStats {
  std::uint16_t attack = 0;
  std::uint16_t defense = 0;
  std::uint16_t armor = 0;
  friend bool operator==(const DemoItemStats&, const DemoItemStats&) = default;
};
DemoItemStats demo_village_item_stats(std::uint16_t id);
// The equipment statistics of what is worn (by inventory slot): the best attack and defense of the
// hands, the armour of every slot.
DemoItemStats demo_village_equipment_stats(std::span<const std::optional<FakeItem>> worn);
// The same as the server's equipment statistics message (0xE0), with no bonuses.
ByteVec demo_village_equipment_message(const DemoItemStats& stats);
// The account's Store coins as the server's coin balance message (0xDF).
ByteVec demo_village_coin_balance(std::uint32_t coins = village::k_store_coins);

// The window families' example contents with the village's creatures and items: the cyclopedia's,
// the store's and the market's pictures show what the village has, and their numbers agree with
// the village (Ana's level, the account's VIP days, the rat's kills, the bestiary's two entries).
FamilyLooks demo_village_looks();

// The player (named `name`) and the shopkeeper as the server describes them.
FakeCreature demo_village_player(const std::string& name);
FakeCreature demo_village_shopkeeper();

// The game server's side of the same world, the player (named `player`) at the crossing.
FakeGameServer::Options demo_village_options(const std::string& player = "Ana");

// The login server's answer: account 7 with "Ana" (and `more` characters) on 127.0.0.1:`game_port`,
// each with level, vocation and outfit for the character list's portraits, and the account's VIP
// days. A character named in `worn` is listed in that outfit, the others in the one they began in.
LoginReplyBuilder demo_village_login_reply(std::uint16_t game_port, const std::vector<std::string>& more = {},
                                           const std::map<std::string, village::Outfit>& worn = {});

// The player's statistics with the capacity left, in ounces: Ana's unless told.
ByteVec demo_village_stats(std::uint16_t capacity, const village::Character& who = village::k_ana);

// What a server sends right after entering: the player's (Ana's unless told, with the creature id
// `id`) statistics (with `capacity`), skills and speed, the equipment and its statistics, the
// account's Store coins and the daylight.
std::vector<ByteVec> demo_village_arrival(std::uint16_t capacity = village::k_max_capacity,
                                          const village::Character& who = village::k_ana,
                                          std::uint32_t id = village::k_player_id,
                                          std::uint32_t coins = village::k_store_coins);

// The shopkeeper's goods (apples, cheese, a sword, a shield) as the shop message, with the gold the
// player holds.
ByteVec demo_village_shop(std::uint32_t gold = village::k_start_gold);

// What the chest holds at first (gold, apples, cheese, a stone), and the backpack (apples, a rope,
// gold).
std::vector<FakeItem> demo_village_chest_items();
std::vector<FakeItem> demo_village_backpack_items();

// The chest's contents opening as container window 0.
ByteVec demo_village_chest();

// A creature of the village stepping into view at `at`, facing west.
ByteVec demo_village_creature(std::uint32_t id, const std::string& name, std::uint16_t looktype, FakePos at);

// Speech on the map of the wire kind `kind`: 1 said, 2 whispered, 3 yelled, 16 a creature's.
ByteVec demo_village_speech(std::uint32_t statement, const std::string& name, std::uint8_t kind, FakePos at,
                            const std::string& text);

// Lena's call to the passers-by: once when the player comes within sight of her (on her floor, up
// to k_sight_x and k_sight_y tiles away), then not again for k_call_quiet_beats beats, however the
// player comes and goes; a player who stays in sight hears it once.
class ShopkeeperCall {
 public:
  // Whether she calls on this beat (one call per beat) with the player at `player`.
  bool next(FakePos player);
  // The player enters the village anew: the next beat in sight is an arrival.
  void player_enters() { in_sight_ = false; }

 private:
  std::size_t beat_ = 0;
  bool in_sight_ = false;
  std::optional<std::size_t> last_call_;
};

// The village's life, one beat at a time: a rat that wanders the road, a wolf that comes out of the
// east, looks around and leaves again, and the shopkeeper's and the rat's speech. Each call gives
// the messages of the next beat; a caller sends them about a second apart. No creature steps or
// appears onto the tile where the player (named `name`) stands: it waits there instead.
class DemoVillageLife {
 public:
  DemoVillageLife() = default;
  // A life begun anew (a character entering the village again) in which Lena remembers her last
  // call, so that logging out and in again does not bring it back before her quiet time is over.
  explicit DemoVillageLife(const ShopkeeperCall& call) : call_(call) { call_.player_enters(); }
  std::vector<ByteVec> next(FakePos player, const std::string& name);
  const ShopkeeperCall& shopkeeper_call() const { return call_; }
  // The creatures in view after the last beat, and where they stand.
  std::vector<std::pair<FakePos, FakeCreature>> creatures() const;

 private:
  std::size_t beat_ = 0;
  std::optional<std::size_t> rat_;   // the rat's place on its round, once it is there
  std::optional<std::size_t> wolf_;  // the wolf's place on its visit while it is there
  std::size_t wolf_away_ = 2;        // beats until the wolf comes
  ShopkeeperCall call_;
};

}  // namespace kavra::test
