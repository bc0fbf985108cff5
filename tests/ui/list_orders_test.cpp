/*
 * Checks list ordering, filtering and text helpers against hand-worked results. Small builders
 * make the records, and the parameterised suites compare what comes back with a row of expected
 * values. The guild and house helpers work on positions in an untouched source list, which the
 * sorting wrappers turn back into names for readable failures. The guild sort fills its index list
 * itself, while the house sort reorders indices that the filter has produced first. Stored order
 * matters in the sample data, because it settles full ties and the filter cases count by it.
 */
#include "ui/list_orders.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace kavra::ui {
namespace {

// Serves as the hut's minimum bid, where it must tie with the owned houses, and as an elapsed time
// far beyond any countdown.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// ---------------------------------------------------------------------------
// Guild member table
// ---------------------------------------------------------------------------

GuildMember member(std::string name, std::uint8_t rank, std::uint16_t level, std::string vocation, bool online) {
  GuildMember m;
  m.name = std::move(name);
  m.rank = rank;
  // The same title for everybody, so an expected rank order can come only from the number.
  m.rank_title = "ignored by the order";
  m.level = level;
  m.vocation = std::move(vocation);
  m.online = online;
  return m;
}

// Stored in server order; names chosen so that byte order and case-insensitive
// order differ ("bea" before "Carl" only without regard to case).
std::vector<GuildMember> guild() {
  // Ranks 1 and 2, levels 50 and 80, the knights and both online states each occur more than once,
  // so those columns need the name to settle the order within a group.
  return {
      member("Carl", 1, 50, "Knight", false),   member("bea", 1, 80, "druid", true),
      member("Anna", 3, 50, "Sorcerer", false), member("dave", 2, 20, "knight", true),
      member("Ed", 2, 80, "Paladin", true),
  };
}

// The members' names in the table's order under `sort`.
std::vector<std::string> sorted_names(const std::vector<GuildMember>& members, const TableSort& sort) {
  // A list that held rows before: it is emptied first.
  std::vector<std::size_t> rows{7, 7};
  // Fills rows with positions in members. Had the two old 7s survived, the loop below would index
  // past the end of the five-member table.
  sort_guild_members(members, sort, rows);
  std::vector<std::string> names;
  for (const std::size_t row : rows) names.push_back(members[row].name);
  return names;
}

// The header's texts in display order.
std::vector<std::string> header_labels(std::span<const HeaderColumn> columns, const TableSort& sort) {
  std::vector<std::string> labels;
  // The label is a temporary and its view is copied into a string within the same statement, so
  // nothing in the result refers to it afterwards.
  for (const HeaderColumn& column : columns) labels.emplace_back(sort_header_label(column, sort).view());
  return labels;
}

struct GuildCase {
  GuildColumn column;
  bool descending;
  // The complete order, not just the first row, so a wrong tie-break anywhere fails the case.
  std::vector<std::string> expected;
};

// Only carries the parameter type. The instantiated cases run under the name Columns/GuildOrder,
// so the plain tests called GuildOrder below form a separate suite and do not use this fixture.
class GuildOrder : public testing::TestWithParam<GuildCase> {};

TEST_P(GuildOrder, sorts_the_rows_by_the_clicked_column_with_the_name_tie_break) {
  const GuildCase& c = GetParam();
  // TableSort holds the column as a plain number, hence the cast. The unknown-column test below
  // makes use of that to pass a value outside the enum.
  EXPECT_EQ(sorted_names(guild(), TableSort{static_cast<std::uint8_t>(c.column), c.descending}), c.expected);
}

// Each descending row here is the exact reverse of its ascending one, so the name tie-break flips
// together with the column. Under Status the online members bea, dave and Ed come before Anna and
// Carl, each group by name.
INSTANTIATE_TEST_SUITE_P(Columns, GuildOrder,
                         testing::Values(
                             // Rank: higher first, then names without regard to case.
                             GuildCase{GuildColumn::Rank, false, {"Anna", "dave", "Ed", "bea", "Carl"}},
                             GuildCase{GuildColumn::Rank, true, {"Carl", "bea", "Ed", "dave", "Anna"}},
                             GuildCase{GuildColumn::Name, false, {"Anna", "bea", "Carl", "dave", "Ed"}},
                             GuildCase{GuildColumn::Name, true, {"Ed", "dave", "Carl", "bea", "Anna"}},
                             // Level: higher first; descending lists the lowest first, names reversed within a level.
                             GuildCase{GuildColumn::Level, false, {"bea", "Ed", "Anna", "Carl", "dave"}},
                             GuildCase{GuildColumn::Level, true, {"dave", "Carl", "Anna", "Ed", "bea"}},
                             // Vocation without regard to case: druid, Knight = knight, Paladin, Sorcerer.
                             GuildCase{GuildColumn::Vocation, false, {"bea", "Carl", "dave", "Ed", "Anna"}},
                             GuildCase{GuildColumn::Status, false, {"bea", "dave", "Ed", "Anna", "Carl"}},
                             GuildCase{GuildColumn::Status, true, {"Carl", "Anna", "Ed", "dave", "bea"}}));

TEST(GuildOrder, an_unknown_column_sorts_by_rank) {
  // 9 matches none of the five columns. The result is compared with that of column value 0 rather
  // than with a fixed list, so the two have to agree for whatever guild() holds.
  EXPECT_EQ(sorted_names(guild(), TableSort{9, false}), sorted_names(guild(), TableSort{0, false}));
}

// All three members tie on every field once case is ignored, so only the stability of the sort
// fixes their order. Making the descending order by reversing a finished ascending list would give
// Mara, MARA, mara and fail here.
TEST(GuildOrder, names_differing_only_in_case_keep_their_stored_order_both_ways) {
  std::vector<GuildMember> members = {member("mara", 1, 10, "", false), member("MARA", 1, 10, "", false),
                                      member("Mara", 1, 10, "", false)};
  for (bool descending : {false, true}) {
    // The extra parentheses around the expected vector keep the commas in its braces from
    // splitting the macro's arguments.
    EXPECT_EQ(sorted_names(members, TableSort{static_cast<std::uint8_t>(GuildColumn::Name), descending}),
              (std::vector<std::string>{"mara", "MARA", "Mara"}))
        << descending;
  }
}

TEST(GuildOrder, compares_names_with_the_full_unicode_lower_case) {
  // "Édith" lower-cases to "édith", whose first byte sorts after every ASCII letter.
  EXPECT_TRUE(compare_guild_members(1, member("zora", 0, 0, "", false), member("Édith", 0, 0, "", false)) < 0);
  // In UTF-8 É is C3 89 and é is C3 A9, so lower-casing only the ASCII letters would leave these
  // names unequal. A result of 0 means a tie, which leaves the stored order in charge.
  EXPECT_TRUE(compare_guild_members(1, member("ÉDITH", 0, 0, "", false), member("édith", 0, 0, "", false)) == 0);
}

TEST(GuildHeader, clicking_level_then_level_then_name) {
  // Ascending by name, shown by the "v" after NAME; "^" stands for descending. Only the sorted
  // column carries a mark.
  TableSort sort{static_cast<std::uint8_t>(GuildColumn::Name), false};
  EXPECT_EQ(header_labels(kGuildHeader, sort),
            (std::vector<std::string>{"NAME v", "RANK", "LEVEL", "VOCATION", "STATUS"}));

  // Clicking a column other than the current one selects it in ascending order.
  click_sort_header(sort, kGuildHeader[2].column);
  EXPECT_EQ(sort, (TableSort{static_cast<std::uint8_t>(GuildColumn::Level), false}));
  EXPECT_EQ(header_labels(kGuildHeader, sort),
            (std::vector<std::string>{"NAME", "RANK", "LEVEL v", "VOCATION", "STATUS"}));

  // A second click on the same column keeps it and flips the direction.
  click_sort_header(sort, kGuildHeader[2].column);
  EXPECT_EQ(sort, (TableSort{static_cast<std::uint8_t>(GuildColumn::Level), true}));
  EXPECT_EQ(header_labels(kGuildHeader, sort),
            (std::vector<std::string>{"NAME", "RANK", "LEVEL ^", "VOCATION", "STATUS"}));

  // Level was descending at this point, yet the name starts ascending: the direction belongs to
  // the column and is not carried over to the next one.
  click_sort_header(sort, kGuildHeader[0].column);
  EXPECT_EQ(sort, (TableSort{static_cast<std::uint8_t>(GuildColumn::Name), false}));
}

TEST(HouseHeader, shows_the_columns_in_value_order_with_the_direction_mark) {
  // Column value 4 is the fifth label, counting from 0, and true turns its mark into "^".
  EXPECT_EQ(header_labels(kHouseHeader, TableSort{4, true}),
            (std::vector<std::string>{"HOUSE", "SQM", "STATUS", "BID", "ENDS ^"}));
  EXPECT_EQ(kSortHeaderHint, "Sort by this column (click again to reverse)");
}

// ---------------------------------------------------------------------------
// House table
// ---------------------------------------------------------------------------

HouseEntry house(std::string name, std::uint16_t size, HouseStatus status, std::string owner, std::uint64_t leading_bid,
                 std::uint64_t min_bid, std::uint32_t seconds_left) {
  HouseEntry h;
  h.name = std::move(name);
  h.size = size;
  h.status = status;
  h.owner = std::move(owner);
  h.leading_bid = leading_bid;
  h.minimum_bid = min_bid;
  // The time left when the list arrived. house_seconds_left takes the elapsed time off it, so the
  // entry itself never needs updating.
  h.seconds_left = seconds_left;
  return h;
}

// Stored in list order. Elapsed time in the tests: 100 seconds, so "Dock" has
// 50 left, "cellar" and "attic" have run out (0 left now).
std::vector<HouseEntry> houses() {
  // Sizes 20, 40 and 90 each occur twice, so the size column needs the name tie-break. The filter
  // cases further down expect positions 0 to 6 in this list, so inserting or moving a house
  // changes them.
  return {
      house("Dock", 40, HouseStatus::Auction, "", 12'000, 12'100, 150),
      house("villa", 90, HouseStatus::Owned, "zed", 0, 0, 0),
      house("cellar", 20, HouseStatus::Auction, "", 5'000, 5'100, 80),
      house("Barn", 40, HouseStatus::Free, "", 0, 10'000, 0),
      house("attic", 20, HouseStatus::Auction, "", 5'000, 5'100, 100),
      house("Manor", 90, HouseStatus::Owned, "Amy", 0, 0, 0),
      house("hut", 10, HouseStatus::Free, "", 0, kMax, 0),
  };
}

// Equal to the attic's 100 seconds, which therefore reaches zero exactly, while the cellar's 80
// would end 20 below zero and has to be held there.
constexpr std::uint64_t kElapsed = 100;

std::vector<std::string> sorted_house_names(const TableSort& sort, std::uint64_t elapsed = kElapsed) {
  const std::vector<HouseEntry> list = houses();
  // Show value 0 with a blank search passes all seven houses, so the sort starts from 0, 1, 2 and
  // so on up to 6.
  std::vector<std::size_t> indices = filter_house_indices(list, 0, "");
  // Reorders the given indices in place and leaves the list alone; the names are looked up through
  // the indices afterwards.
  sort_house_indices(indices, list, sort, elapsed);
  std::vector<std::string> names;
  for (std::size_t i : indices) names.push_back(list[i].name);
  return names;
}

struct HouseCase {
  HouseColumn column;
  bool descending;
  std::vector<std::string> expected;
};

class HouseOrder : public testing::TestWithParam<HouseCase> {};

TEST_P(HouseOrder, sorts_the_listed_indices_by_the_clicked_column_with_the_name_tie_break) {
  const HouseCase& c = GetParam();
  EXPECT_EQ(sorted_house_names(TableSort{static_cast<std::uint8_t>(c.column), c.descending}), c.expected);
}

// Under Sqm the hut (10) leads, then come the pairs of 20, 40 and 90, each by name. As in the
// guild table, each descending row is the exact reverse of its ascending one, tie-break included.
// The cellar counts with its leading bid of 5,000 and not with its minimum of 5,100; the minimum
// stands in only where there is no leading bid, as for Barn.
INSTANTIATE_TEST_SUITE_P(
    Columns, HouseOrder,
    testing::Values(HouseCase{HouseColumn::House, false, {"attic", "Barn", "cellar", "Dock", "hut", "Manor", "villa"}},
                    HouseCase{HouseColumn::House, true, {"villa", "Manor", "hut", "Dock", "cellar", "Barn", "attic"}},
                    HouseCase{HouseColumn::Sqm, false, {"hut", "attic", "cellar", "Barn", "Dock", "Manor", "villa"}},
                    // Status: no owner, auction running, owned; owned houses by owner ("Amy" before "zed").
                    HouseCase{HouseColumn::Status, false, {"Barn", "hut", "attic", "cellar", "Dock", "Manor", "villa"}},
                    // Bid: attic = cellar (5,000), Barn's minimum 10,000, Dock 12,000; the hut's amount is the largest
                    // value, equal to the owned houses', so names decide among hut, Manor and villa.
                    HouseCase{HouseColumn::Bid, false, {"attic", "cellar", "Barn", "Dock", "hut", "Manor", "villa"}},
                    HouseCase{HouseColumn::Bid, true, {"villa", "Manor", "hut", "Dock", "Barn", "cellar", "attic"}},
                    // Ends: attic and cellar have run out (0 = 0, by name), Dock has 50 left; then every house
                    // without a running auction, by name. Descending puts those first.
                    HouseCase{HouseColumn::Ends, false, {"attic", "cellar", "Dock", "Barn", "hut", "Manor", "villa"}},
                    HouseCase{HouseColumn::Ends, true, {"villa", "Manor", "hut", "Barn", "Dock", "cellar", "attic"}}));

// At 0 seconds elapsed 80 and 100 still differ, so the cellar leads. At 100 seconds both are 0 and
// the name puts the attic first, so the order under Ends can change while the list stays the same.
TEST(HouseOrder, ends_counts_down_with_the_time_since_the_list_arrived) {
  // Right after arrival the cellar (80) ends before the attic (100).
  EXPECT_EQ(sorted_house_names(TableSort{static_cast<std::uint8_t>(HouseColumn::Ends), false}, 0),
            (std::vector<std::string>{"cellar", "attic", "Dock", "Barn", "hut", "Manor", "villa"}));
}

TEST(HouseOrder, seconds_left_now_never_go_below_zero) {
  const HouseEntry h = house("x", 1, HouseStatus::Auction, "", 0, 0, 100);
  EXPECT_EQ(house_seconds_left(h, 0), 100u);
  EXPECT_EQ(house_seconds_left(h, 30), 70u);
  // The boundary: the elapsed time equals the time left.
  EXPECT_EQ(house_seconds_left(h, 100), 0u);
  // A plain 64-bit unsigned subtraction would wrap round to 101 here instead of stopping at 0.
  EXPECT_EQ(house_seconds_left(h, kMax), 0u);
}

TEST(HouseOrder, equal_houses_keep_their_list_order_both_ways) {
  // Same size and, without regard to case, the same name. Only the owners differ; if they took
  // part under Sqm, one of the two directions would swap the pair.
  const std::vector<HouseEntry> list = {house("Twin", 5, HouseStatus::Owned, "a", 0, 0, 0),
                                        house("twin", 5, HouseStatus::Owned, "b", 0, 0, 0)};
  for (bool descending : {false, true}) {
    // Made afresh for each direction, because the sort changes the indices in place.
    std::vector<std::size_t> indices = {0, 1};
    sort_house_indices(indices, list, TableSort{static_cast<std::uint8_t>(HouseColumn::Sqm), descending}, 0);
    EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1})) << descending;
  }
}

