/*
 * Works out the contents and paging of a row of kill-task cards from the shared state, leaving the
 * painting to its caller. The search yields indices into the task list; their count and the number
 * of cards that fit the width give the highest offset. The arrows and the wheel then move the
 * offset inside that range, a page being the task_visible stored in the state, which must be set
 * before paging. Reward texts are cut into pieces, and each piece is looked up in a fixed table to
 * find an item to show as an icon.
 */
#include "app/cyclopedia/task_cards.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/cyclopedia/bestiary_texts.hpp"
#include "app/cyclopedia/cyclopedia_search.hpp"
#include "app/hud/hud_texts.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

struct RewardRow {
  std::string_view name;
  std::uint16_t item_id;
  std::string_view hover;
};

// The first row with an equal name wins, and names are compared with their case, so they stay in
// lower case as the reward texts must spell them. Keep the declared size equal to the number of
// rows: a size too large would leave blank rows whose empty name matches an empty piece.
constexpr std::array<RewardRow, 24> k_reward_items{{
    {"lootbox", 5001, "Lootbox: tiered loot of these creatures"},
    {"bronze lootbox", 5221, "Bronze lootbox (easy task): tiered loot of these creatures"},
    {"silver lootbox", 5222, "Silver lootbox (medium task): tiered loot of these creatures"},
    {"gold lootbox", 5223, "Gold lootbox (hard task): tiered loot of these creatures"},
    {"big cheese", 5202, "Big cheese: 200 bites"},
    {"firefly jar", 5214, "Firefly jar: lights like a torch, never burns out"},
    {"spider silk backpack", 5215, "Spider silk backpack: 20 slots, 5 oz"},
    {"lion backpack", 5216, "Lion backpack: 24 slots"},
    {"giant haunch", 5217, "Giant haunch: 150 bites"},
    {"honeycomb", 5218, "Honeycomb: 10 bites, each a life fluid and a mana fluid"},
    {"venom flask", 5219, "Venom flask: 5 doses, each adds poison damage to 100 melee hits"},
    {"bag of 800 small stones", 1987, "A bag with 800 small stones"},
    {"everburning ember", 5225, "Everburning ember: an orange light that never goes out"},
    {"rune satchel", 5226, "Rune satchel: 40 slots, runes only"},
    {"orb of power", 5227, "Orb of power: full hitpoints and mana in a protection zone, every 12 hours"},
    {"beholder spellbook", 5231, "Beholder spellbook: +2 magic level, +5% mana, defense 20"},
    {"emerald bow", 5232, "Emerald bow: 5% critical hits, +25 energy damage per hit"},
    {"crown armor stand", 5236, "Crown armor stand: a trophy for your house"},
    {"minotaur war helmet", 5237, "Minotaur war helmet: arm 8, +2 sword, axe and club, 5% life leech"},
    {"mummy backpack", 5238, "Mummy backpack: 20 slots"},
    {"dragon backpack", 5239, "Dragon backpack: 24 slots"},
    {"demon backpack", 5240, "Demon backpack: 28 slots"},
    {"hunter's quiver", 5241, "Hunter's quiver: 40 slots, arrows and bolts only"},
    {"flask case", 5242, "Flask case: 40 slots, vials only"},
}};

// The spaces belong to the separator, so a plus sign without them stays inside its piece.
constexpr std::string_view k_plus = " + ";

}  // namespace

const net::KillTask* active_task(const CyclopediaState& state) {
  // The result points into state.tasks and is valid only until that vector changes.
  const auto found = std::ranges::find(state.tasks, net::KillTaskState::Active, &net::KillTask::state);
  return found == state.tasks.end() ? nullptr : &*found;
}

bool task_matches_search(std::string_view needle, const net::KillTask& task) {
  if (needle.empty()) return true;
  if (contains_text(needle, core::to_lower(task.name))) return true;
  return std::ranges::any_of(task.creatures,
                             [needle](const std::string& c) { return contains_text(needle, core::to_lower(c)); });
}

std::vector<std::size_t> matching_tasks(const CyclopediaState& state) {
  // The needle is normalised once here, because the test lowers only the task's own texts.
  const std::string needle = search_key(state.task_search);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < state.tasks.size(); ++i) {
    // Indices are kept instead of copies so that a card can be traced back to its task whatever
    // the search hides.
    if (task_matches_search(needle, state.tasks[i])) out.push_back(i);
  }
  return out;
}

TaskDifficulty task_difficulty(std::uint32_t required_kills) {
  // The limits are exclusive: 200 kills are easy, 201 and 300 medium, 301 hard.
  if (required_kills < 201) return {"Easy", 0xff9ac49e};
  if (required_kills < 301) return {"Medium", 0xffa0d9e8};
  return {"Hard", 0xff7a9ad9};
}

