/*
 * Picks the bestiary entries to show and keeps the page number valid. A caller first runs
 * listed_bestiary, then passes the number of listed entries and the page size from bestiary_grid
 * to repage_bestiary, whose page count in turn bounds wheel_bestiary. The page number and its page
 * size persist in CyclopediaState between calls, which is how a change of size is noticed.
 */
#include "app/cyclopedia/bestiary_listing.hpp"

#include <algorithm>
#include <cmath>

#include "app/cyclopedia/cyclopedia_search.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr float k_card_pitch_x = 128.0f;
constexpr float k_card_pitch_y = 116.0f;
constexpr float k_card_gap = 8.0f;

std::uint64_t fitting(float length, float pitch) {
  // The last card needs no gap after it, so one gap is added to the length: a width of 376 gives
  // 384 / 128 = 3 columns, where 376 / 128 would give 2.
  const float count = std::floor((length + k_card_gap) / pitch);
  return count >= 1.0f ? static_cast<std::uint64_t>(count) : 1;
}

}  // namespace

std::uint8_t difficulty_class(std::uint32_t kills_to_complete) {
  if (kills_to_complete <= 250) return 0;
  if (kills_to_complete <= 500) return 1;
  if (kills_to_complete <= 1000) return 2;
  return 3;
}

bool bestiary_complete(const net::BestiaryEntry& entry) { return entry.kills >= entry.kills_to_complete; }

float kill_fraction(std::uint32_t kills, std::uint32_t kills_to_complete) {
  if (kills_to_complete == 0) return 1.0f;
  return std::min(static_cast<float>(static_cast<double>(kills) / kills_to_complete), 1.0f);
}

bool matches_show(const net::BestiaryEntry& entry, BestiaryShow show) {
  switch (show) {
    case BestiaryShow::All:
      return true;
    case BestiaryShow::InProgress:
      return entry.kills != 0 && entry.kills < entry.kills_to_complete;
    case BestiaryShow::Complete:
      return bestiary_complete(entry);
    case BestiaryShow::NotSeenYet:
      return entry.kills == 0;
  }
  return true;
}

bool matches_band(const net::BestiaryEntry& entry, std::uint8_t band) {
  return band == k_any_difficulty || difficulty_class(entry.kills_to_complete) == band;
}

void listed_bestiary(const CyclopediaState& state, std::vector<std::size_t>& listed) {
  listed.clear();
  const std::string search = search_key(state.bestiary_search);
  for (std::size_t i = 0; i < state.bestiary.size(); ++i) {
    const net::BestiaryEntry& entry = state.bestiary[i];
    if (!matches_show(entry, state.bestiary_show) || !matches_band(entry, state.bestiary_band)) continue;
    if (!search.empty() && !contains_text(search, core::to_lower(entry.name))) continue;
    listed.push_back(i);
  }
}

BestiaryGrid bestiary_grid(float width, float height) {
  return BestiaryGrid{fitting(width, k_card_pitch_x), fitting(height, k_card_pitch_y)};
}

std::uint64_t repage_bestiary(CyclopediaState& state, std::uint64_t page_size, std::size_t listed) {
  if (state.bestiary_page_size != 0 && state.bestiary_page_size != page_size) {
    // Pages count from 0: page 3 of 6 cards starts at entry 18, and with 4 cards a page 18 / 4 =
    // 4, the page holding entries 16 to 19.
    state.bestiary_page = state.bestiary_page * state.bestiary_page_size / page_size;
  }
  state.bestiary_page_size = page_size;
  // Rounds up, so 13 entries at 6 a page make 3 pages. An empty list still counts as one page, or
  // pages - 1 below would wrap around. page_size must not be 0.
  const std::uint64_t pages = std::max<std::uint64_t>((listed + page_size - 1) / page_size, 1);
  state.bestiary_page = std::min(state.bestiary_page, pages - 1);
  return pages;
}

void wheel_bestiary(CyclopediaState& state, float wheel_sum, std::uint64_t page_count) {
  if (wheel_sum < -0.1f && state.bestiary_page + 1 < page_count) ++state.bestiary_page;
  if (wheel_sum > 0.1f && state.bestiary_page > 0) --state.bestiary_page;
}

void ask_selected_page(CyclopediaState& state, std::vector<CyclopediaRequest>& out) {
  if (state.tab != CyclopediaTab::Bestiary || !state.selected_creature) return;
  const std::string& name = *state.selected_creature;
  const auto entry = std::ranges::find_if(
      state.bestiary, [&name](const net::BestiaryEntry& e) { return e.name == name && e.kills != 0; });
  if (entry == state.bestiary.end() || state.details.contains(name) || state.pending_detail == name) return;
  // Setting the pending name together with the request keeps the next call, with the same
  // selection, from asking again.
  state.pending_detail = name;
  out.push_back(cyclopedia_ask::bestiary_page(name));
}

}  // namespace kavra::app