TEST(HouseRows, copy_each_sorted_house_with_its_seconds_left_now) {
  const std::vector<HouseEntry> list = houses();
  // Two of the seven positions, not in rising order: the rows must follow this list in both length
  // and order.
  const std::vector<std::size_t> sorted = {2, 0};
  const std::vector<HouseRow> rows = house_table_rows(list, sorted, kElapsed);
  ASSERT_EQ(rows.size(), 2u);
  // The cellar had 80 seconds, so after 100 it shows 0. Dock below had 150 and shows 50. The
  // embedded entry keeps its original seconds_left.
  EXPECT_EQ(rows[0], (HouseRow{list[2], 0}));
  EXPECT_EQ(rows[1], (HouseRow{list[0], 50}));
}

struct FilterCase {
  HouseShowFilter show;
  std::string search;
  // Positions in houses(), in rising order because filtering does not sort.
  std::vector<std::size_t> expected;
};

class HouseFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(HouseFilter, keeps_list_order_of_the_houses_passing_show_and_search) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(filter_house_indices(houses(), static_cast<std::uint8_t>(c.show), c.search), c.expected);
}

// A house must pass both tests: "manor" matches a name, but that house is owned, so the running
// auctions yield nothing. WithoutOwner takes free houses as well as auctions. Show value 7 is
// unknown and acts like All. Searching "A" finds villa, cellar, Barn, attic and Manor; Dock and
// hut have no such letter.
INSTANTIATE_TEST_SUITE_P(
    ShowAndSearch, HouseFilter,
    testing::Values(
        FilterCase{HouseShowFilter::All, "", {0, 1, 2, 3, 4, 5, 6}},
        FilterCase{HouseShowFilter::WithoutOwner, "", {0, 2, 3, 4, 6}},
        FilterCase{HouseShowFilter::AuctionsRunning, "", {0, 2, 4}}, FilterCase{HouseShowFilter::Owned, "", {1, 5}},
        FilterCase{static_cast<HouseShowFilter>(7), "", {0, 1, 2, 3, 4, 5, 6}},
        // A search typed in capitals finds a lower-case owner; a blank search passes all.
        FilterCase{HouseShowFilter::All, " ZED ", {1}}, FilterCase{HouseShowFilter::All, " \t", {0, 1, 2, 3, 4, 5, 6}},
        FilterCase{HouseShowFilter::All, "A", {1, 2, 3, 4, 5}}, FilterCase{HouseShowFilter::Owned, "amy", {5}},
        FilterCase{HouseShowFilter::AuctionsRunning, "manor", {}}));

