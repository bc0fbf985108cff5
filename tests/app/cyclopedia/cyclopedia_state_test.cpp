// The cyclopedia's state: its setters in the order the server's events come, opening and closing,
// the trackers' rows and the house the preview shows.
#include "app/cyclopedia/cyclopedia_state.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

// Checks the cyclopedia's state as a plain value: a test fills a CyclopediaState, passes lists,
// pages or kill counts through the setters and reads the fields back. Many checks concern one
// field's effect on another: a kill count can drop a cached page or a pending name, a new list can
// drop or choose a selection, and opening the window empties the page cache. Nothing is sent from
// here, since toggle_cyclopedia returns its requests to the caller. The builders below set only
// the fields these tests need.
net::BestiaryEntry entry(std::string name, std::uint32_t kills, std::uint32_t to_complete = 100) {
  net::BestiaryEntry e;
  e.name = std::move(name);
  e.kills = kills;
  e.kills_to_complete = to_complete;
  return e;
}

net::KillTask kill_task(std::string name, std::vector<std::string> creatures, net::KillTaskState state) {
  net::KillTask t;
  t.name = std::move(name);
  t.creatures = std::move(creatures);
  t.state = state;
  return t;
}

// The name is what the page is cached under; the stage tells one version of a page from a later
// one.
net::BestiaryDetail page(std::string name, std::uint8_t stage) {
  net::BestiaryDetail d;
  d.name = std::move(name);
  d.stage = stage;
  return d;
}

// Gives every house the same corners, (10, 20) to (14, 26), and floors 6 to 7 with the entrance on
// 7. The preview tests rely on these numbers, both for the expected target and for the values that
// fall just outside.
net::HouseEntry house(std::uint32_t id, net::HouseStatus status) {
  net::HouseEntry h;
  h.id = id;
  h.status = status;
  h.x1 = 10;
  h.y1 = 20;
  h.x2 = 14;
  h.y2 = 26;
  h.lowest_floor = 6;
  h.highest_floor = 7;
  h.start_floor = 7;
  return h;
}

net::HouseList house_list(std::vector<net::HouseEntry> houses, std::uint32_t town = 0) {
  net::HouseList list;
  list.town = town;
  list.houses = std::move(houses);
  return list;
}

// Reduces the requests to their kinds, so one comparison checks number and order. What a query
// carries has to be checked separately.
std::vector<std::uint8_t> request_kinds(const std::vector<CyclopediaRequest>& requests) {
  std::vector<std::uint8_t> out;
  for (const CyclopediaRequest& r : requests) out.push_back(r.kind);
  return out;
}

constexpr std::uint32_t k_max = std::numeric_limits<std::uint32_t>::max();

TEST(ProgressBand, FollowsTheShareOfTheKillsNeeded) {
  struct Case {
    std::uint32_t kills, to_complete;
    std::uint8_t band;
  };
  // Band 1 starts with the first kill, 2 at a tenth, 3 at half and 4 at the full count, so of 100
  // the steps lie at 1, 10, 50 and 100. No kills is band 0 even when none are needed, whereas 5
  // kills of 0 needed is complete.
  for (const Case& c : std::vector<Case>{
           {1, 100, 1},
           {9, 100, 1},
           {10, 100, 2},
           {49, 100, 2},
           {50, 100, 3},
           {99, 100, 3},
           {100, 100, 4},
           {250, 100, 4},
           {0, 100, 0},
           {0, 0, 0},
           {0, k_max, 0},
           {5, 0, 4},
           {k_max, k_max, 4},
           // Products beyond 32 bits: 2k and 10k are taken in 64 bits.
           {k_max / 2 + 1, k_max, 3},
           {k_max / 10 + 1, k_max, 2},
       }) {
    EXPECT_EQ(progress_band(c.kills, c.to_complete), c.band) << c.kills << " of " << c.to_complete;
  }
}

