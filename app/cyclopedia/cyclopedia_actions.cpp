/*
 * Turns clicks on the window's own controls into changes of CyclopediaState and into requests
 * appended to the caller's `out`; nothing is sent from here. The label and summary functions work
 * the other way: they take the state as const and build their strings from its lists at each call,
 * so they need no update step when a list is replaced.
 */
#include "app/cyclopedia/cyclopedia_actions.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

namespace {

// 0 stands in until a house list is held, the same town the Houses tab first asks for.
std::uint32_t shown_town(const CyclopediaState& state) { return state.houses ? state.houses->town : 0; }

std::string fraction_text(std::size_t done, std::size_t all) { return fmt::format("{}/{}", done, all); }

}  // namespace

void choose_cyclopedia_tab(CyclopediaState& state, CyclopediaTab tab, std::vector<CyclopediaRequest>& out) {
  state.tab = tab;
  switch (tab) {
    case CyclopediaTab::Quests:
      out.push_back(cyclopedia_ask::quest_log());
      break;
    case CyclopediaTab::Houses:
      // A list already held is kept, with its town; refresh_cyclopedia is the way to renew it.
      // Quests and Titles ask again at each click.
      if (!state.houses) out.push_back(cyclopedia_ask::houses(0));
      break;
    case CyclopediaTab::Titles:
      out.push_back(cyclopedia_ask::titles());
      break;
    case CyclopediaTab::Bestiary:
    case CyclopediaTab::Tasks:
      break;
  }
}

void refresh_cyclopedia(CyclopediaState& state, std::vector<CyclopediaRequest>& out) {
  switch (state.tab) {
    case CyclopediaTab::Quests:
      out.push_back(cyclopedia_ask::quest_log());
      break;
    case CyclopediaTab::Houses:
      out.push_back(cyclopedia_ask::houses(shown_town(state)));
      break;
    case CyclopediaTab::Titles:
      out.push_back(cyclopedia_ask::titles());
      break;
    case CyclopediaTab::Bestiary:
    case CyclopediaTab::Tasks:
      // Both lists are asked for, whichever of the two tabs is shown. The cached pages and the
      // pending one are dropped together, so no page from before the refresh is kept.
      ask_bestiary_and_tasks(out);
      state.details.clear();
      state.pending_detail.reset();
      break;
  }
}

void choose_house_town(const CyclopediaState& state, std::uint32_t town_id, std::vector<CyclopediaRequest>& out) {
  // The state is left alone, so a second click asks again for as long as the old list is held.
  // Before the first list, choosing town 0 asks for nothing.
  if (town_id != shown_town(state)) out.push_back(cyclopedia_ask::houses(town_id));
}

void click_house_header(CyclopediaState& state, std::uint8_t column) {
  // The sort is copied out and back so that the header rule stays in ui::click_sort_header. Both
  // fields are written back, since a click can change either.
  ui::TableSort sort{state.house_sort_column, state.house_sort_descending};
  ui::click_sort_header(sort, column);
  state.house_sort_column = sort.sort_column;
  state.house_sort_descending = sort.sort_descending;
}

std::array<std::string, 5> house_header_labels(const CyclopediaState& state) {
  std::array<std::string, 5> labels;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const ui::HeaderColumn& column = ui::kHouseHeader[i];
    labels[i] = std::string(column.title);
    // The arrow follows the entry's own column number, not its position i, so the header's order
    // may differ from the numbering.
    if (column.column == state.house_sort_column) labels[i] += state.house_sort_descending ? " v" : " ^";
  }
  return labels;
}

std::array<CyclopediaTabText, k_cyclopedia_tab_count> cyclopedia_tab_texts(const CyclopediaState& state) {
  // The order matters: the counts below are set by position, 1 for Tasks, 2 for Quests and 3 for
  // Houses. Those three labels end in a space because a count may follow.
  std::array<CyclopediaTabText, k_cyclopedia_tab_count> tabs{{
      {"Bestiary", ""},
      {"Tasks ", ""},
      {"Quests ", ""},
      {"Houses ", ""},
      {"Titles", ""},
  }};
  if (std::ranges::any_of(state.tasks, [](const net::KillTask& t) { return t.state == net::KillTaskState::Active; })) {
    tabs[1].count = "(1 active)";
  }
  // Counts the quests whose `completed` is false; with none open the count text stays empty.
  const auto open_quests = std::ranges::count(state.quests, false, &net::QuestEntry::completed);
  if (open_quests != 0) tabs[2].count = fmt::format("({} in progress)", open_quests);
  if (state.houses) {
    // Summed in 64 bits: the towns' 16-bit counts cannot overflow it.
    const std::uint64_t auctions =
        std::accumulate(state.houses->towns.begin(), state.houses->towns.end(), std::uint64_t{0},
                        [](std::uint64_t sum, const net::HouseTown& town) { return sum + town.extra; });
    if (auctions != 0) tabs[3].count = fmt::format("({} auctions)", auctions);
  }
  return tabs;
}

CyclopediaSummary cyclopedia_summary(const CyclopediaState& state) {
  switch (state.tab) {
    case CyclopediaTab::Bestiary:
    case CyclopediaTab::Tasks: {
      const auto complete = std::ranges::count_if(state.bestiary, bestiary_complete);
      const auto done = std::ranges::count(state.tasks, net::KillTaskState::Done, &net::KillTask::state);
      // The trailing number has to match the pairs filled in, because shown() exposes just that
      // many of the two slots.
      return {{{{"Bestiary:", fraction_text(complete, state.bestiary.size())},
                {"Tasks done:", fraction_text(done, state.tasks.size())}}},
              2};
    }
    case CyclopediaTab::Quests: {
      const auto done = std::ranges::count(state.quests, true, &net::QuestEntry::completed);
      return {{{{"Quests done:", fraction_text(done, state.quests.size())}}}, 1};
    }
    case CyclopediaTab::Houses:
      return {{{{"Bank:", state.houses ? hud::format_thousands(state.houses->bank_balance) : "-"}}}, 1};
    case CyclopediaTab::Titles: {
      // "none" stays in three cases: no title list yet, a current id of 0, and an id the list
      // doesn't hold.
      std::string shown = "none";
      if (state.titles && state.titles->current != 0) {
        const auto title = std::ranges::find(state.titles->titles, state.titles->current, &net::TitleEntry::id);
        if (title != state.titles->titles.end()) shown = title->name;
      }
      return {{{{"Title:", shown}}}, 1};
    }
  }
  // Reached for a tab value without a case above; the count of 0 then shows no pairs.
  return {};
}

}  // namespace kavra::app