// ---------------------------------------------------------------------------
// Quest list
// ---------------------------------------------------------------------------

QuestEntry quest(std::uint16_t id, bool completed) {
  QuestEntry q;
  q.id = id;
  q.completed = completed;
  return q;
}

TEST(QuestOrder, lists_open_quests_first_each_group_by_rising_id) {
  const std::vector<QuestEntry> quests = {quest(7, true), quest(3, false), quest(1, true), quest(9, false),
                                          quest(2, false)};
  // The open ids 3, 9 and 2 stand at positions 1, 3 and 4, which gives 4, 1, 3 by rising id. The
  // completed ids 7 and 1 at positions 0 and 2 follow as 2, 0.
  EXPECT_EQ(quest_order_indices(quests), (std::vector<std::size_t>{4, 1, 3, 2, 0}));
}

TEST(QuestOrder, equal_quests_keep_their_stored_order) {
  // The completed quest has the lowest id and still comes last, since the open group goes before
  // any comparison of ids. The two open quests tie completely and stay as 0, 1.
  const std::vector<QuestEntry> quests = {quest(5, false), quest(5, false), quest(4, true)};
  std::vector<std::size_t> out = {42};  // cleared before use
  quest_order_indices(quests, out);
  EXPECT_EQ(out, (std::vector<std::size_t>{0, 1, 2}));
}

