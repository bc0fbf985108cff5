#pragma once
// What the cyclopedia window's own controls do to the state, apart from drawing: choosing a tab,
// Refresh, choosing a town, the houses header's sorting, and the texts of the tab strip, the title
// bar's summary and the houses header. Plain functions; UI thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

inline constexpr std::size_t k_cyclopedia_tab_count = 5;

// A click on a tab, also the current one: the tab is shown; Quests asks for the quest log, Houses
// for town 0's houses while none are listed, Titles for the titles.
void choose_cyclopedia_tab(CyclopediaState& state, CyclopediaTab tab, std::vector<CyclopediaRequest>& out);

// Refresh on the current tab. On Bestiary and Tasks it also empties the page cache.
void refresh_cyclopedia(CyclopediaState& state, std::vector<CyclopediaRequest>& out);

// A click on a town of the houses list: another town than the shown one is asked for.
void choose_house_town(const CyclopediaState& state, std::uint32_t town_id, std::vector<CyclopediaRequest>& out);

// A click on a houses header column: the sorting column reverses, another one sorts ascending.
void click_house_header(CyclopediaState& state, std::uint8_t column);

// The houses header's titles; the sorting column's gets " ^" ascending and " v" descending.
std::array<std::string, 5> house_header_labels(const CyclopediaState& state);

// The tab strip's labels and count texts (an empty count shows none).
struct CyclopediaTabText {
  std::string label;
  std::string count;
  friend bool operator==(const CyclopediaTabText&, const CyclopediaTabText&) = default;
};
std::array<CyclopediaTabText, k_cyclopedia_tab_count> cyclopedia_tab_texts(const CyclopediaState& state);

// The title bar's summary for the current tab, as read left to right: one or two pairs, kept
// without a list of their own so that a frame that shows them allocates nothing for them.
struct SummaryPair {
  std::string label;
  std::string value;
  friend bool operator==(const SummaryPair&, const SummaryPair&) = default;
};
struct CyclopediaSummary {
  std::array<SummaryPair, 2> pairs;
  std::size_t count = 0;
  std::span<const SummaryPair> shown() const { return std::span(pairs).first(count); }
};
CyclopediaSummary cyclopedia_summary(const CyclopediaState& state);

}  // namespace kavra::app
