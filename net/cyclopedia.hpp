#pragma once
// The cyclopedia: the records its server messages carry (bestiary, kill tasks, houses, titles,
// quests) and the one client message (0xFC) through which the cyclopedia window asks and acts.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "net/wire.hpp"

namespace kavra::net {

// [SECTION] Records of the server messages

// How a creature is drawn in the bestiary and the task list.
struct CyclopediaLook {
  std::uint16_t looktype = 0;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;
  std::uint16_t addons = 0;
  friend bool operator==(const CyclopediaLook&, const CyclopediaLook&) = default;
};

struct BestiaryEntry {
  std::string name;
  CyclopediaLook look;
  std::uint32_t experience = 0;
  std::uint32_t kills = 0;
  std::uint32_t kills_to_complete = 0;
  friend bool operator==(const BestiaryEntry&, const BestiaryEntry&) = default;
};

enum class KillTaskState : std::uint8_t { Available = 0, Active = 1, Done = 2 };

struct KillTask {
  std::string name;
  CyclopediaLook look;
  std::vector<std::string> creatures;
  std::uint32_t required_kills = 0;
  std::uint32_t reward_experience = 0;
  KillTaskState state = KillTaskState::Available;
  std::uint32_t current_kills = 0;
  std::string reward_text;  // parts separated by " + "
  friend bool operator==(const KillTask&, const KillTask&) = default;
};

struct KillUpdate {
  std::string name;
  std::uint32_t bestiary_kills = 0;
  std::uint32_t task_kills = 0;
  friend bool operator==(const KillUpdate&, const KillUpdate&) = default;
};

struct HouseTown {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t house_count = 0;
  std::uint16_t extra = 0;  // stored as read
  friend bool operator==(const HouseTown&, const HouseTown&) = default;
};

enum class HouseStatus : std::uint8_t { Free = 0, Auction = 1, Owned = 2 };

struct HouseEntry {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t size = 0;  // square metres
  std::uint8_t beds = 0;
  std::uint32_t rent = 0;
  std::uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint8_t lowest_floor = 0, highest_floor = 0, start_floor = 0;
  std::string owner;
  HouseStatus status = HouseStatus::Free;
  std::uint64_t leading_bid = 0;
  std::uint64_t minimum_bid = 0;
  std::uint32_t seconds_left = 0;
  bool you_lead = false;
  friend bool operator==(const HouseEntry&, const HouseEntry&) = default;
};

struct HouseList {
  std::uint64_t bank_balance = 0;
  std::uint32_t owned_house = 0;      // 0 for none
  std::uint32_t leading_auction = 0;  // 0 for none
  std::uint64_t leading_bid = 0;
  bool rent_charged = false;
  std::vector<HouseTown> towns;
  std::uint32_t town = 0;
  std::vector<HouseEntry> houses;
  friend bool operator==(const HouseList&, const HouseList&) = default;
};

struct LootEntry {
  std::uint16_t item_id = 0;
  std::string item_name;
  std::uint32_t chance = 0;  // thousandths of a percent
  std::uint16_t maximum_count = 0;
  friend bool operator==(const LootEntry&, const LootEntry&) = default;
};

struct DamageModifier {
  std::string damage_type;
  std::int16_t value = 0;  // percent
  friend bool operator==(const DamageModifier&, const DamageModifier&) = default;
};

struct BestiaryStatistics {
  std::uint32_t health = 0;
  std::uint16_t speed = 0;
  bool pushes_items = false;
  bool pushes_creatures = false;
  friend bool operator==(const BestiaryStatistics&, const BestiaryStatistics&) = default;
};

struct BestiaryDetail {
  std::string name;
  std::uint8_t stage = 0;
  std::uint32_t value_a = 0, value_b = 0;                // stored as read
  std::optional<BestiaryStatistics> statistics;          // from stage 2
  std::optional<std::vector<LootEntry>> loot;            // from stage 3
  std::optional<std::vector<DamageModifier>> modifiers;  // from stage 4
  friend bool operator==(const BestiaryDetail&, const BestiaryDetail&) = default;
};

struct TitleEntry {
  std::uint8_t id = 0;
  std::string name;
  std::string description;
  bool unlocked = false;
  friend bool operator==(const TitleEntry&, const TitleEntry&) = default;
};

struct TitleList {
  std::uint8_t current = 0;  // 0: no title shown
  std::vector<TitleEntry> titles;
  friend bool operator==(const TitleList&, const TitleList&) = default;
};

struct QuestMission {
  std::string name;
  std::string description;
  bool completed = false;
  std::uint32_t progress = 0;
  std::uint32_t goal = 0;
  friend bool operator==(const QuestMission&, const QuestMission&) = default;
};

struct QuestEntry {
  std::uint16_t id = 0;
  std::string name;
  std::string levels;
  std::string short_text;
  std::string description;
  bool completed = false;
  std::vector<QuestMission> missions;
  friend bool operator==(const QuestEntry&, const QuestEntry&) = default;
};

// [SECTION] The cyclopedia request (client message 0xFC)

// One alternative per sub-command; the sub-command byte is the alternative's index.
namespace cyclopedia_query {
struct ListBestiary {};
struct ListKillTasks {};
struct StartKillTask {
  std::string task_name;
};
struct CancelKillTask {};
struct ListHouses {
  std::uint32_t town_id = 0;
};
struct BidOnHouse {
  std::uint32_t house_id = 0;
  std::uint64_t amount = 0;  // gold
};
struct ShowBestiaryPage {
  std::string creature_name;
};
struct ListTitles {};
struct ChooseTitle {
  std::uint8_t title_id = 0;  // 0: none
};
struct ListQuests {};
}  // namespace cyclopedia_query

using CyclopediaQuery =
    std::variant<cyclopedia_query::ListBestiary, cyclopedia_query::ListKillTasks, cyclopedia_query::StartKillTask,
                 cyclopedia_query::CancelKillTask, cyclopedia_query::ListHouses, cyclopedia_query::BidOnHouse,
                 cyclopedia_query::ShowBestiaryPage, cyclopedia_query::ListTitles, cyclopedia_query::ChooseTitle,
                 cyclopedia_query::ListQuests>;

// 0xFC, the sub-command, then its fields. Fails only for a text too long for a wire string.
std::expected<Bytes, std::string> encode_cyclopedia_request(const CyclopediaQuery& query);

}  // namespace kavra::net
