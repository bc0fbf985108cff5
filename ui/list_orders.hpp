#pragma once
// Orders of the windows' lists, worked out while a window is drawn: the
// guild's member table (kept by the window until its members or its order
// change) and the cyclopedia's house table (sorted by a clicked column,
// optionally reversed), the quest list, and a few derived lists the same
// windows make on the way.
//
// Index of sections:
//   [SECTION] Text comparison
//   [SECTION] Sortable table headers
//   [SECTION] Guild member table
//   [SECTION] House table
//   [SECTION] Quest list
//   [SECTION] Release notes in the chosen language
//   [SECTION] Forge slot tracking
//   [SECTION] Joined name lists
//
// Every sort here is stable: entries that compare equal keep their stored
// order. UI thread only.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/records.hpp"
#include "ui/records_release_notes.hpp"
#include "ui/short_text.hpp"

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] Text comparison
// ---------------------------------------------------------------------------

// Both texts lower-cased with the full Unicode lower-case mapping, then
// compared byte by byte; a text that is a prefix of the other comes first.
std::weak_ordering compare_case_insensitive(std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// [SECTION] Sortable table headers
// ---------------------------------------------------------------------------

// One header cell: its title and the sort column it stands for.
struct HeaderColumn {
  std::string_view title;
  std::uint8_t column;
};

// The guild member table's header, left to right.
inline constexpr HeaderColumn kGuildHeader[] = {
    {"NAME", 1}, {"RANK", 0}, {"LEVEL", 2}, {"VOCATION", 3}, {"STATUS", 4},
};
// The cyclopedia house table's header, left to right.
inline constexpr HeaderColumn kHouseHeader[] = {
    {"HOUSE", 0}, {"SQM", 1}, {"STATUS", 2}, {"BID", 3}, {"ENDS", 4},
};

// Hover text of every sortable header cell.
inline constexpr std::string_view kSortHeaderHint = "Sort by this column (click again to reverse)";

// The header text of one cell: its title, which gets a blank and "v"
// (ascending) or "^" (descending) appended where it is the current sort column.
ShortText<32> sort_header_label(const HeaderColumn& column, const TableSort& sort);

// A click on the header cell of `column`: the same column flips the direction,
// another column becomes the sort column, ascending.
void click_sort_header(TableSort& sort, std::uint8_t column);

// ---------------------------------------------------------------------------
// [SECTION] Guild member table
// ---------------------------------------------------------------------------

// The keys of the member table. Column 0 (and any value above 4): rank, higher
// first; 1: name only; 2: level, higher first; 3: vocation, case-insensitive;
// 4: online first. Every column but 1 falls back to the name, case-insensitive.
std::weak_ordering compare_guild_members(std::uint8_t column, const GuildMember& a, const GuildMember& b);

// compare_guild_members under the table's sort state; descending reverses the
// whole ordering, the name tie-break included.
std::weak_ordering guild_member_order(const TableSort& sort, const GuildMember& a, const GuildMember& b);

// The member table's rows in its order: the indices of `members`, stably
// sorted, into `rows`, which is emptied first and keeps its storage.
void sort_guild_members(std::span<const GuildMember> members, const TableSort& sort, std::vector<std::size_t>& rows);

// ---------------------------------------------------------------------------
// [SECTION] House table
// ---------------------------------------------------------------------------

// The house's seconds left now: its seconds left as received minus the whole
// seconds elapsed since the house list arrived, not below 0.
std::uint64_t house_seconds_left(const HouseEntry& house, std::uint64_t elapsed_seconds);

// The keys of the house table, given each house's seconds left now. Column 0
// (and any value above 4): name; 1: size; 2: status, then owner; 3: the amount
// (status 1 its leading bid, status 0 its minimum bid, owned the largest
// value); 4: seconds left for a running auction, the largest value otherwise.
// Columns 1 to 4 fall back to the name. Names and owners compare
// case-insensitively; every key ascends.
std::weak_ordering compare_house_rows(std::uint8_t column, const HouseEntry& a, const HouseEntry& b,
                                      std::uint64_t a_seconds_left, std::uint64_t b_seconds_left);

// compare_house_rows under the table's sort state, with the seconds left now
// worked out from the seconds elapsed since the list arrived.
std::weak_ordering house_row_order(const TableSort& sort, std::uint64_t elapsed_seconds, const HouseEntry& a,
                                   const HouseEntry& b);

// The indices, in list order, of the houses that pass the SHOW filter (a
// HouseShowFilter byte; an unknown value passes every house) and the search:
// the search text is trimmed and lower-cased; an empty one passes, otherwise it
// must occur in the lower-cased name or, failing that, the lower-cased owner.
// `out` is cleared first so that a window can keep it from frame to frame.
void filter_house_indices(std::span<const HouseEntry> houses, std::uint8_t show_filter, std::string_view search,
                          std::vector<std::size_t>& out);
// `needle` is already trimmed and lower-cased. True when it is empty or occurs in the lower-cased
// name of the house or, failing that, in its lower-cased owner: the search filter_house_indices
// applies.
bool house_matches_search(std::string_view needle, const HouseEntry& house);
std::vector<std::size_t> filter_house_indices(std::span<const HouseEntry> houses, std::uint8_t show_filter,
                                              std::string_view search);

// Sorts indices into `houses` (given in list order) stably by house_row_order;
// the elapsed seconds are read once by the caller for the whole sort.
void sort_house_indices(std::vector<std::size_t>& indices, std::span<const HouseEntry> houses, const TableSort& sort,
                        std::uint64_t elapsed_seconds);

// One row of the house table: a copy of the house and its seconds left now.
struct HouseRow {
  HouseEntry house;
  std::uint64_t seconds_left = 0;

  friend bool operator==(const HouseRow&, const HouseRow&) = default;
};

// The display rows for the sorted indices, in their order.
std::vector<HouseRow> house_table_rows(std::span<const HouseEntry> houses, std::span<const std::size_t> sorted,
                                       std::uint64_t elapsed_seconds);

// ---------------------------------------------------------------------------
// [SECTION] Quest list
// ---------------------------------------------------------------------------

// Open quests before completed ones; among those, the lower quest id first.
std::weak_ordering quest_row_order(const QuestEntry& a, const QuestEntry& b);

// The indices 0 .. n-1 of `quests`, sorted stably by quest_row_order.
// `out` is cleared first so that a window can keep it from frame to frame.
void quest_order_indices(std::span<const QuestEntry> quests, std::vector<std::size_t>& out);
std::vector<std::size_t> quest_order_indices(std::span<const QuestEntry> quests);

// ---------------------------------------------------------------------------
// [SECTION] Release notes in the chosen language
// ---------------------------------------------------------------------------

// Reads the built-in release notes of a language into entries.
using ReleaseNotesSource = std::function<std::vector<ReleaseNotesEntry>(ReleaseNotesLanguage)>;

// For English, copies of the English entries. Otherwise each English entry is
// replaced by the first entry of the chosen language's built-in notes whose
// version equals it byte for byte and which has at least one line; an entry
// without such a match stays. Count and order are the English list's.
std::vector<ReleaseNotesEntry> translated_release_notes(std::span<const ReleaseNotesEntry> english,
                                                        ReleaseNotesLanguage language,
                                                        const ReleaseNotesSource& built_in_notes);

// ---------------------------------------------------------------------------
// [SECTION] Forge slot tracking
// ---------------------------------------------------------------------------

// How many entries just before a position equal the entry at the position.
struct EqualRun {
  std::size_t count = 0;
  bool stopped_at_difference = false;  // false when the walk reached the start

  friend bool operator==(const EqualRun&, const EqualRun&) = default;
};

// Walks from the entry just before `position` towards the start of `items`,
// counting entries equal to items[position] and stopping at the first that
// differs. A position past the end has nothing to compare: {0, false}.
template <class Item>
EqualRun count_equal_before(std::span<const Item> items, std::size_t position) {
  EqualRun run;
  if (position >= items.size()) return run;
  const Item& wanted = items[position];
  for (std::size_t i = position; i > 0; --i) {
    if (!(items[i - 1] == wanted)) {
      run.stopped_at_difference = true;
      break;
    }
    ++run.count;
  }
  return run;
}

// ---------------------------------------------------------------------------
// [SECTION] Joined name lists
// ---------------------------------------------------------------------------

// The pieces of `text` between the separators, in order, each trimmed of
// Unicode white space at both ends; empty pieces are skipped. An empty
// separator splits nothing. The pieces view into `text`.
std::vector<std::string_view> split_trimmed(std::string_view text, std::string_view separator);

}  // namespace kavra::ui
