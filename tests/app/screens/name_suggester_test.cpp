/*
 * Checks the random character names and the 32-bit state that the caller keeps between them. A
 * suggestion makes up to 64 attempts, each drawing a given name and then perhaps a surname, an
 * epithet or a town; a refused attempt is followed by another from the state it left, and after
 * the last a fixed name is returned. Tables of one word each leave only the kind of name to
 * chance, so the tests can foresee both the text and the state. The closing table pins results for
 * the default words.
 */
#include "app/screens/name_suggester.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavra::app {
namespace {

// What one draw adds to the state, modulo 2^32: three draws from 0 lead to 0x47826DDF, the carry
// being lost.
constexpr std::uint32_t k_step = 0x6D2B79F5u;

// Tables of one entry each, so that every attempt builds the same words.
struct OneWordTables {
  std::array<std::string_view, 1> head, female, male, front, back, epithet, town;
  // Occurs in none of the words used here, so it refuses nothing until a test puts another word in
  // its place.
  std::array<std::string_view, 1> blocked{"zzzz"};
  NameTables tables() const { return NameTables{head, female, male, front, back, epithet, town, blocked}; }
};

// Both sexes get the same ending, so the sex shows only in the fallback name.
OneWordTables one_word(std::string_view head, std::string_view ending, std::string_view front = "Oak",
                       std::string_view back = "blade") {
  return OneWordTables{{head}, {ending}, {ending}, {front}, {back}, {"Bold"}, {"Ashvale"}};
}

// The state after one attempt, from the rule alone: three draws, the third choosing how many more.
std::uint32_t after_attempt(std::uint32_t state) {
  // The parameter is a copy, so these draws advance it without touching the caller's state.
  next_name_draw(state);
  next_name_draw(state);
  const std::uint32_t choice = next_name_draw(state);
  // The bounds are 0.55 and 0.12 of the 32-bit range. From 0.55 up, one more draw picks an epithet
  // or a town; between the two, two more build a surname; below 0.12 the given name stands alone.
  // A choice of 0x50000000, about 0.31, takes two.
  if (choice >= 0x8CCCCCCDu) return state + k_step;
  if (choice >= 0x1EB851ECu) return state + 2 * k_step;
  return state;
}

TEST(SuggestName, TheSameSexAndStateGiveTheSameNameAndState) {
  for (const std::uint32_t seed : {0u, 99u, 0xFFFFFFFFu}) {
    for (const std::uint8_t sex : {std::uint8_t{0}, std::uint8_t{1}}) {
      std::uint32_t a = seed, b = seed;
      EXPECT_EQ(suggest_name(sex, a), suggest_name(sex, b));
      EXPECT_EQ(a, b);
    }
  }
}

TEST(SuggestName, EachKindOfNameAdvancesTheStateByItsDraws) {
  const OneWordTables words = one_word("Bel", "a");
  const NameTables tables = words.tables();
  int alone = 0, surname = 0, other = 0;
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    std::uint32_t state = seed * 7919u;
    const std::uint32_t start = state;
    const std::string name = suggest_name(0, state, tables);
    // "Bela" and "Oakblade" break no rule, so the first attempt is accepted and the state shows
    // the draws of that one attempt.
    if (name == "Bela") {
      EXPECT_EQ(state, start + 3 * k_step);
      ++alone;
    } else if (name == "Bela Oakblade") {
      EXPECT_EQ(state, start + 5 * k_step);
      ++surname;
    } else {
      EXPECT_TRUE(name == "Bela the Bold" || name == "Bela of Ashvale") << name;
      EXPECT_EQ(state, start + 4 * k_step);
      ++other;
    }
  }
  // Each kind must have come up, or its check in the loop would have proved nothing.
  EXPECT_GT(alone, 0);
  EXPECT_GT(surname, 0);
  EXPECT_GT(other, 0);
}

// Rows that leave the blocked word at its default can be refused only for clashing letters.
struct RefusedCase {
  std::string_view head, ending;
  std::uint8_t sex;
  std::string_view fallback;
  std::string_view blocked = "zzzz";
};

