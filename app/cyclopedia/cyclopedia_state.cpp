/*
 * Applies server lists and kill counts to the cyclopedia's state, opens and closes the window, and
 * derives the tracker rows and the house preview from that state. List setters replace a whole
 * list, and some also settle the selection that points into it; a kill edits single entries in
 * place. Opening only returns requests, so the old lists stay in place until the setters receive
 * new ones. Rows and the preview target are computed anew on each call and are not stored.
 */
#include "app/cyclopedia/cyclopedia_state.hpp"

#include <algorithm>

#include "core/model_queries.hpp"

namespace kavra::app {

namespace {

const net::BestiaryEntry* first_entry_named(const std::vector<net::BestiaryEntry>& bestiary, std::string_view name) {
  const auto found = std::ranges::find(bestiary, name, &net::BestiaryEntry::name);
  return found == bestiary.end() ? nullptr : &*found;
}

// Null before the first house list as well as for an id it lacks. The pointer goes into
// `state.houses` and must not outlive that list.
const net::HouseEntry* listed_house(const CyclopediaState& state, std::uint32_t id) {
  if (!state.houses) return nullptr;
  const auto found = std::ranges::find(state.houses->houses, id, &net::HouseEntry::id);
  return found == state.houses->houses.end() ? nullptr : &*found;
}

}  // namespace

// Multiplies instead of dividing, so no fraction is rounded away: with 25 kills to complete, 2
// kills give 20 < 25 and band 1, 3 give 30 and band 2, 13 give 26 and band 3. Zero kills are
// tested first, so an entry that needs 0 kills is still in band 0.
std::uint8_t progress_band(std::uint32_t kills, std::uint32_t kills_to_complete) {
  // In 32 bits `10 * k` would wrap from 429,496,730 kills on and could land in too low a band.
  const std::uint64_t k = kills;
  const std::uint64_t t = kills_to_complete;
  if (k == 0) return 0;
  if (k >= t) return 4;
  if (2 * k >= t) return 3;
  if (10 * k >= t) return 2;
  return 1;
}

void set_bestiary_list(CyclopediaState& state, std::vector<net::BestiaryEntry> entries) {
  state.bestiary = std::move(entries);
  // Also keeps front() below from being called on an empty list.
  if (!state.autoselect || state.selected_creature || state.bestiary.empty()) return;
  const auto seen = std::ranges::find_if(state.bestiary, [](const net::BestiaryEntry& e) { return e.kills != 0; });
  state.selected_creature = seen != state.bestiary.end() ? seen->name : state.bestiary.front().name;
}

void set_bestiary_kills(CyclopediaState& state, std::string_view name, std::uint32_t bestiary_kills,
                        std::uint32_t task_kills) {
  const auto entry = std::ranges::find(state.bestiary, name, &net::BestiaryEntry::name);
  if (entry != state.bestiary.end()) {
    const std::uint8_t band_before = progress_band(entry->kills, entry->kills_to_complete);
    entry->kills = bestiary_kills;
    const std::uint8_t band = progress_band(entry->kills, entry->kills_to_complete);
    // The cached page's stage is compared with the new band, not with the old one: going from 12
    // to 13 kills of 25 drops a page of stage 2, while one of stage 3 would stay.
    const auto page = state.details.find(entry->name);
    if (page != state.details.end() && page->second.stage != band) state.details.erase(page);
    // A page still on its way was asked for at the old band and would stay in the cache out of
    // date: the window asks for it again.
    if (band != band_before && state.pending_detail == entry->name) state.pending_detail.reset();
  }
  // The task's count is updated even when the bestiary holds no entry of that name.
  const auto task = std::ranges::find_if(state.tasks, [name](const net::KillTask& t) {
    return t.state == net::KillTaskState::Active && core::find_name_ignore_case(t.creatures, name);
  });
  if (task != state.tasks.end()) task->current_kills = task_kills;
}

void set_bestiary_detail(CyclopediaState& state, net::BestiaryDetail detail) {
  if (state.pending_detail == detail.name) state.pending_detail.reset();
  // The key is copied first, so that it does not depend on `detail`, which is moved into the cache
  // in the same call.
  std::string name = detail.name;
  state.details.insert_or_assign(std::move(name), std::move(detail));
}

void set_task_list(CyclopediaState& state, std::vector<net::KillTask> tasks) {
  state.tasks = std::move(tasks);
  state.tasks_loaded = true;
}

void set_quest_list(CyclopediaState& state, std::vector<net::QuestEntry> quests) {
  // Must run before `quests` is moved into the state below.
  if (state.selected_quest && std::ranges::find(quests, *state.selected_quest, &net::QuestEntry::id) == quests.end()) {
    state.selected_quest.reset();
  }
  state.quests = std::move(quests);
  state.quests_loaded = true;
}

void set_title_list(CyclopediaState& state, net::TitleList titles) { state.titles = std::move(titles); }

void set_house_list(CyclopediaState& state, net::HouseList list, CyclopediaClock::time_point now) {
  bool kept = false;
  if (state.selected_house) {
    kept = std::ranges::find(list.houses, *state.selected_house, &net::HouseEntry::id) != list.houses.end();
    if (!kept) state.selected_house.reset();
  }
  state.bid_house.reset();
  // No house is selected at this point when `kept` is false, so a list without a running auction
  // leaves the selection empty.
  if (!kept && state.autoselect) {
    const auto auction = std::ranges::find(list.houses, net::HouseStatus::Auction, &net::HouseEntry::status);
    if (auction != list.houses.end()) state.selected_house = auction->id;
  }
  state.houses = std::move(list);
  state.houses_received_at = now;
}

std::vector<CyclopediaRequest> toggle_cyclopedia(CyclopediaState& state) {
  if (state.open) {
    state.open = false;
    return {};
  }
  state.open = true;
  std::vector<CyclopediaRequest> out;
  ask_bestiary_and_tasks(out);
  out.push_back(cyclopedia_ask::quest_log());
  state.details.clear();
  // Forgotten together with the cache, so that no page counts as on its way from before this
  // opening.
  state.pending_detail.reset();
  if (state.tab == CyclopediaTab::Titles) out.push_back(cyclopedia_ask::titles());
  if (state.tab == CyclopediaTab::Houses) out.push_back(cyclopedia_ask::houses(state.houses ? state.houses->town : 0));
  return out;
}

void set_cyclopedia_autoselect(CyclopediaState& state, std::string_view text) {
  state.autoselect = text.find("select") != std::string_view::npos;
}

std::optional<HousePreviewTarget> house_preview_target(const CyclopediaState& state) {
  if (!state.open || state.tab != CyclopediaTab::Houses || !state.selected_house) return std::nullopt;
  const net::HouseEntry* house = listed_house(state, *state.selected_house);
  // Reversed bounds on either axis would make a picture of negative size.
  if (house == nullptr || house->x1 > house->x2 || house->y1 > house->y2) return std::nullopt;
  std::uint8_t floor = house->start_floor;
  // The stored id ties the choice to one house. With floors 5 to 7 and an entry floor of 9 the
  // preview shows 5; a choice of 6 stored for this house shows 6, and one stored for another house
  // is ignored.
  if (state.preview_floor && state.preview_floor->first == house->id) {
    floor = state.preview_floor->second;
  } else if (floor < house->lowest_floor || floor > house->highest_floor) {
    floor = house->lowest_floor;
  }
  return HousePreviewTarget{house->x1, house->y1, house->x2, house->y2, house->id, floor};
}

std::vector<KillTrackerRow> active_task_tracker_rows(const CyclopediaState& state) {
  std::vector<KillTrackerRow> rows;
  if (state.track_active_task) {
    const auto task = std::ranges::find(state.tasks, net::KillTaskState::Active, &net::KillTask::state);
    if (task != state.tasks.end()) {
      rows.push_back({task->name, task->look, task->current_kills, task->required_kills, true});
    }
  }
  // A name the bestiary lacks stays tracked, so its row appears once a list holds it.
  for (const std::string& name : state.tracked_creatures) {
    if (const net::BestiaryEntry* entry = first_entry_named(state.bestiary, name)) {
      rows.push_back({entry->name, entry->look, entry->kills, entry->kills_to_complete, false});
    }
  }
  return rows;
}

std::vector<net::QuestEntry> tracked_quest_rows(const CyclopediaState& state) {
  std::vector<net::QuestEntry> rows;
  for (const std::string& name : state.tracked_quests) {
    const auto quest = std::ranges::find(state.quests, name, &net::QuestEntry::name);
    if (quest != state.quests.end()) rows.push_back(*quest);
  }
  return rows;
}

}  // namespace kavra::app