TEST(BestiaryKills, KeepTheCachedPageInsideItsBandAndDropItAcross) {
  CyclopediaState state;
  // Of 100 kills needed, Rat starts with 12 in band 2 and Wolf with 3 in band 1. Only Rat's count
  // changes below, so Wolf's page must survive when Rat's is dropped.
  set_bestiary_list(state, {entry("Rat", 12), entry("Wolf", 3)});
  set_bestiary_detail(state, page("Rat", 2));
  set_bestiary_detail(state, page("Wolf", 1));

  set_bestiary_kills(state, "Rat", 49, 0);  // still band 2
  EXPECT_TRUE(state.details.contains("Rat"));
  set_bestiary_kills(state, "Rat", 50, 0);  // band 3
  EXPECT_FALSE(state.details.contains("Rat"));
  EXPECT_EQ(state.bestiary[0].kills, 50u);
  EXPECT_TRUE(state.details.contains("Wolf"));
  // Without a cached page nothing is dropped and the count still changes.
  set_bestiary_kills(state, "Rat", 100, 0);
  EXPECT_EQ(state.bestiary[0].kills, 100u);
}

TEST(BestiaryKills, APageStillOnItsWayIsAskedForAgainWhenTheBandMoves) {
  CyclopediaState state;
  // Both start in band 1, with 8 and 3 kills of 100. The tenth kill takes either one into band 2,
  // but only the creature named in pending_detail may clear that name.
  set_bestiary_list(state, {entry("Rat", 8), entry("Wolf", 3)});
  // The window asked for both pages; neither has arrived.
  state.pending_detail = "Rat";
  set_bestiary_kills(state, "Rat", 9, 0);  // still band 1
  EXPECT_EQ(state.pending_detail, "Rat");
  set_bestiary_kills(state, "Wolf", 10, 0);  // another creature's band
  EXPECT_EQ(state.pending_detail, "Rat");
  set_bestiary_kills(state, "Rat", 10, 0);  // band 2: the page on its way is out of date
  EXPECT_FALSE(state.pending_detail);
}

TEST(BestiaryKills, ReachOnlyTheFirstEntryAndTheFirstActiveTaskOfTheName) {
  CyclopediaState state;
  set_bestiary_list(state, {entry("Rat", 1), entry("Rat", 1)});
  // The available and the finished task also cover the rat and come first, so it is the Active
  // state that decides, and then the order in the list. The creature's name is compared without
  // regard to case.
  set_task_list(state, {kill_task("Open", {"rat"}, net::KillTaskState::Available),
                        kill_task("Done", {"RAT"}, net::KillTaskState::Done),
                        kill_task("First active", {"Wolf", "rAT"}, net::KillTaskState::Active),
                        kill_task("Second active", {"rat"}, net::KillTaskState::Active)});
  // The two numbers go to different places: 7 to the bestiary entry, 33 to the active task.
  set_bestiary_kills(state, "Rat", 7, 33);
  EXPECT_EQ(state.bestiary[0].kills, 7u);
  EXPECT_EQ(state.bestiary[1].kills, 1u);
  EXPECT_EQ(state.tasks[0].current_kills, 0u);
  EXPECT_EQ(state.tasks[1].current_kills, 0u);
  EXPECT_EQ(state.tasks[2].current_kills, 33u);
  EXPECT_EQ(state.tasks[3].current_kills, 0u);
  // A name that no entry holds still reaches its task.
  set_bestiary_kills(state, "WOLF", 2, 34);
  EXPECT_EQ(state.tasks[2].current_kills, 34u);
}

TEST(BestiaryDetail, ClearsThePendingNameOnlyForItsOwnPage) {
  CyclopediaState state;
  state.pending_detail = "Rat";
  // Case counts here, unlike in the tasks' creature names: a page for "rat" does not answer the
  // request for "Rat".
  set_bestiary_detail(state, page("rat", 1));
  EXPECT_EQ(state.pending_detail, "Rat");
  set_bestiary_detail(state, page("Rat", 1));
  EXPECT_FALSE(state.pending_detail);
  // A later page must replace the cached one. An insert that keeps an existing key would leave
  // stage 1 in place.
  set_bestiary_detail(state, page("Rat", 3));
  EXPECT_EQ(state.details.at("Rat").stage, 3);
}

