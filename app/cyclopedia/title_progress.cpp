/*
 * Counts complete bestiary entries against a goal for the titles earned through them, and puts the
 * pair behind the title's description. Both numbers are worked out afresh from the entries passed
 * in on each call, and one counting helper serves the whole bestiary as well as a single
 * difficulty class.
 */
#include "app/cyclopedia/title_progress.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/cyclopedia/bestiary_listing.hpp"

namespace kavra::app {

namespace {

// Without a band every complete entry counts; with one, the entry's difficulty class must match it
// too.
std::uint64_t complete_in(std::span<const net::BestiaryEntry> bestiary, std::optional<std::uint8_t> band) {
  return static_cast<std::uint64_t>(std::ranges::count_if(bestiary, [band](const net::BestiaryEntry& e) {
    return (!band || difficulty_class(e.kills_to_complete) == *band) && bestiary_complete(e);
  }));
}

}  // namespace

std::optional<TitleProgress> title_progress(std::uint8_t title_id, std::span<const net::BestiaryEntry> bestiary) {
  const std::uint64_t all = complete_in(bestiary, std::nullopt);
  switch (title_id) {
    case 1:
      // The count stops at the goal: 12 complete entries give 10 / 10.
      return TitleProgress{std::min<std::uint64_t>(all, 10), 10};
    case 2:
      return TitleProgress{std::min<std::uint64_t>(all, 25), 25};
    case 3:
      return TitleProgress{std::min<std::uint64_t>(all, 50), 50};
    case 4:
      return TitleProgress{all, bestiary.size()};
    case 5:
    case 6:
    case 7:
    case 8: {
      // Ids 5 to 8 map to classes 0 to 3, so title 7 counts class 2. The goal is the class's size
      // in the given entries, 0 when it has none.
      const auto band = static_cast<std::uint8_t>(title_id - 5);
      const auto members = static_cast<std::uint64_t>(std::ranges::count_if(
          bestiary, [band](const net::BestiaryEntry& e) { return difficulty_class(e.kills_to_complete) == band; }));
      return TitleProgress{complete_in(bestiary, band), members};
    }
    default:
      return std::nullopt;
  }
}

std::string title_second_line(const net::TitleEntry& title, std::span<const net::BestiaryEntry> bestiary) {
  const std::optional<TitleProgress> progress = title_progress(title.id, bestiary);
  if (!progress) return title.description;
  return fmt::format("{}  ({} / {})", title.description, progress->count, progress->goal);
}

}  // namespace kavra::app
