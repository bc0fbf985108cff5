#pragma once
// The one record behind the cyclopedia window (bestiary, kill tasks, quests, houses, titles) and
// behind the kill and quest trackers: the lists the server sent, the player's selections, filters,
// search texts and pages, what the trackers follow, and a cache of bestiary pages.
//
// The frame applies the cyclopedia's server events through the setters below and opens and
// closes the window with toggle_cyclopedia; the window reads every field and changes selections,
// filters, texts and pages itself. Selections are kept by name or id, never by an index, so a list
// the server replaces never leaves one dangling. UI thread only; plain types, tested without the
// toolkit.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_requests.hpp"
#include "net/cyclopedia.hpp"

namespace kavra::app {

// The window's tabs in strip order. Later tabs draw through their own files; the window switches
// on this value.
enum class CyclopediaTab : std::uint8_t { Bestiary = 0, Tasks = 1, Quests = 2, Houses = 3, Titles = 4 };

// The bestiary's SHOW filter.
enum class BestiaryShow : std::uint8_t { All = 0, InProgress = 1, Complete = 2, NotSeenYet = 3 };
// The DIFFICULTY filter's "Any"; the other values are the difficulty classes 0 to 3.
inline constexpr std::uint8_t k_any_difficulty = 255;

using CyclopediaClock = std::chrono::steady_clock;

struct CyclopediaState {
  // -- What the server sent --------------------------------------------------------------------
  std::vector<net::BestiaryEntry> bestiary;
  std::vector<net::KillTask> tasks;
  std::vector<net::QuestEntry> quests;
  std::optional<net::HouseList> houses;
  // When `houses` was last replaced: the houses table counts auction time from it.
  CyclopediaClock::time_point houses_received_at{};
  std::optional<net::TitleList> titles;
  // Bestiary pages by creature name.
  std::unordered_map<std::string, net::BestiaryDetail> details;
  // The creature whose page was asked for and has not arrived.
  std::optional<std::string> pending_detail;
  bool quests_loaded = false;
  // A kill-task list has arrived at least once.
  bool tasks_loaded = false;

  // -- What the trackers follow (kept in the character's layout) --------------------------------
  std::vector<std::string> tracked_creatures;
  bool track_active_task = false;
  std::vector<std::string> tracked_quests;
  // What the kill and quest trackers counted in the last frame: a tracker opens when its count
  // grows. Nothing before the first frame in a world, so a saved closed tracker stays closed.
  std::optional<std::size_t> kill_tracker_count;
  std::optional<std::size_t> quest_tracker_count;

  // -- The window ------------------------------------------------------------------------------
  bool open = false;
  CyclopediaTab tab = CyclopediaTab::Bestiary;
  // Select a first entry by itself when lists arrive.
  bool autoselect = false;

  std::optional<std::string> selected_creature;
  std::string bestiary_search;
  BestiaryShow bestiary_show = BestiaryShow::All;
  std::uint8_t bestiary_band = k_any_difficulty;
  std::uint64_t bestiary_page = 0;
  // Cards per page in the last frame; 0 before the first.
  std::uint64_t bestiary_page_size = 0;
  // Working storage of the tab's frames, kept so that a frame allocates nothing once it has grown:
  // the entries the filters pass (listed_bestiary), filled anew in every frame and read only within it.
  std::vector<std::size_t> bestiary_listed;

  std::optional<std::string> selected_task;
  std::string task_search;
  std::uint64_t task_offset = 0;
  // Task cards the Tasks tab showed at once in its last frame; 0 before the first.
  std::uint64_t task_visible = 0;

  std::optional<std::uint16_t> selected_quest;

  // House ids are the wire's unsigned 32-bit values, so ids from 2^31 on still match.
  std::optional<std::uint32_t> selected_house;
  std::string house_search;
  std::uint8_t house_show = 0;
  std::uint8_t house_sort_column = 0;
  bool house_sort_descending = false;
  std::string bid_text;
  // The house for which `bid_text` was last filled in.
  std::optional<std::uint32_t> bid_house;
  // The floor the player chose for the house preview, with the house it belongs to.
  std::optional<std::pair<std::uint32_t, std::uint8_t>> preview_floor;
};

// One row of the kill tracker.
struct KillTrackerRow {
  std::string name;
  net::CyclopediaLook outfit;
  std::uint32_t kills = 0;
  std::uint32_t required = 0;
  // The row is the active kill task, not a tracked creature.
  bool is_task = false;
  friend bool operator==(const KillTrackerRow&, const KillTrackerRow&) = default;
};

// What the house preview draws: the house's bounds as stored, its id and the floor shown.
struct HousePreviewTarget {
  std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t house_id = 0;
  std::uint8_t floor = 0;
  friend bool operator==(const HousePreviewTarget&, const HousePreviewTarget&) = default;
};

// The progress band of a bestiary entry from its kills and the kills that complete it (the stage
// whose page the server sends): 0 without kills, 4 when complete, else 3 from half, 2 from a tenth,
// else 1. Products are taken in 64 bits.
std::uint8_t progress_band(std::uint32_t kills, std::uint32_t kills_to_complete);

// [SECTION] Setters, one per server event

// Replaces the bestiary. Under autoselect, with nothing selected, the first entry with kills (else
// the first entry) is selected. Filters, page, cache and a present selection stay.
void set_bestiary_list(CyclopediaState& state, std::vector<net::BestiaryEntry> entries);
// A kill: the first entry of that exact name takes the new count (when the band moves, its cached
// page is dropped and a page still on its way is asked for again), and the first active task
// listing the name in any ASCII case its task count.
void set_bestiary_kills(CyclopediaState& state, std::string_view name, std::uint32_t bestiary_kills,
                        std::uint32_t task_kills);
// Stores a page under its name, clearing `pending_detail` when it waited for this one.
void set_bestiary_detail(CyclopediaState& state, net::BestiaryDetail detail);
void set_task_list(CyclopediaState& state, std::vector<net::KillTask> tasks);
// Drops a quest selection the new log no longer holds; sets `quests_loaded`.
void set_quest_list(CyclopediaState& state, std::vector<net::QuestEntry> quests);
void set_title_list(CyclopediaState& state, net::TitleList titles);
// Keeps a listed house selected, forgets `bid_house`, under autoselect selects the first running
// auction when no selection was kept, and notes `now` as the list's arrival.
void set_house_list(CyclopediaState& state, net::HouseList list, CyclopediaClock::time_point now);

// [SECTION] Opening, trackers and the house preview

// Closing returns nothing and keeps everything. Opening asks for the bestiary, the kill tasks and
// the quest log, empties the page cache, and on the Titles tab asks for the titles, on the Houses
// tab for the shown town's houses (town 0 while none are listed).
std::vector<CyclopediaRequest> toggle_cyclopedia(CyclopediaState& state);

// Autoselect is on when "select" occurs in `text`, letter case counting.
void set_cyclopedia_autoselect(CyclopediaState& state, std::string_view text);

// The house the preview shows: only while the window is open on the Houses tab with a listed house
// selected whose bounds are not reversed. The floor is the player's choice for that house, else
// its entry floor when between its lowest and highest floors, else its lowest floor.
std::optional<HousePreviewTarget> house_preview_target(const CyclopediaState& state);

// The active task first (when followed and there is one), then each tracked creature found in the
// bestiary, in tracking order.
std::vector<KillTrackerRow> active_task_tracker_rows(const CyclopediaState& state);

// A copy of the first quest of each tracked name, in tracking order; unknown names give no row.
std::vector<net::QuestEntry> tracked_quest_rows(const CyclopediaState& state);

}  // namespace kavra::app
