/*
 * Builds random character names by joining table words, with the caller's 32-bit state as the only
 * source of chance. suggest_name runs attempt until one yields a name; attempt takes a fresh
 * number from next_name_draw for each choice, and pick turns it into a table entry. Clashing or
 * blocked results are dropped, and the next attempt carries on from the advanced state. The same
 * state, sex and tables thus give the same name, so the order of the draws is part of the result.
 */
#include "app/screens/name_suggester.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace kavra::app {

namespace {

constexpr std::string_view k_heads[] = {
    "Ael",  "Aer",  "Ald", "Bal",  "Bel", "Bor", "Bran", "Bryn", "Cael", "Cal",  "Cor",  "Dain", "Dar",  "Del",
    "Dor",  "Drav", "Eld", "Fael", "Fen", "Fin", "Gael", "Gar",  "Gor",  "Hal",  "Har",  "Jor",  "Kael", "Kal",
    "Keld", "Kor",  "Kyr", "Lan",  "Lor", "Lun", "Lys",  "Mal",  "Mer",  "Mor",  "Myr",  "Nal",  "Ner",  "Nor",
    "Orl",  "Quel", "Ral", "Rav",  "Ren", "Sar", "Sel",  "Syl",  "Tal",  "Tar",  "Thal", "Thor", "Tor",  "Uld",
    "Vael", "Val",  "Vel", "Vor",  "Wyn", "Xal", "Yor",  "Zal",  "Zan",  "Zeph", "Zor"};
constexpr std::string_view k_female_endings[] = {"a",   "ia",   "ara",  "ana",  "ena",  "ina",  "ira",
                                                 "ora", "essa", "elle", "ella", "iel",  "ith",  "yn",
                                                 "ine", "una",  "enya", "anna", "alia", "andra"};
constexpr std::string_view k_male_endings[] = {"an",  "en",  "in",  "on",  "or",   "us",    "ic",
                                               "ik",  "ek",  "os",  "ir",  "ion",  "ian",   "ius",
                                               "ald", "orn", "ath", "oth", "imir", "arion", "eon"};
constexpr std::string_view k_surname_fronts[] = {
    "Storm",  "Iron",  "Shadow", "Dawn",   "Night",  "Frost",   "Fire",   "Stone", "Oak",   "Raven", "Wolf",
    "Dragon", "Moon",  "Star",   "Sun",    "Wind",   "Thunder", "Silver", "Gold",  "Steel", "Ash",   "Blood",
    "Bright", "Dark",  "Swift",  "Strong", "Winter", "Ember",   "Thorn",  "Hawk",  "Bear",  "Lion",  "Grim",
    "Battle", "War",   "Wild",   "Mist",   "Rune",   "Spell",   "Light",  "Gloom", "Sea",   "Flame", "Dusk",
    "Elder",  "Amber", "Crow",   "Falcon", "Fox",    "Stag",    "Grey"};
constexpr std::string_view k_surname_backs[] = {
    "blade",  "heart",   "fist",    "shield",  "hammer", "bane",   "born",   "breaker", "walker",  "rider",
    "seeker", "song",    "wood",    "brook",   "fall",   "forge",  "helm",   "mane",    "claw",    "fang",
    "hand",   "foot",    "strider", "runner",  "caller", "weaver", "binder", "keeper",  "watcher", "slayer",
    "hunter", "bringer", "singer",  "whisper", "veil",   "spear",  "bow",    "sword",   "leaf",    "peak",
    "vale",   "ridge",   "crest",   "brand",   "mark",   "scar"};
constexpr std::string_view k_epithets[] = {
    "Bold",       "Brave",    "Wise",     "Swift",     "Strong",   "Silent",   "Grim",      "Just",
    "Fearless",   "Valiant",  "Wanderer", "Hunter",    "Seeker",   "Unbroken", "Steadfast", "Cunning",
    "Mighty",     "Young",    "Elder",    "Tall",      "Grey",     "Fair",     "Kind",      "Loyal",
    "Proud",      "Patient",  "Watchful", "Wild",      "Lucky",    "Lost",     "Lone",      "Stout",
    "Sly",        "Wary",     "Bright",   "Dauntless", "Tireless", "Vigilant", "Gallant",   "Humble",
    "Stubborn",   "Restless", "Quiet",    "Faithful",  "Fierce",   "Noble",    "Merciful",  "Relentless",
    "Unyielding", "Wayfarer", "Exile",    "Pilgrim",   "Nomad",    "Sage",     "Stranger"};
constexpr std::string_view k_blocked[] = {"anus",   "anal",      "moron",        "koran",     "coran",      "malandr",
                                          "aerith", "warhammer", "battlehammer", "ravenclaw", "windbreaker"};

// pick scales a draw by the table's length, so adding or removing one word changes which word many
// draws give. These counts make such an edit fail to compile until they are changed too.
static_assert(std::size(k_heads) == 67 && std::size(k_female_endings) == 20 && std::size(k_male_endings) == 21);
static_assert(std::size(k_surname_fronts) == 51 && std::size(k_surname_backs) == 46 && std::size(k_epithets) == 55);
static_assert(std::size(k_town_names) == 18 && std::size(k_blocked) == 11);

// Lower bounds on a draw, as shares of 2^32: 0.12, 0.55 and 0.80. A given name thus stands alone
// in about 12 % of attempts and gains a surname in 43 %, an epithet in 25 % and a town in 20 %.
constexpr std::uint32_t k_surname_from = 0x1EB851ECu;
constexpr std::uint32_t k_epithet_from = 0x8CCCCCCDu;
constexpr std::uint32_t k_town_from = 0xCCCCCCCDu;
constexpr int k_attempts = 64;

std::string_view pick(std::span<const std::string_view> table, std::uint32_t draw) {
  // Maps the full 32-bit range onto 0 to size - 1; the product needs 64 bits. With 67 entries a
  // draw of 0x80000000 gives index 33 and the highest draw gives 66. The table must not be empty.
  const std::uint64_t index = (static_cast<std::uint64_t>(draw) * table.size()) >> 32;
  return table[static_cast<std::size_t>(index)];
}

// A head and ending that read badly together: the head's last letter repeats the ending's second,
// or both end in the same two letters. A one-letter ending always fits.
bool given_name_clashes(std::string_view head, std::string_view ending) {
  if (ending.size() < 2 || head.empty()) return false;
  if (head.back() == ending[1]) return true;
  // Catches longer endings that the check above lets through, such as "Bran" with "ian".
  return head.size() >= 2 && head.substr(head.size() - 2) == ending.substr(ending.size() - 2);
}

// Finds a blocked word anywhere in the name, also across a join: "Aer" and "ith" pass the clash
// test but make "aerith". Only the name is lowered, so the words must be lower case already.
bool is_blocked(std::string_view name, std::span<const std::string_view> blocked) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(),
                         [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return std::ranges::any_of(blocked, [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

// One attempt; the state advances whether or not it yields a name.
std::optional<std::string> attempt(std::uint8_t sex, std::uint32_t& state, const NameTables& tables) {
  const std::string_view head = pick(tables.heads, next_name_draw(state));
  const std::string_view ending = pick(sex == 1 ? tables.male_endings : tables.female_endings, next_name_draw(state));
  // Drawn even when the given name clashes, and a clash is acted on only at the end, so this
  // number alone decides how many draws an attempt uses: 3 for a bare name, 4 with a town or
  // epithet, 5 with a surname.
  const std::uint32_t choice = next_name_draw(state);
  bool clash = given_name_clashes(head, ending);
  std::string name = std::string(head) + std::string(ending);
  if (choice >= k_town_from) {
    name += " of " + std::string(pick(tables.towns, next_name_draw(state)));
  } else if (choice >= k_epithet_from) {
    name += " the " + std::string(pick(tables.epithets, next_name_draw(state)));
  } else if (choice >= k_surname_from) {
    const std::string_view front = pick(tables.surname_fronts, next_name_draw(state));
    const std::string_view back = pick(tables.surname_backs, next_name_draw(state));
    // A doubled letter at the surname's join is refused too, as in "Dusk" with "keeper".
    clash = clash || (!front.empty() && !back.empty() && front.back() == back.front());
    name += " " + std::string(front) + std::string(back);
  }
  if (clash || is_blocked(name, tables.blocked)) return std::nullopt;
  return name;
}

}  // namespace

const NameTables& game_name_tables() {
  static const NameTables tables{k_heads,         k_female_endings, k_male_endings, k_surname_fronts,
                                 k_surname_backs, k_epithets,       k_town_names,   k_blocked};
  return tables;
}

std::uint32_t next_name_draw(std::uint32_t& state) {
  // Only this sum is kept; the mixing below works on a copy. The step is odd, so with wraparound
  // the state takes all 2^32 values before it repeats.
  state += 0x6D2B79F5u;
  std::uint32_t z = state;
  z = (z ^ (z >> 15)) * (z | 1u);
  z ^= z + (z ^ (z >> 7)) * (z | 61u);
  return z ^ (z >> 14);
}

std::string suggest_name(std::uint8_t sex, std::uint32_t& state) {
  return suggest_name(sex, state, game_name_tables());
}

std::string suggest_name(std::uint8_t sex, std::uint32_t& state, const NameTables& tables) {
  for (int i = 0; i < k_attempts; ++i) {
    if (auto name = attempt(sex, state, tables)) return *name;
  }
  // Neither fallback is checked against the blocked list. Any sex but 1 counts as female, here as
  // in attempt.
  return sex == 1 ? "Kaelan" : "Kaela";
}

}  // namespace kavra::app
