#pragma once
// The texts of the bestiary's creature page, and its two controls' effects on the state: the
// reward list with articles, the difficulty classes' names and colours, the "revealed at" kill
// counts, loot chances, damage modifiers, the progress line, the kill-task line, "Track kills" and
// "Go to task". Plain functions; UI thread.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

// A text of items joined with " + " as a list with articles: "bow + arrow + 100 gold" gives "a
// bow, an arrow and 100 gold". A piece of five bytes or more ending in " gold" stays as it is;
// another takes "an " before a lower-case vowel and "a " otherwise. Blank pieces are left out.
std::string join_plus_list(std::string_view text);

// A text with its colour (red in the lowest byte).
struct ColouredText {
  std::string text;
  ImU32 colour = 0;
  friend bool operator==(const ColouredText&, const ColouredText&) = default;
};

// "Beginner", "Easy", "Medium" or "Hard" in the class's colour.
ColouredText difficulty_text(std::uint32_t kills_to_complete);

// Kills that reveal health and speed (a tenth, rounded up) and the loot (half, rounded up).
std::uint32_t stats_revealed_at(std::uint32_t kills_to_complete);
std::uint32_t loot_revealed_at(std::uint32_t kills_to_complete);

// A drop chance in thousandths of a percent: no decimals from 10 %, one from 1 %, else two.
std::string chance_text(std::uint32_t chance);

// A loot entry's label: its name, with " (up to n)" when more than one drops.
std::string loot_label(std::string_view name, std::uint16_t max_count);

// "Immune" for 100, "Resists n%" above 0, else "Weak, +n%" with n the negation (in 32 bits).
ColouredText modifier_text(std::int16_t percent);

// The line under the progress bar.
ColouredText progress_text(std::uint32_t kills, std::uint32_t kills_to_complete);

// The kill-task section's line for the first task covering the creature, or "No task for this
// creature." without one.
ColouredText task_text(const net::KillTask* task);

// The first task whose creatures hold `name` in any ASCII case; null for none.
const net::KillTask* task_covering(const CyclopediaState& state, std::string_view name);

// "Track kills": every copy of the name leaves the tracked list; an untracked name is then added.
void toggle_tracked(CyclopediaState& state, const std::string& name);

// "Go to task": the Tasks tab shows the first task covering the creature, selected and scrolled to
// about the middle of its cards (two above it before the tab was first drawn).
void go_to_task(CyclopediaState& state, std::string_view name);

}  // namespace kavra::app
