/*
 * Works out the display order of guild members, houses and quests, and makes the labels and
 * derived lists that go with them. In a comparison, less means shown earlier; the row orders add
 * the direction held in TableSort, and the sorts hand them to a stable sort. The sorts arrange
 * indices, not records, so an index is good only for the span it was made from. The house table
 * takes its calls in order: filter_house_indices, sort_house_indices, then house_table_rows, the
 * last two with the same elapsed seconds so that the times shown match the order.
 */
#include "ui/list_orders.hpp"

#include <limits>

#include "core/text.hpp"

namespace kavra::ui {

// ---------------------------------------------------------------------------
// [SECTION] Text comparison
// ---------------------------------------------------------------------------

namespace {

std::weak_ordering bytes_order(std::string_view a, std::string_view b) {
  // string_view compares through char_traits<char>, which orders chars as
  // unsigned bytes, a prefix first.
  const int c = a.compare(b);
  // Only the sign of the result counts; compare does not fix its size.
  if (c < 0) return std::weak_ordering::less;
  if (c > 0) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

// T needs an order that ranks every pair, as integers, bool and enums have: for floating point <=>
// gives partial_ordering, which does not convert to the return type.
template <class T>
std::weak_ordering number_order(T a, T b) {
  return a <=> b;
}

// Swaps less and greater but leaves equivalent alone, so full ties keep their stored order in both
// directions.
std::weak_ordering reverse(std::weak_ordering order) { return 0 <=> order; }

// Sort key of a house with no value in the sorted column: last when ascending, first when
// reversed.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::weak_ordering compare_case_insensitive(std::string_view a, std::string_view b) {
  // The lowered strings are temporaries that live until this whole expression is done, so the
  // views into them stay valid during the comparison.
  return bytes_order(core::to_lower(a), core::to_lower(b));
}

// ---------------------------------------------------------------------------
// [SECTION] Sortable table headers
// ---------------------------------------------------------------------------

ShortText<32> sort_header_label(const HeaderColumn& column, const TableSort& sort) {
  // Matches the column number, not the cell's position: NAME is the guild header's first cell but
  // stands for column 1.
  if (column.column != sort.sort_column) return ShortText<32>("{}", column.title);
  return ShortText<32>("{} {}", column.title, sort.sort_descending ? "^" : "v");
}

void click_sort_header(TableSort& sort, std::uint8_t column) {
  // With column 2 ascending, a click on 2 makes it descending; a click on 4 then gives 4
  // ascending.
  if (column == sort.sort_column) {
    sort.sort_descending = !sort.sort_descending;
  } else {
    sort.sort_column = column;
    sort.sort_descending = false;
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Guild member table
// ---------------------------------------------------------------------------

std::weak_ordering compare_guild_members(std::uint8_t column, const GuildMember& a, const GuildMember& b) {
  std::weak_ordering first = std::weak_ordering::equivalent;
  switch (static_cast<GuildColumn>(column)) {
    case GuildColumn::Name:
      // Returns at once, since the tie-break below would only repeat this comparison.
      return compare_case_insensitive(a.name, b.name);
    case GuildColumn::Level:
      // The arguments are swapped: levels 80 and 50 compare as 50 with 80, which is less, so the
      // 80 goes first.
      first = number_order(b.level, a.level);  // higher first
      break;
    case GuildColumn::Vocation:
      first = compare_case_insensitive(a.vocation, b.vocation);
      break;
    case GuildColumn::Status:
      first = number_order(b.online, a.online);  // online first
      break;
    case GuildColumn::Rank:
    default:
      first = number_order(b.rank, a.rank);  // higher first
      break;
  }
  if (first != 0) return first;
  return compare_case_insensitive(a.name, b.name);
}

std::weak_ordering guild_member_order(const TableSort& sort, const GuildMember& a, const GuildMember& b) {
  const std::weak_ordering order = compare_guild_members(sort.sort_column, a, b);
  // Ascending already puts high levels and ranks first, so descending shows the lowest first. Ties
  // turn round too: Anna and Bert, both level 50, become Bert, Anna.
  return sort.sort_descending ? reverse(order) : order;
}

void sort_guild_members(std::span<const GuildMember> members, const TableSort& sort, std::vector<std::size_t>& rows) {
  rows.clear();
  // Starts again from stored order, so ties never depend on how the rows were sorted before.
  for (std::size_t i = 0; i < members.size(); ++i) rows.push_back(i);
  std::ranges::stable_sort(
      rows, [&](std::size_t a, std::size_t b) { return guild_member_order(sort, members[a], members[b]) < 0; });
}

// ---------------------------------------------------------------------------
// [SECTION] House table
// ---------------------------------------------------------------------------

std::uint64_t house_seconds_left(const HouseEntry& house, std::uint64_t elapsed_seconds) {
  const std::uint64_t left = house.seconds_left;
  // Tested before subtracting because the values are unsigned: 30 left after 45 elapsed would wrap
  // to a huge number instead of giving 0.
  return left > elapsed_seconds ? left - elapsed_seconds : 0;
}

namespace {

std::uint64_t bid_key(const HouseEntry& house) {
  switch (house.status) {
    case HouseStatus::Auction:
      return house.leading_bid;
    case HouseStatus::Free:
      return house.minimum_bid;
    default:
      // Owned houses have no amount to compare, so they gather at one end and order by name among
      // themselves.
      return kLargest;
  }
}

std::uint64_t ends_key(const HouseEntry& house, std::uint64_t seconds_left) {
  // An auction whose time has run out has key 0 and leads the ascending order, while houses
  // without an auction share the largest key.
  return house.status == HouseStatus::Auction ? seconds_left : kLargest;
}

}  // namespace

std::weak_ordering compare_house_rows(std::uint8_t column, const HouseEntry& a, const HouseEntry& b,
                                      std::uint64_t a_seconds_left, std::uint64_t b_seconds_left) {
  std::weak_ordering first = std::weak_ordering::equivalent;
  switch (static_cast<HouseColumn>(column)) {
    case HouseColumn::Sqm:
      first = number_order(a.size, b.size);
      break;
    case HouseColumn::Status:
      // Statuses rank by their enumerator values; the owner decides only within one status, and
      // the name only after that.
      first = number_order(a.status, b.status);
      if (first == 0) first = compare_case_insensitive(a.owner, b.owner);
      break;
    case HouseColumn::Bid:
      first = number_order(bid_key(a), bid_key(b));
      break;
    case HouseColumn::Ends:
      first = number_order(ends_key(a, a_seconds_left), ends_key(b, b_seconds_left));
      break;
    case HouseColumn::House:
    default:
      // Leaves the result equivalent, so the name comparison below does all the work.
      break;
  }
  if (first != 0) return first;
  return compare_case_insensitive(a.name, b.name);
}

std::weak_ordering house_row_order(const TableSort& sort, std::uint64_t elapsed_seconds, const HouseEntry& a,
                                   const HouseEntry& b) {
  // Both houses use the same elapsed time, which keeps the order consistent through a sort.
  // Auctions with 30 and 40 seconds left both reach 0 after 45 and then order by name.
  const std::weak_ordering order = compare_house_rows(sort.sort_column, a, b, house_seconds_left(a, elapsed_seconds),
                                                      house_seconds_left(b, elapsed_seconds));
  return sort.sort_descending ? reverse(order) : order;
}

bool house_matches_search(std::string_view needle, const HouseEntry& house) {
  // The needle is used as given; only the house's texts are lower-cased here, so the caller must
  // have prepared it.
  if (needle.empty()) return true;
  return core::to_lower(house.name).find(needle) != std::string::npos ||
         core::to_lower(house.owner).find(needle) != std::string::npos;
}

void filter_house_indices(std::span<const HouseEntry> houses, std::uint8_t show_filter, std::string_view search,
                          std::vector<std::size_t>& out) {
  out.clear();
  // Prepared once for all houses. A search of nothing but blanks becomes empty and so passes every
  // house.
  const std::string needle = core::to_lower(core::trim(search));
  for (std::size_t i = 0; i < houses.size(); ++i) {
    const HouseEntry& house = houses[i];
    const HouseStatus status = house.status;
    bool shown = true;
    switch (static_cast<HouseShowFilter>(show_filter)) {
      case HouseShowFilter::WithoutOwner:
        // Houses up for auction count as without owner, so they pass this filter as well as the
        // auction one.
        shown = status != HouseStatus::Owned;
        break;
      case HouseShowFilter::AuctionsRunning:
        shown = status == HouseStatus::Auction;
        break;
      case HouseShowFilter::Owned:
        shown = status == HouseStatus::Owned;
        break;
      case HouseShowFilter::All:
      default:
        break;
    }
    // The status test comes first because it is cheap; the search lower-cases strings for each
    // house that gets there.
    if (!shown) continue;
    if (!house_matches_search(needle, house)) continue;
    // Indices go out in ascending order, which is what makes ties in the later stable sort fall
    // back to list order.
    out.push_back(i);
  }
}

std::vector<std::size_t> filter_house_indices(std::span<const HouseEntry> houses, std::uint8_t show_filter,
                                              std::string_view search) {
  std::vector<std::size_t> out;
  filter_house_indices(houses, show_filter, search, out);
  return out;
}

void sort_house_indices(std::vector<std::size_t>& indices, std::span<const HouseEntry> houses, const TableSort& sort,
                        std::uint64_t elapsed_seconds) {
  if (indices.size() < 2) return;
  // Each index must lie within houses, since the lookups are not bounds-checked.
  std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
    return house_row_order(sort, elapsed_seconds, houses[a], houses[b]) < 0;
  });
}

std::vector<HouseRow> house_table_rows(std::span<const HouseEntry> houses, std::span<const std::size_t> sorted,
                                       std::uint64_t elapsed_seconds) {
  std::vector<HouseRow> rows;
  rows.reserve(sorted.size());
  for (std::size_t index : sorted) {
    const HouseEntry& house = houses[index];
    // Each row takes its own copy of the entry, in the order of the sorted indices.
    rows.push_back(HouseRow{house, house_seconds_left(house, elapsed_seconds)});
  }
  return rows;
}

// ---------------------------------------------------------------------------
// [SECTION] Quest list
// ---------------------------------------------------------------------------

std::weak_ordering quest_row_order(const QuestEntry& a, const QuestEntry& b) {
  // false orders before true, so a quest not yet completed comes first whatever its id.
  if (a.completed != b.completed) return number_order(a.completed, b.completed);  // open first
  return number_order(a.id, b.id);
}

void quest_order_indices(std::span<const QuestEntry> quests, std::vector<std::size_t>& out) {
  out.clear();
  for (std::size_t i = 0; i < quests.size(); ++i) out.push_back(i);
  if (out.size() < 2) return;
  std::stable_sort(out.begin(), out.end(),
                   [&](std::size_t a, std::size_t b) { return quest_row_order(quests[a], quests[b]) < 0; });
}

std::vector<std::size_t> quest_order_indices(std::span<const QuestEntry> quests) {
  std::vector<std::size_t> out;
  quest_order_indices(quests, out);
  return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Release notes in the chosen language
// ---------------------------------------------------------------------------

std::vector<ReleaseNotesEntry> translated_release_notes(std::span<const ReleaseNotesEntry> english,
                                                        ReleaseNotesLanguage language,
                                                        const ReleaseNotesSource& built_in_notes) {
  std::vector<ReleaseNotesEntry> out(english.begin(), english.end());
  // Calling an empty std::function would throw, so without a source the English copies are
  // returned.
  if (language == ReleaseNotesLanguage::English || !built_in_notes) return out;
  const std::vector<ReleaseNotesEntry> translated = built_in_notes(language);
  for (ReleaseNotesEntry& entry : out) {
    for (const ReleaseNotesEntry& candidate : translated) {
      // A match without lines does not end the search: a later candidate of the same version may
      // still be used. The whole entry is replaced, not just its lines.
      if (candidate.version == entry.version && !candidate.lines.empty()) {
        entry = candidate;
        break;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// [SECTION] Joined name lists
// ---------------------------------------------------------------------------

std::vector<std::string_view> split_trimmed(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  auto take = [&](std::string_view piece) {
    piece = core::trim(piece);
    if (!piece.empty()) pieces.push_back(piece);
  };
  // An empty separator is found at every position and would never move start on, so the loop below
  // would not end.
  if (separator.empty()) {
    take(text);
    return pieces;
  }
  // For "Anna, ,Bert" and "," the pieces are "Anna", " " and "Bert"; the middle one trims to
  // nothing and is skipped.
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // start is at most text.size(), so substr cannot throw; text ending in a separator leaves an
      // empty last piece, which take drops.
      take(text.substr(start));
      break;
    }
    take(text.substr(start, at - start));
    start = at + separator.size();
  }
  return pieces;
}

}  // namespace kavra::ui
