/*
 * Tests for a run of bytes inside a text and turns typed text into the key for it.
 */
#include "app/cyclopedia/cyclopedia_search.hpp"

#include "core/text.hpp"

namespace kavra::app {

bool contains_text(std::string_view needle, std::string_view haystack) {
  return haystack.find(needle) != std::string_view::npos;
}

std::string search_key(std::string_view typed) { return core::to_lower(core::trim(typed)); }

}  // namespace kavra::app
