#pragma once
// What the Tasks tab shows and how it pages, apart from drawing: the active task, the search test,
// the difficulty of a task, the reward items with icons, the number of cards a width holds, the
// offset's clamping, the arrows, the wheel and the page label. Plain functions of the state; UI
// thread.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

// The first task the server marks active; null for none.
const net::KillTask* active_task(const CyclopediaState& state);

// `needle` is already trimmed and lower-cased. True when it is empty or occurs in the lower-cased
// name or in any lower-cased creature of the task.
bool task_matches_search(std::string_view needle, const net::KillTask& task);

// Indices into `tasks`, in list order, of the tasks the search text passes.
std::vector<std::size_t> matching_tasks(const CyclopediaState& state);

// "Easy" below 201 kills, "Medium" below 301, else "Hard", with the class's colour (red in the
// lowest byte).
struct TaskDifficulty {
  std::string_view name;
  ImU32 colour = 0;
};
TaskDifficulty task_difficulty(std::uint32_t required_kills);

// The badge behind the difficulty's name: its colour's three colour bytes scaled by 0.18 and an
// alpha of 0x2e.
ImU32 badge_colour(ImU32 colour);

// A piece of a reward text looked up among the reward items, byte for byte: a known one gives its
// item id and hover text, another one its own text.
struct RewardItem {
  bool known = false;
  std::uint16_t item_id = 0;
  std::string hover;
  friend bool operator==(const RewardItem&, const RewardItem&) = default;
};
RewardItem lookup_reward_item(std::string_view piece);

// The reward text cut at every " + ", empty pieces kept; an empty text has no pieces.
std::vector<std::string> reward_pieces(std::string_view reward_text);

// The active task's reward line: "Reward: {exp} exp", then " + " and the items as a list with
// articles when there are any.
std::string active_reward_line(const net::KillTask& task);

// The cards a tab of `width` holds side by side: one per 160 points after 98, at least one.
std::uint64_t visible_task_cards(float width);

// The highest offset for `matches` cards shown `visible` at a time.
std::uint64_t max_task_offset(std::uint64_t matches, std::uint64_t visible);

// "0 tasks", or "{first}-{last} of {m}".
std::string task_page_label(std::uint64_t offset, std::uint64_t visible, std::uint64_t matches);

// The arrows move by a page, the wheel by one card; none leaves 0 .. max_offset.
void task_page_left(CyclopediaState& state);
void task_page_right(CyclopediaState& state, std::uint64_t max_offset);
void wheel_tasks(CyclopediaState& state, float wheel_sum, std::uint64_t max_offset);

// The creatures joined with ", ".
std::string creature_list(const net::KillTask& task);

// The fill of a task's progress bar: full when no kill is needed.
float task_fraction(std::uint32_t current, std::uint32_t required);

}  // namespace kavra::app
