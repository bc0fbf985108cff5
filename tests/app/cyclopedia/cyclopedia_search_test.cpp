// The cyclopedia's search: the byte-exact substring test and the houses' name-or-owner search.
#include "app/cyclopedia/cyclopedia_search.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "ui/list_orders.hpp"

namespace kavra::app {
namespace {

// Pins down how search text is matched: contains_text compares bytes as they stand, so case counts
// and an empty needle is found everywhere, while the house search ignores case because the typed
// text goes through search_key before it is compared with name and owner.
TEST(ContainsText, IsAByteExactSubstringTest) {
  struct Case {
    std::string_view needle, haystack;
    bool found;
  };
  for (const Case& c : std::vector<Case>{
           {"", "", true},
           {"", "rat", true},
           {"Rat", "rat", false},
           {"at", "rat", true},
           {"rats", "rat", false},
           {"ö", "schön", true},
       }) {
    EXPECT_EQ(contains_text(c.needle, c.haystack), c.found) << c.needle << " in " << c.haystack;
  }
}

TEST(HouseSearch, FindsByNameOrOwnerAfterTheWindowLowerCasedTheSearch) {
  net::HouseEntry house;
  house.name = "Harbour Flat";
  house.owner = "aldo";
  struct Case {
    std::string_view typed;
    bool found;
  };
  // "  ALDO " is trimmed and lower-cased to "aldo". Blanks alone become an empty search, which
  // finds the house.
  for (const Case& c : std::vector<Case>{
           {"  ALDO ", true},
           {"harbour", true},
           {"FLAT", true},
           {"   ", true},
           {"castle", false},
       }) {
    EXPECT_EQ(ui::house_matches_search(search_key(c.typed), house), c.found) << c.typed;
  }
}

}  // namespace
}  // namespace kavra::app
