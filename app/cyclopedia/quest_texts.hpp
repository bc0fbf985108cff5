#pragma once
// What the Quests tab and the quest tracker's rows say about a quest, apart from drawing: the list's
// order and selection, the second line of a list row, the info line, the tracking by name and the
// counts of a mission's bar. Plain functions; UI thread.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

// The quests in list order (open before completed, then by id). A selection that is absent or not
// listed moves to the first row.
std::vector<std::size_t> order_and_select_quests(CyclopediaState& state);

// A list row's second line: "Completed", the current mission's name (with "({progress}/{goal})"
// when it has a goal) or "In progress"; colours have red in the lowest byte.
struct QuestLine {
  std::string text;
  ImU32 colour = 0;
  friend bool operator==(const QuestLine&, const QuestLine&) = default;
};
QuestLine quest_row_line(const net::QuestEntry& quest);

// The subtitle and "Levels {levels}", each when not empty, joined with "  ·  ".
std::string quest_info_line(const net::QuestEntry& quest);

bool quest_tracked(const CyclopediaState& state, const std::string& name);
// Every copy of the name leaves the tracked list; a name that was not tracked is then added.
void toggle_tracked_quest(CyclopediaState& state, const std::string& name);

// The Quests tab's counter of a mission: raw progress and goal, and the bar's fill and colour
// (gold once full, else green).
struct MissionBar {
  std::string text;
  float fraction = 0.0f;
  ImU32 colour = 0;
  friend bool operator==(const MissionBar&, const MissionBar&) = default;
};
MissionBar mission_bar(const net::QuestMission& mission);

// The tracker's counter: progress no higher than the goal, "{p} / {goal}", and its fill.
MissionBar tracker_mission_bar(const net::QuestMission& mission);

}  // namespace kavra::app