ImU32 badge_colour(ImU32 colour) {
  ImU32 out = 0x2e000000u;
  // Each pass scales one byte in place. For 0xff9ac49e the bytes 0x9e, 0xc4 and 0x9a become 28, 35
  // and 28, which gives 0x2e1c231c; the input's alpha is ignored.
  for (int shift = 0; shift < 24; shift += 8) {
    const double scaled = std::round(static_cast<double>((colour >> shift) & 0xffu) * 0.18);
    out |= static_cast<ImU32>(std::clamp(scaled, 0.0, 255.0)) << shift;
  }
  return out;
}

RewardItem lookup_reward_item(std::string_view piece) {
  for (const RewardRow& row : k_reward_items) {
    if (row.name == piece) return RewardItem{true, row.item_id, std::string(row.hover)};
  }
  return RewardItem{false, 0, std::string(piece)};
}

std::vector<std::string> reward_pieces(std::string_view reward_text) {
  std::vector<std::string> out;
  // No reward items at all: nothing to show beside the experience.
  if (reward_text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    // In "lootbox + big cheese" the separator is found at 7, so the first piece is "lootbox" and
    // the search goes on at 10; the rest after the loop is "big cheese".
    const std::size_t at = reward_text.find(k_plus, start);
    if (at == std::string_view::npos) break;
    out.emplace_back(reward_text.substr(start, at - start));
    start = at + k_plus.size();
  }
  out.emplace_back(reward_text.substr(start));
  return out;
}

std::string active_reward_line(const net::KillTask& task) {
  std::string line = fmt::format("Reward: {} exp", hud::format_thousands(task.reward_experience));
  if (!task.reward_text.empty()) line += fmt::format(" + {}", join_plus_list(task.reward_text));
  return line;
}

std::uint64_t visible_task_cards(float width) {
  // Cards at least 150 wide with gaps of 10 need 160n - 10 points, and the margins take 108, hence
  // the 10 added back. A width of 800 gives 702 / 160, so 4 cards.
  const double cards = std::floor((static_cast<double>(width) - 24 - 84 + 10) / 160.0);
  std::uint64_t n = 0;
  // Converting a double too large for the integer type is undefined, so such values are capped
  // first. Negative results and NaN fail both tests and leave 0, which the final max raises to 1.
  if (cards >= 18446744073709551615.0) {
    n = UINT64_MAX;
  } else if (cards > 0) {
    n = static_cast<std::uint64_t>(cards);
  }
  return std::max<std::uint64_t>(n, 1);
}

std::uint64_t max_task_offset(std::uint64_t matches, std::uint64_t visible) {
  // Tested first because the unsigned subtraction would wrap. With 12 matches and 5 visible the
  // highest offset is 7, so the last page is still full.
  return matches < visible ? 0 : matches - visible;
}

std::string task_page_label(std::uint64_t offset, std::uint64_t visible, std::uint64_t matches) {
  if (matches == 0) return "0 tasks";
  // Offsets count from 0 and the label from 1: offset 7 with 5 visible of 12 reads "8-12 of 12".
  return fmt::format("{}-{} of {}", offset + 1, std::min(offset + visible, matches), matches);
}

void task_page_left(CyclopediaState& state) {
  // Compared before subtracting, since the offset is unsigned: from 3, a page of 5 goes to 0.
  state.task_offset = state.task_offset < state.task_visible ? 0 : state.task_offset - state.task_visible;
}

void task_page_right(CyclopediaState& state, std::uint64_t max_offset) {
  // Added without wrapping, whatever the page size.
  const std::uint64_t room = max_offset - std::min(state.task_offset, max_offset);
  // From offset 5 with a page of 5 and a maximum of 7, the room is 2 and the result 7. An offset
  // already past the maximum is pulled back to it.
  state.task_offset = std::min(state.task_offset, max_offset) + std::min(state.task_visible, room);
}

void wheel_tasks(CyclopediaState& state, float wheel_sum, std::uint64_t max_offset) {
  // Sums within 0.1 of zero are ignored, and a larger one moves a single card per call however far
  // the wheel turned. Negative sums move towards later cards.
  if (wheel_sum < -0.1f) {
    state.task_offset = std::min(state.task_offset + 1, max_offset);
  } else if (wheel_sum > 0.1f && state.task_offset > 0) {
    --state.task_offset;
  }
}

std::string creature_list(const net::KillTask& task) {
  std::string out;
  for (const std::string& creature : task.creatures) {
    if (!out.empty()) out += ", ";
    out += creature;
  }
  return out;
}

float task_fraction(std::uint32_t current, std::uint32_t required) {
  // Unlike a quest mission without a goal, whose bar stays empty, a task that needs no kills
  // counts as complete.
  if (required == 0) return 1.0f;
  return std::min(static_cast<float>(current) / static_cast<float>(required), 1.0f);
}

}  // namespace kavra::app
