/*
 * Turns the payload of each cyclopedia message into an event. A parse function fills a fresh event
 * through a chain of field reads, and hands repeated entries to the list helper together with a
 * record reader. The order of the reads is the wire layout, so operands must not be rearranged.
 * One failed read ends the chain and discards the partly filled event, while the reader stays
 * where it stopped. Bytes left after the last field are not checked here.
 */
#include "net/cyclopedia_reader.hpp"

#include <utility>
#include <vector>

#include "net/cyclopedia_fields.hpp"

// Index:
//   [SECTION] Records
//   [SECTION] Messages

namespace kavra::net {

using family::event_of;
using family::field;
using family::list;

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------

// The fewest bytes each entry takes on the wire (every string empty, every list empty); they bound
// how much room a count may reserve.
constexpr std::size_t kBestiaryEntryMin = 2 + 8 + 4 + 4 + 4;
// The 8 is the look (2 + 4 + 2) and the 1 after it is the creature count. The sum is 26, so with
// 260 bytes left a count of 60000 reserves room for only 10 tasks.
constexpr std::size_t kKillTaskMin = 2 + 8 + 1 + 4 + 4 + 1 + 4 + 2;
constexpr std::size_t kHouseTownMin = 4 + 2 + 2 + 2;
// Adds up to 48, in the order read_house_entry reads: the 8 after the rent is four 16-bit
// coordinates and the 3 is the floors. Update it whenever that reader changes.
constexpr std::size_t kHouseEntryMin = 4 + 2 + 2 + 1 + 4 + 8 + 3 + 2 + 1 + 8 + 8 + 4 + 1;
constexpr std::size_t kLootEntryMin = 2 + 2 + 4 + 2;
constexpr std::size_t kDamageModifierMin = 2 + 2;
constexpr std::size_t kTitleEntryMin = 1 + 2 + 2 + 1;
// The last 1 is the mission count; the missions themselves are bounded by kQuestMissionMin.
constexpr std::size_t kQuestEntryMin = 2 + 2 + 2 + 2 + 2 + 1 + 1;
constexpr std::size_t kQuestMissionMin = 2 + 2 + 1 + 4 + 4;

// An unknown byte becomes Available instead of failing, so a state of 7 does not cost the whole
// list.
KillTaskState kill_task_state(std::uint8_t byte) {
  switch (byte) {
    case 1:
      return KillTaskState::Active;
    case 2:
      return KillTaskState::Done;
    default:
      return KillTaskState::Available;
  }
}

// As with the task state, an unknown byte falls back, here to Free.
HouseStatus house_status(std::uint8_t byte) {
  switch (byte) {
    case 1:
      return HouseStatus::Auction;
    case 2:
      return HouseStatus::Owned;
    default:
      return HouseStatus::Free;
  }
}

// The member's type selects the field overload and so the number of bytes read: changing a type in
// CyclopediaLook changes the wire format expected here.
bool read_look(MessageReader& r, CyclopediaLook& look) {
  return field(r, look.looktype) && field(r, look.head) && field(r, look.body) && field(r, look.legs) &&
         field(r, look.feet) && field(r, look.addons);
}

bool read_bestiary_entry(MessageReader& r, BestiaryEntry& e) {
  return field(r, e.name) && read_look(r, e.look) && field(r, e.experience) && field(r, e.kills) &&
         field(r, e.kills_to_complete);
}

bool read_kill_task(MessageReader& r, KillTask& t) {
  // The state is read as a raw byte because field has no overload for the enum; it is converted
  // once the whole chain has succeeded.
  std::uint8_t state = 0;
  if (!(field(r, t.name) && read_look(r, t.look) && family::string_list<std::uint8_t>(r, t.creatures) &&
        field(r, t.required_kills) && field(r, t.reward_experience) && field(r, state) && field(r, t.current_kills) &&
        field(r, t.reward_text))) {
    return false;
  }
  t.state = kill_task_state(state);
  return true;
}

// house_count is only stored. The houses come in a separate list with its own count.
bool read_house_town(MessageReader& r, HouseTown& t) {
  return field(r, t.id) && field(r, t.name) && field(r, t.house_count) && field(r, t.extra);
}

bool read_house_entry(MessageReader& r, HouseEntry& h) {
  std::uint8_t status = 0;
  if (!(field(r, h.id) && field(r, h.name) && field(r, h.size) && field(r, h.beds) && field(r, h.rent) &&
        field(r, h.x1) && field(r, h.y1) && field(r, h.x2) && field(r, h.y2) && field(r, h.lowest_floor) &&
        field(r, h.highest_floor) && field(r, h.start_floor) && field(r, h.owner) && field(r, status) &&
        field(r, h.leading_bid) && field(r, h.minimum_bid) && field(r, h.seconds_left) && field(r, h.you_lead))) {
    return false;
  }
  h.status = house_status(status);
  return true;
}

bool read_loot_entry(MessageReader& r, LootEntry& e) {
  return field(r, e.item_id) && field(r, e.item_name) && field(r, e.chance) && field(r, e.maximum_count);
}

// The value uses the signed overload, so -20 percent stays -20 instead of becoming 65516.
bool read_damage_modifier(MessageReader& r, DamageModifier& m) { return field(r, m.damage_type) && field(r, m.value); }

bool read_title_entry(MessageReader& r, TitleEntry& t) {
  return field(r, t.id) && field(r, t.name) && field(r, t.description) && field(r, t.unlocked);
}

bool read_quest_mission(MessageReader& r, QuestMission& m) {
  return field(r, m.name) && field(r, m.description) && field(r, m.completed) && field(r, m.progress) &&
         field(r, m.goal);
}

// The missions are nested behind a one-byte count, at most 255. A mission cut short fails its
// quest, and with it the whole log.
bool read_quest_entry(MessageReader& r, QuestEntry& q) {
  return field(r, q.id) && field(r, q.name) && field(r, q.levels) && field(r, q.short_text) &&
         field(r, q.description) && field(r, q.completed) &&
         list<std::uint8_t>(r, q.missions, kQuestMissionMin, read_quest_mission);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Messages
// ---------------------------------------------------------------------------------------------

std::optional<NetEvent> parse_bestiary_list(MessageReader& reader) {
  ev::BestiaryList out;
  // A count of zero succeeds and gives an event with an empty list; nothing is returned only when
  // a read fails.
  if (!list<std::uint16_t>(reader, out.entries, kBestiaryEntryMin, read_bestiary_entry)) return std::nullopt;
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_kill_tasks(MessageReader& reader) {
  ev::KillTasks out;
  if (!list<std::uint16_t>(reader, out.tasks, kKillTaskMin, read_kill_task)) return std::nullopt;
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_kill_update(MessageReader& reader) {
  ev::KillUpdate out;
  // The reference points into the event, so filling it fills the event; it must not be used after
  // the move below.
  KillUpdate& u = out.update;
  if (!(field(reader, u.name) && field(reader, u.bestiary_kills) && field(reader, u.task_kills))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_house_list(MessageReader& reader) {
  ev::HouseList out;
  HouseList& h = out.list;
  // The town count is one byte but the house count is two, and the selected town's id sits between
  // the two lists.
  if (!(field(reader, h.bank_balance) && field(reader, h.owned_house) && field(reader, h.leading_auction) &&
        field(reader, h.leading_bid) && field(reader, h.rent_charged) &&
        list<std::uint8_t>(reader, h.towns, kHouseTownMin, read_house_town) && field(reader, h.town) &&
        list<std::uint16_t>(reader, h.houses, kHouseEntryMin, read_house_entry))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_bestiary_detail(MessageReader& reader) {
  ev::BestiaryDetail out;
  BestiaryDetail& d = out.detail;
  if (!(field(reader, d.name) && field(reader, d.stage) && field(reader, d.value_a) && field(reader, d.value_b))) {
    return std::nullopt;
  }
  // The stages add up, and each block consumes its bytes before the next one starts. Stage 3 reads
  // statistics and loot but no modifiers; stage 1 reads none of the three.
  if (d.stage >= 2) {
    BestiaryStatistics& s = d.statistics.emplace();
    if (!(field(reader, s.health) && field(reader, s.speed) && field(reader, s.pushes_items) &&
          field(reader, s.pushes_creatures))) {
      return std::nullopt;
    }
  }
  if (d.stage >= 3) {
    // Creating the vector first keeps two cases apart: loot not sent at this stage leaves the
    // optional empty, while a count of zero gives an empty list.
    if (!list<std::uint8_t>(reader, d.loot.emplace(), kLootEntryMin, read_loot_entry)) return std::nullopt;
  }
  if (d.stage >= 4) {
    if (!list<std::uint8_t>(reader, d.modifiers.emplace(), kDamageModifierMin, read_damage_modifier)) {
      return std::nullopt;
    }
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_title_list(MessageReader& reader) {
  ev::TitleList out;
  TitleList& t = out.titles;
  // The current title is not checked against the list, so its id may match no entry.
  if (!(field(reader, t.current) && list<std::uint8_t>(reader, t.titles, kTitleEntryMin, read_title_entry))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_quest_log(MessageReader& reader) {
  ev::QuestLog out;
  if (!list<std::uint16_t>(reader, out.quests, kQuestEntryMin, read_quest_entry)) return std::nullopt;
  return event_of(std::move(out));
}

}  // namespace kavra::net