// ---------------------------------------------------------------------------
// Release notes
// ---------------------------------------------------------------------------

ReleaseNotesEntry note(std::string version, std::string date, std::vector<std::string> lines) {
  return ReleaseNotesEntry{std::move(version), std::move(date), std::move(lines)};
}

// Both the input and the expected fallback: entries without a usable translation must come back
// equal to these.
const std::vector<ReleaseNotesEntry> kEnglish = {
    note("0.9.5", "2024-05-01", {"New store"}),
    note("0.9.4", "2024-04-01", {"Fixes"}),
    note("0.9.3", "2024-03-01", {"Old"}),
};

TEST(ReleaseNotes, english_gives_copies_without_reading_built_in_notes) {
  // An empty answer from the source would leave the English entries standing too, so only this
  // flag can show that it was not called.
  bool asked = false;
  const auto source = [&](ReleaseNotesLanguage) {
    asked = true;
    return std::vector<ReleaseNotesEntry>{};
  };
  EXPECT_EQ(translated_release_notes(kEnglish, ReleaseNotesLanguage::English, source), kEnglish);
  EXPECT_FALSE(asked);
}

TEST(ReleaseNotes, each_english_entry_takes_the_first_translation_with_lines_of_its_version) {
  // Starts empty, so the check below fails both when the source is not called and when it is asked
  // for another language.
  std::optional<ReleaseNotesLanguage> asked;
  const auto source = [&](ReleaseNotesLanguage language) {
    asked = language;
    return std::vector<ReleaseNotesEntry>{
        note("0.9.5", "01/05/2024", {}),             // no lines: never replaces
        note("0.9.5", "01/05/2024", {"Loja nova"}),  // the later one with lines does
        note("0.9.5", "x", {"second match, unused"}),
        note(" 0.9.4", "01/04/2024", {"not byte-equal"}),
        note("0.9.9", "", {"no English entry"}),
    };
  };
  // The result keeps the length and order of the English list. Version 0.9.5 skips the entry
  // without lines and takes the next match, date included. " 0.9.4" has a leading space and
  // matches nothing, 0.9.3 has no translation at all, and 0.9.9 is dropped.
  const std::vector<ReleaseNotesEntry> out =
      translated_release_notes(kEnglish, ReleaseNotesLanguage::PortugueseBrazil, source);
  EXPECT_EQ(asked, ReleaseNotesLanguage::PortugueseBrazil);
  EXPECT_EQ(out,
            (std::vector<ReleaseNotesEntry>{note("0.9.5", "01/05/2024", {"Loja nova"}), kEnglish[1], kEnglish[2]}));
}