TEST(Setters, BestiaryKeepsAPresentSelectionAndAutoselectsTheFirstSeen) {
  CyclopediaState state;
  state.autoselect = true;
  // An empty list offers nothing to select, and autoselect has to stay on so that the next list
  // can still choose.
  set_bestiary_list(state, {});
  EXPECT_FALSE(state.selected_creature);
  // The first entry with any kills is chosen, not the one with the most: Rat has 2 and Wolf 5.
  set_bestiary_list(state, {entry("Bat", 0), entry("Rat", 2), entry("Wolf", 5)});
  EXPECT_EQ(state.selected_creature, "Rat");
  state.bestiary_page = 3;
  // Rat is missing from this list, yet the selection and the page number stay. The quest and house
  // lists below drop a selection they do not hold.
  set_bestiary_list(state, {entry("Wolf", 5)});
  EXPECT_EQ(state.selected_creature, "Rat");
  EXPECT_EQ(state.bestiary_page, 3u);

  CyclopediaState unseen;
  unseen.autoselect = true;
  // With no creature seen yet, the choice falls back to the first entry.
  set_bestiary_list(unseen, {entry("Bat", 0), entry("Rat", 0)});
  EXPECT_EQ(unseen.selected_creature, "Bat");

  CyclopediaState manual;
  set_bestiary_list(manual, {entry("Bat", 4)});
  EXPECT_FALSE(manual.selected_creature);
}

TEST(Setters, QuestLogDropsAnUnlistedSelectionAndMarksItselfLoaded) {
  CyclopediaState state;
  state.selected_quest = 7;
  net::QuestEntry seven;
  seven.id = 7;
  set_quest_list(state, {seven});
  EXPECT_EQ(state.selected_quest, 7);
  EXPECT_TRUE(state.quests_loaded);
  // An empty log drops the selection, as quest 7 is no longer listed.
  set_quest_list(state, {});
  EXPECT_FALSE(state.selected_quest);
  set_task_list(state, {});
  EXPECT_TRUE(state.tasks_loaded);
}

