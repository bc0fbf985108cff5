#pragma once
// What the Bestiary tab lists and how it pages: the difficulty classes, the SHOW and DIFFICULTY
// filters with the search, the grid's columns and rows for its rectangle, the page kept on the
// first shown card when the page size changes, the wheel's page turns and the one request for the
// selected creature's page. Plain functions of the state; UI thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app {

// 0 up to 250 kills to complete, 1 up to 500, 2 up to 1000, else 3.
std::uint8_t difficulty_class(std::uint32_t kills_to_complete);

// Kills reached what completes the entry (also when that is 0).
bool bestiary_complete(const net::BestiaryEntry& entry);

// The fill of a progress bar: 1 when nothing is needed, else kills over the need, at most 1.
float kill_fraction(std::uint32_t kills, std::uint32_t kills_to_complete);

bool matches_show(const net::BestiaryEntry& entry, BestiaryShow show);
// `band` is a difficulty class, or k_any_difficulty.
bool matches_band(const net::BestiaryEntry& entry, std::uint8_t band);

// Indices into `bestiary`, in its order, of the entries the filters and the search pass; into
// `listed`, which is emptied first and keeps its storage.
void listed_bestiary(const CyclopediaState& state, std::vector<std::size_t>& listed);

struct BestiaryGrid {
  std::uint64_t columns = 1;
  std::uint64_t rows = 1;
  std::uint64_t page_size() const { return columns * rows; }
};

// Cards of 120 × 108 with 8 points between them; at least one column and one row.
BestiaryGrid bestiary_grid(float width, float height);

// Takes this frame's page size: a changed size keeps the first shown card on the page; then the
// page is kept within the page count, which is returned (at least 1).
std::uint64_t repage_bestiary(CyclopediaState& state, std::uint64_t page_size, std::size_t listed);

// The wheel's deltas of a frame, summed: below −0.1 the next page, above 0.1 the previous one.
void wheel_bestiary(CyclopediaState& state, float wheel_sum, std::uint64_t page_count);

// On the Bestiary tab, a selected creature with kills whose page is neither cached nor pending is
// asked for once: it becomes pending and its request is appended.
void ask_selected_page(CyclopediaState& state, std::vector<CyclopediaRequest>& out);

}  // namespace kavra::app
