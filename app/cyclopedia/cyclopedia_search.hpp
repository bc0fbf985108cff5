#pragma once
// The substring test behind every search box of the cyclopedia, and the houses' search test. Every
// search trims the typed text and lower-cases it and each candidate before testing; an empty search
// matches everything. Stateless; UI thread.

#include <string>
#include <string_view>

#include "net/cyclopedia.hpp"

namespace kavra::app {

// Whether `needle` occurs in `haystack` as a run of equal bytes; an empty needle always does.
// Letter case counts: callers lower-case both texts first.
bool contains_text(std::string_view needle, std::string_view haystack);

// The typed search text as every search uses it: trimmed and lower-cased.
std::string search_key(std::string_view typed);

}  // namespace kavra::app