TEST(Setters, HouseListKeepsAListedSelectionAndAutoselectsOnlyWithoutOne) {
  // Differs from the clock's epoch, so the check of houses_received_at cannot pass on an untouched
  // default.
  const auto at = CyclopediaClock::time_point{} + std::chrono::seconds(90);
  struct Case {
    std::optional<std::uint32_t> selected;
    bool autoselect;
    std::optional<std::uint32_t> after;
  };
  // House 3 000 000 000 lies beyond 2^31: it still matches.
  const std::vector<net::HouseEntry> houses = {house(1, net::HouseStatus::Free), house(2, net::HouseStatus::Owned),
                                               house(3'000'000'000u, net::HouseStatus::Auction)};
  // The order of steps shows in the row with 9 and autoselect: the unlisted house is dropped
  // first, and only the empty selection that remains lets the auction be chosen.
  for (const Case& c : std::vector<Case>{
           {1, true, 1},                             // kept even under autoselect with an auction running
           {3'000'000'000u, false, 3'000'000'000u},  // kept
           {9, false, std::nullopt},                 // dropped
           {9, true, 3'000'000'000u},                // dropped, then the running auction
           {std::nullopt, true, 3'000'000'000u},     // none before: the running auction
           {std::nullopt, false, std::nullopt},
       }) {
    CyclopediaState state;
    state.selected_house = c.selected;
    state.autoselect = c.autoselect;
    // House 1 is in the list, and the new list must clear the bid all the same.
    state.bid_house = 1;
    set_house_list(state, house_list(houses), at);
    EXPECT_EQ(state.selected_house, c.after) << c.selected.value_or(0) << " " << c.autoselect;
    EXPECT_FALSE(state.bid_house);
    ASSERT_TRUE(state.houses);
    EXPECT_EQ(state.houses_received_at, at);
  }
  CyclopediaState without_auction;
  without_auction.autoselect = true;
  // Houses have no fallback to the first entry as the bestiary does: with no auction in the list,
  // nothing is selected.
  set_house_list(without_auction, house_list({house(1, net::HouseStatus::Free)}), at);
  EXPECT_FALSE(without_auction.selected_house);
}

TEST(ToggleCyclopedia, OpeningAsksForTheListsAndTheTabsDataAndEmptiesThePageCache) {
  struct Case {
    CyclopediaTab tab;
    bool houses;
    std::vector<std::uint8_t> kinds;
  };
  // Kinds 0, 1 and 10 are asked for on each of these tabs; Houses adds 4 and Titles adds 7 at the
  // end. The two Houses rows differ only in whether a list, and with it a town, is already there.
  for (const Case& c : std::vector<Case>{
           {CyclopediaTab::Bestiary, false, {0, 1, 10}},
           {CyclopediaTab::Quests, false, {0, 1, 10}},
           {CyclopediaTab::Houses, false, {0, 1, 10, 4}},
           {CyclopediaTab::Houses, true, {0, 1, 10, 4}},
           {CyclopediaTab::Titles, false, {0, 1, 10, 7}},
       }) {
    CyclopediaState state;
    state.tab = c.tab;
    if (c.houses) state.houses = house_list({}, 42);
    state.details.emplace("Rat", page("Rat", 1));
    state.pending_detail = "Wolf";
    const std::vector<CyclopediaRequest> opened = toggle_cyclopedia(state);
    EXPECT_TRUE(state.open);
    EXPECT_EQ(request_kinds(opened), c.kinds);
    EXPECT_TRUE(state.details.empty());
    EXPECT_FALSE(state.pending_detail);
    if (c.tab == CyclopediaTab::Houses) {
      // The tab's own request comes last, so back() is the house query. It repeats the town of the
      // list already held, 42, and asks for town 0 when there is none.
      EXPECT_EQ(std::get<net::cyclopedia_query::ListHouses>(opened.back().query).town_id, c.houses ? 42u : 0u);
    }
  }
}

TEST(ToggleCyclopedia, ClosingAsksNothingAndKeepsEverything) {
  CyclopediaState state;
  state.open = true;
  state.tab = CyclopediaTab::Houses;
  state.selected_creature = "Rat";
  state.bestiary_search = "ra";
  state.bestiary_page = 2;
  state.details.emplace("Rat", page("Rat", 1));
  state.pending_detail = "Rat";
  // The cached page and the pending name outlast closing; it is the next opening that empties
  // them.
  EXPECT_TRUE(toggle_cyclopedia(state).empty());
  EXPECT_FALSE(state.open);
  EXPECT_EQ(state.tab, CyclopediaTab::Houses);
  EXPECT_EQ(state.selected_creature, "Rat");
  EXPECT_EQ(state.bestiary_search, "ra");
  EXPECT_EQ(state.bestiary_page, 2u);
  EXPECT_TRUE(state.details.contains("Rat"));
  EXPECT_EQ(state.pending_detail, "Rat");
}

TEST(Autoselect, IsOnWhenTheTextHoldsSelectInThatCase) {
  struct Case {
    std::string_view text;
    bool on;
  };
  // A plain substring is enough: "cyclopediaselect" counts without a separator.
  for (const Case& c : std::vector<Case>{
           {"cyclopedia,select", true}, {"cyclopediaselect", true}, {"cyclopedia Select", false}, {"", false}}) {
    CyclopediaState state;
    // Starts from the opposite value, so the call has to write false as well as true.
    state.autoselect = !c.on;
    set_cyclopedia_autoselect(state, c.text);
    EXPECT_EQ(state.autoselect, c.on) << c.text;
  }
}

TEST(HousePreviewTarget, NeedsTheOpenHousesTabWithAListedSelection) {
  CyclopediaState state;
  state.open = true;
  state.tab = CyclopediaTab::Houses;
  state.houses = house_list({house(5, net::HouseStatus::Free)});
  state.selected_house = 5;
  // The corners come first, then the house's id 5 and the floor 7.
  const HousePreviewTarget expected{10, 20, 14, 26, 5, 7};
  EXPECT_EQ(house_preview_target(state), expected);

  // Each copy breaks exactly one condition of the valid state above. The last two turn the area
  // round: x1 = 15 lies beyond x2 = 14, and y1 = 27 beyond y2 = 26.
  CyclopediaState closed = state;
  closed.open = false;
  CyclopediaState other_tab = state;
  other_tab.tab = CyclopediaTab::Bestiary;
  CyclopediaState unlisted = state;
  unlisted.selected_house = 6;
  CyclopediaState no_list = state;
  no_list.houses.reset();
  CyclopediaState reversed_x = state;
  reversed_x.houses->houses[0].x1 = 15;
  CyclopediaState reversed_y = state;
  reversed_y.houses->houses[0].y1 = 27;
  for (const CyclopediaState* none : {&closed, &other_tab, &unlisted, &no_list, &reversed_x, &reversed_y}) {
    EXPECT_FALSE(house_preview_target(*none));
  }
}

TEST(HousePreviewTarget, ShowsTheChosenFloorOfItsOwnHouseElseTheEntryFloorWithinItsRange) {
  struct Case {
    std::uint8_t entry_floor;
    std::optional<std::pair<std::uint32_t, std::uint8_t>> chosen;
    std::uint8_t floor;
  };
  // A chosen floor is a pair of house id and floor, and counts only for that house. It is taken as
  // it is: 4 is shown although the house spans 6 to 7. Only the entry floor is checked against the
  // range, and outside it the lowest floor is used, not the nearest: 8 gives 6.
  for (const Case& c : std::vector<Case>{
           {7, std::nullopt, 7},
           {6, std::nullopt, 6},
           {8, std::nullopt, 6},  // above the highest floor: the lowest
           {5, std::nullopt, 6},  // below the lowest floor: the lowest
           {7, std::pair<std::uint32_t, std::uint8_t>{5, 4}, 4},
           {7, std::pair<std::uint32_t, std::uint8_t>{9, 4}, 7},  // another house's choice
       }) {
    CyclopediaState state;
    state.open = true;
    state.tab = CyclopediaTab::Houses;
    state.houses = house_list({house(5, net::HouseStatus::Free)});
    state.houses->houses[0].start_floor = c.entry_floor;
    state.selected_house = 5;
    state.preview_floor = c.chosen;
    // Must stop the test when there is no target, because the next line dereferences it.
    ASSERT_TRUE(house_preview_target(state));
    EXPECT_EQ(house_preview_target(state)->floor, c.floor) << int{c.entry_floor};
  }
}

TEST(Trackers, RowsFollowTheActiveTaskAndTheTrackedNamesInOrder) {
  CyclopediaState state;
  set_bestiary_list(state, {entry("Rat", 3, 250), entry("Wolf", 9, 500)});
  net::KillTask active = kill_task("Rats", {"Rat"}, net::KillTaskState::Active);
  active.current_kills = 4;
  active.required_kills = 50;
  set_task_list(state, {kill_task("Open", {"Wolf"}, net::KillTaskState::Available), active});
  // Rows follow this order, not the bestiary's, so Wolf comes before Rat. Ghost has no bestiary
  // entry and gives no row.
  state.tracked_creatures = {"Wolf", "Ghost", "Rat"};
  state.track_active_task = true;
  EXPECT_EQ(active_task_tracker_rows(state),
            (std::vector<KillTrackerRow>{
                {"Rats", {}, 4, 50, true}, {"Wolf", {}, 9, 500, false}, {"Rat", {}, 3, 250, false}}));
  // Takes away the active task, which was last in the list. The remaining available task gives no
  // row, so only Wolf and Rat are left.
  state.tasks.pop_back();
  EXPECT_EQ(active_task_tracker_rows(state).size(), 2u);

  net::QuestEntry cave;
  cave.id = 1;
  cave.name = "The Cave";
  set_quest_list(state, {cave});
  // A tracked name that the quest log does not hold is passed over, without an empty row in its
  // place.
  state.tracked_quests = {"Unknown", "The Cave"};
  EXPECT_EQ(tracked_quest_rows(state), std::vector<net::QuestEntry>{cave});
}

}  // namespace
}  // namespace kavra::app
