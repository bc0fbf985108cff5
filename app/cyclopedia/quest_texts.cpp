/*
 * Turns quest data into the strings, colours and bar fills that a list or tracker can show,
 * without drawing anything itself. Ordering also writes the selection into the shared state, so it
 * has to run before the selected quest is read. Tracking is a list of quest names compared
 * exactly. Both mission bars take their fill from one helper and differ in the count they print
 * and in their colour.
 */
#include "app/cyclopedia/quest_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "net/cyclopedia_queries.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

namespace {

constexpr ImU32 k_progress = 0xffa0d9e8;

float fraction_of(std::uint32_t progress, std::uint32_t goal) {
  // No goal gives an empty bar and avoids a division by zero; 7 of 5 would be 1.4 and is cut to 1.
  if (goal == 0) return 0.0f;
  return std::min(static_cast<float>(progress) / static_cast<float>(goal), 1.0f);
}

}  // namespace

std::vector<std::size_t> order_and_select_quests(CyclopediaState& state) {
  std::vector<std::size_t> order = ui::quest_order_indices(state.quests);
  if (order.empty()) return order;
  const bool listed = state.selected_quest && std::ranges::any_of(state.quests, [&state](const net::QuestEntry& q) {
                        return q.id == *state.selected_quest;
                      });
  // The order holds indices into quests, so the first row is quests[order.front()], not quests[0].
  if (!listed) state.selected_quest = state.quests[order.front()].id;
  return order;
}

QuestLine quest_row_line(const net::QuestEntry& quest) {
  if (quest.completed) return {"Completed", 0xff9ac49e};
  const net::QuestMission* mission = net::current_mission(quest);
  if (mission == nullptr) return {"In progress", k_progress};
  if (mission->goal == 0) return {mission->name, k_progress};
  return {fmt::format("{} ({}/{})", mission->name, mission->progress, mission->goal), k_progress};
}

std::string quest_info_line(const net::QuestEntry& quest) {
  std::string line = quest.short_text;
  if (!quest.levels.empty()) {
    if (!line.empty()) line += "  \xc2\xb7  ";
    line += "Levels " + quest.levels;
  }
  return line;
}

bool quest_tracked(const CyclopediaState& state, const std::string& name) {
  return std::ranges::find(state.tracked_quests, name) != state.tracked_quests.end();
}

void toggle_tracked_quest(CyclopediaState& state, const std::string& name) {
  // Read before the erase; afterwards the name would look untracked and be added straight back.
  const bool was = quest_tracked(state, name);
  std::erase(state.tracked_quests, name);
  if (!was) state.tracked_quests.push_back(name);
}

MissionBar mission_bar(const net::QuestMission& mission) {
  const float fraction = fraction_of(mission.progress, mission.goal);
  return {fmt::format("{} / {}", mission.progress, mission.goal), fraction, fraction >= 1.0f ? 0xff4ab2d9 : 0xff5f9a6a};
}

MissionBar tracker_mission_bar(const net::QuestMission& mission) {
  // Progress 7 of 5 reads "5 / 5" here but "7 / 5" in mission_bar.
  const std::uint32_t shown = std::min(mission.progress, mission.goal);
  return {fmt::format("{} / {}", shown, mission.goal), fraction_of(mission.progress, mission.goal), 0xff5f9a6a};
}

}  // namespace kavra::app