// ---------------------------------------------------------------------------
// Forge slot tracking
// ---------------------------------------------------------------------------

struct ForgeItem {
  std::uint16_t item_id;
  std::optional<std::uint8_t> count;
  std::array<std::uint8_t, 3> attributes;
  // Compares all three members. An absent count differs from a present count of 0, which the fifth
  // case below depends on.
  friend bool operator==(const ForgeItem&, const ForgeItem&) = default;
};

struct EqualCase {
  std::vector<ForgeItem> items;
  std::size_t position;
  // The length of the run, then whether a different entry ended it. The flag is false when the run
  // reached the start of the list.
  EqualRun expected;
};

class CountEqualBefore : public testing::TestWithParam<EqualCase> {};

TEST_P(CountEqualBefore, counts_the_run_of_equal_entries_before_the_position) {
  const EqualCase& c = GetParam();
  EXPECT_EQ(count_equal_before(std::span<const ForgeItem>(c.items), c.position), c.expected);
}

const ForgeItem kSword{100, std::nullopt, {0, 0, 0}};
const ForgeItem kSwordCount0{100, std::uint8_t{0}, {0, 0, 0}};
const ForgeItem kSwordTier1{100, std::nullopt, {1, 0, 0}};
const ForgeItem kShield{200, std::nullopt, {0, 0, 0}};

