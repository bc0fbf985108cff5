#pragma once
// Release versions: dot-separated decimal numbers, compared against the client's own.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kavra::update {

// Trims the text and splits it at every "."; each part is a decimal number (an empty
// part fails, so do letters and signs other than a leading "+").
std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text);

// True when `candidate` is newer than `current`; the shorter list counts as padded with
// zeros ("0.9.5.0" equals "0.9.5"). Either text failing to parse gives false.
bool is_newer_than(std::string_view candidate, std::string_view current);

// Against the client's own version.
bool is_newer_version(std::string_view candidate);

}  // namespace kavra::update