TEST(SuggestName, GivenNamesThatClashOrHoldABlockedWordFallBackAfter64Attempts) {
  const RefusedCase cases[] = {
      {"Lan", "an", 1, "Kaelan"},  // the same last two letters
      {"Dar", "ara", 0, "Kaela"},  // the head's last letter is the ending's second
      {"Mor", "on", 1, "Kaelan", "moron"}, {"Kor", "an", 1, "Kaelan", "koran"},  // whatever the case
      {"Ald", "anus", 0, "Kaela", "anus"},                                       // inside a longer word
  };
  for (const RefusedCase& c : cases) {
    OneWordTables words = one_word(c.head, c.ending);
    words.blocked = {c.blocked};
    std::uint32_t state = 1234;
    std::uint32_t expected = 1234;
    // A refused attempt still takes all its draws, those for a surname, epithet or town included.
    // Stopping early at a bad given name would leave another state.
    for (int i = 0; i < 64; ++i) expected = after_attempt(expected);
    EXPECT_EQ(suggest_name(c.sex, state, words.tables()), c.fallback) << c.head << c.ending;
    EXPECT_EQ(state, expected) << c.head << c.ending;
  }
}

TEST(SuggestName, TheGameTablesRefuseBlockedWords) {
  // The game's own blocked list holds "moron" and "koran", so these heads and endings never pass.
  for (const auto& [head, ending] : {std::pair{"Mor", "on"}, std::pair{"Kor", "an"}}) {
    OneWordTables words = one_word(head, ending);
    NameTables tables = words.tables();
    // Only the blocked list is the game's; the letters of these names do not clash, so the list
    // alone can refuse them.
    tables.blocked = game_name_tables().blocked;
    std::uint32_t state = 5;
    EXPECT_EQ(suggest_name(1, state, tables), "Kaelan") << head << ending;
  }
}

TEST(SuggestName, AOneLetterEndingNeverClashesButASurnameMeetingItsLetterDoes) {
  const OneWordTables fits = one_word("Dar", "a", "Ash", "blade");
  // "Ash" ends with the letter "hand" begins with, so this surname is refused and the attempt
  // repeated, while "Ashblade" passes.
  const OneWordTables clashes = one_word("Dar", "a", "Ash", "hand");
  int surnames = 0;
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    std::uint32_t a = seed * 104729u, b = a;
    const std::string fitting = suggest_name(0, a, fits.tables());
    const std::string clashing = suggest_name(0, b, clashes.tables());
    // The fallback would be "Kaela", so this also proves that the given name was never refused 64
    // times over.
    EXPECT_EQ(fitting.substr(0, 4), "Dara");
    EXPECT_NE(clashing, "Dara Ashhand");
    if (fitting == "Dara Ashblade") ++surnames;
  }
  EXPECT_GT(surnames, 0);
}

struct Golden {
  std::uint32_t seed;
  std::uint8_t sex;
  std::string_view name;
  std::uint32_t state;
};

TEST(SuggestName, MatchesTheIndependentReference) {
  // Printed by name_suggester_reference.py.
  const Golden golden[] = {
      {0x00000000u, 0, "Faela Stonefoot", 0x21D961C9u},       {0x00000001u, 1, "Orlan Greymark", 0x21D961CAu},
      {0x00000002u, 0, "Sylira Embervale", 0x21D961CBu},      {0x00000007u, 1, "Aelen of Northwold", 0xB4ADE7DBu},
      {0x0000002Au, 0, "Neressa of Northwold", 0xB4ADE7FEu},  {0x000003E8u, 1, "Thoroth the Unyielding", 0xB4ADEBBCu},
      {0xDEADBEEFu, 0, "Zalina the Tall", 0x935BA6C3u},       {0x12345678u, 1, "Brynarion of Eldermere", 0xC6E23E4Cu},
      {0x7FFFFFFFu, 0, "Keldara Ashbane", 0xA1D961C8u},       {0x80000000u, 1, "Toros the Lucky", 0x34ADE7D4u},
      {0xFFFFFFFFu, 0, "Calandra of Dunhollow", 0x1E09B77Bu}, {0xFFFFFFFFu, 1, "Vaelion the Watchful", 0x695BCFA7u},
      {0xBB40E64Du, 0, "Faelyn Shadowhand", 0xDD1A4816u},     {0xBB40E64Du, 1, "Caelir Flamebringer", 0xFEF3A9DFu},
  };
  // The states count the draws. Seed 0 ends five steps on, at 0x21D961C9, as a surname needs; seed
  // 0xFFFFFFFF with sex 1 ends eight steps on, so one attempt of four draws was refused before the
  // accepted one.
  for (const Golden& g : golden) {
    std::uint32_t state = g.seed;
    EXPECT_EQ(suggest_name(g.sex, state), g.name) << g.seed;
    EXPECT_EQ(state, g.state) << g.seed;
  }
}

}  // namespace
}  // namespace kavra::app