// In the third case the entry at 3 is compared backwards with 2 and 1, which match, and then with
// the shield at 0, giving 2 and true. In the last case position 2 equals the list's size, so there
// is no entry to compare and the two equal swords before it do not count.
INSTANTIATE_TEST_SUITE_P(Runs, CountEqualBefore,
                         testing::Values(EqualCase{{kSword}, 0, {0, false}},                  // nothing before
                                         EqualCase{{kSword, kSword, kSword}, 2, {2, false}},  // reached the start
                                         EqualCase{
                                             {kShield, kSword, kSword, kSword}, 3, {2, true}},  // stopped at the shield
                                         EqualCase{{kSword, kShield, kSword}, 2, {0, true}},    // differs at once
                                         EqualCase{{kSwordCount0, kSword}, 1, {0, true}},  // absent count != count 0
                                         EqualCase{{kSwordTier1, kSword}, 1, {0, true}},   // an attribute differs
                                         EqualCase{{kSword, kSword}, 2, {0, false}}));     // past the end

// ---------------------------------------------------------------------------
// Joined name lists
// ---------------------------------------------------------------------------

struct SplitCase {
  std::string text;
  std::vector<std::string_view> expected;
};

class SplitTrimmed : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTrimmed, yields_the_trimmed_non_empty_pieces_between_separators) {
  // The pieces are string views, which own no characters. The text belongs to the test parameter
  // and so outlives the comparison.
  EXPECT_EQ(split_trimmed(GetParam().text, " + "), GetParam().expected);
}

// In the first text the second separator follows the first directly; the empty piece between them
// is dropped. "a+b" and "gold +5 sword" stay whole because the separator includes a space on both
// sides of the plus. Trimming also removes the ideographic, no-break and em spaces, not just ASCII
// ones.
INSTANTIATE_TEST_SUITE_P(Pieces, SplitTrimmed,
                         testing::Values(SplitCase{" a +  + b + c ", {"a", "b", "c"}}, SplitCase{" + ", {}},
                                         SplitCase{"", {}}, SplitCase{"  ", {}}, SplitCase{"a+b", {"a+b"}},
                                         SplitCase{"gold +5 sword", {"gold +5 sword"}},
                                         SplitCase{"\u3000rope\u00a0 + \u2003shovel", {"rope", "shovel"}},
                                         SplitCase{"solo ", {"solo"}}));

TEST(SplitTrimmed, an_empty_separator_splits_nothing) {
  // An empty string is found at every position, so it cannot serve as a place to cut. The whole
  // text comes back as one piece, still trimmed.
  EXPECT_EQ(split_trimmed(" a + b ", ""), (std::vector<std::string_view>{"a + b"}));
}

}  // namespace
}  // namespace kavra::ui
