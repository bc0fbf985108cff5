#pragma once
// The kill tracker and the quest tracker: two side-panel windows that follow the active kill task,
// the tracked creatures and the tracked quests. Their bodies draw the rows they are given and
// report the close button and, for the quest tracker, a click on a row (open the cyclopedia).
// UI thread, inside the side-panel window.

#include <imgui.h>

#include <span>

#include "app/cyclopedia/cyclopedia_state.hpp"
#include "app/cyclopedia/cyclopedia_view.hpp"
#include "ui/short_text.hpp"

namespace kavra::app {

// The rows' colours as the toolkit packs them (red in the lowest byte): a complete row's pale gold
// name and gold bar, an open row's green bar; the quest rows' done green and progress gold.
inline constexpr ImU32 k_tracker_complete_text = 0xffa0d9e8;
inline constexpr ImU32 k_tracker_complete_bar = 0xff4ab2d9;
inline constexpr ImU32 k_tracker_progress_bar = 0xff5f9a6a;
inline constexpr ImU32 k_quest_done = 0xff7ac08f;
inline constexpr ImU32 k_quest_progress = 0xffa0d9e8;

// A row's name: "{name} (task)" for the active task.
std::string kill_tracker_label(const KillTrackerRow& row);

// The fill of a row's bar: kills over required, at most 1; full when nothing is required.
float kill_tracker_fraction(const KillTrackerRow& row);

// A row's counts: "{kills} / {required}".
ui::ShortText<48> kill_tracker_counts(const KillTrackerRow& row);

// The least width of the kill tracker's content: 170 points, or the widest row (portrait, name
// and counts side by side, and the room of the rows' scrollbar) where that is wider, so that a
// narrowed tracker still shows every count whole, also while its rows scroll. In the UI pass,
// before the tracker's window begins, with the panel's font current.
float kill_tracker_least_width(std::span<const KillTrackerRow> rows);

struct KillTrackerOutputs {
  bool closed = false;
};

// "Loading..." until the kill tasks have come, then "Nothing to show: no active task." without
// rows; else each row with its portrait, name, counts and bar.
void kill_tracker_window_body(float& opacity, std::span<const KillTrackerRow> rows, bool loaded,
                              const PortraitProvider& portraits, KillTrackerOutputs& out);

struct QuestTrackerOutputs {
  bool closed = false;
  bool open_cyclopedia = false;
};

// One quest's content: its name, then "Completed", the current mission with its counter,
// description and bar, or "In progress".
void draw_quest_tracker_row_state(const net::QuestEntry& quest, ImU32 done_colour, ImU32 progress_colour);

// The clickable row around it; true when clicked.
bool draw_quest_tracker_row(const net::QuestEntry& quest);

// "Loading..." until the quest log has come, then "Nothing to show." without rows; else the rows
// with separators between them.
void quest_tracker_window_body(float& opacity, std::span<const net::QuestEntry> rows, bool loaded,
                               QuestTrackerOutputs& out);

}  // namespace kavra::app
