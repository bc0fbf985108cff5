#pragma once
// The progress behind the bestiary titles and the second line of a title's row. Titles 1 to 3 count
// complete entries up to 10, 25 and 50; title 4 all entries; titles 5 to 8 the entries of one
// difficulty class. Plain functions; UI thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "net/cyclopedia.hpp"

namespace kavra::app {

struct TitleProgress {
  std::uint64_t count = 0;
  std::uint64_t goal = 0;
  friend bool operator==(const TitleProgress&, const TitleProgress&) = default;
};

// Nothing for a title that is not earned through the bestiary.
std::optional<TitleProgress> title_progress(std::uint8_t title_id, std::span<const net::BestiaryEntry> bestiary);

// The description, followed by "  ({count} / {goal})" for a bestiary title.
std::string title_second_line(const net::TitleEntry& title, std::span<const net::BestiaryEntry> bestiary);

}  // namespace kavra::app
