#pragma once
// Short texts of the time left until a moment the server gives (an offer's end, a VIP time), as
// whole seconds since 1970-01-01 UTC: "2d 5h", "3h 20m", "45m", "ended".

#include <chrono>
#include <cstdint>
#include <string>

namespace kavra::ui {

// Days and hours from one day on ("1d 1h"), else hours and minutes ("0h 0m" under a minute);
// "ended" when the moment is not later than now. A clock that reads before 1970 counts as 1970.
std::string format_time_left(std::uint32_t moment, std::chrono::system_clock::time_point now);
std::string format_time_left(std::uint32_t moment);

// One number and one letter: days ("1d"), else hours from an hour on ("1h"), else minutes, at
// least one ("1m" for 1 to 119 seconds); "ended" as above.
std::string format_time_left_short(std::uint32_t moment, std::chrono::system_clock::time_point now);
std::string format_time_left_short(std::uint32_t moment);

}  // namespace kavra::ui
