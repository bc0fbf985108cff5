#pragma once
// Made-up fantasy names for the creation form: a given name of a head and an ending chosen by
// sex, most often followed by a surname, an epithet or a home town. Deterministic for a state,
// which each call advances, so repeated suggestions walk one sequence.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kavra::app {

// The game world's towns, in the order the suggester picks them by index.
inline constexpr std::string_view k_town_names[] = {
    "Ashvale",     "Brackenford", "Corvath",   "Dunhollow", "Eldermere", "Fallowmist",
    "Gildenreach", "Hollowmere",  "Ironcliff", "Kestrelby", "Lowmarsh",  "Mirrowdeep",
    "Northwold",   "Quillstone",  "Saltmere",  "Thornwick", "Umberglen", "Yarrowby"};

// Where every new character starts.
inline constexpr std::string_view k_starting_town = k_town_names[0];

// The word tables a suggestion is drawn from; entries are picked by index, so order matters.
struct NameTables {
  std::span<const std::string_view> heads;
  std::span<const std::string_view> female_endings;
  std::span<const std::string_view> male_endings;
  std::span<const std::string_view> surname_fronts;
  std::span<const std::string_view> surname_backs;
  std::span<const std::string_view> epithets;
  std::span<const std::string_view> towns;
  std::span<const std::string_view> blocked;  // lower case
};

// The game's own tables.
const NameTables& game_name_tables();

// The next draw of the generator: adds 0x6D2B79F5 to the state and returns its mix.
std::uint32_t next_name_draw(std::uint32_t& state);

// A name for `sex` (1 Male, 0 Female) from the state, which advances by 3, 4 or 5 draws per
// attempt; up to 64 attempts, then "Kaelan" (Male) or "Kaela" (Female).
std::string suggest_name(std::uint8_t sex, std::uint32_t& state);
std::string suggest_name(std::uint8_t sex, std::uint32_t& state, const NameTables& tables);

}  // namespace kavra::app
