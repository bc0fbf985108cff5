// The battle list: which creatures it lists, their order, the sort buttons, the rows' clicks and
// what the game-view layer sends for them.
#include "app/windows/battle_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "app/windows/battle_list_app.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// The lists judge a creature's kind by its id: small offsets from k_player count as players, those
// from k_monster as monsters.
constexpr std::uint32_t k_player = 0x10;
constexpr std::uint32_t k_monster = 0x40000001;

// Stands on floor 7, the floor the listings ask for, and has an outfit with a look, so it is shown
// unless a test changes it.
net::CreatureInfo creature(std::uint32_t id, std::int32_t x, std::int32_t y, std::string name = "c",
                           std::uint8_t health = 100) {
  net::CreatureInfo c;
  c.id = id;
  c.name = std::move(name);
  c.position = {x, y, 7};
  c.health = health;
  c.outfit.looktype = 128;
  return c;
}

// A view of 320 × 320 points whose edges fall on the middles of tiles 0 and 10.
constexpr BattleView k_view{0.0f, 0.0f, 320.0f, 320.0f, {176.0f, 176.0f}, 1.0f};

// Holds everything visible_creatures reads, so that a test changes one field and lists again.
struct Listing {
  CreatureTable table;
  std::vector<std::uint32_t> order;
  BattleFilter filter;
  KnownVocations vocations;
  AskedIds asked;
  std::vector<std::uint32_t> needing;

  void add(net::CreatureInfo c) {
    // The order is kept apart from the table, as the listing must follow the sequence in which
    // creatures were added. Adding the same id twice would put it into the order twice.
    order.push_back(c.id);
    table.emplace(c.id, std::move(c));
  }
  std::vector<std::uint32_t> ids(std::optional<BattleView> view = k_view) {
    // Cleared so that the ids found afterwards are those this one call wants to ask about.
    needing.clear();
    std::vector<std::uint32_t> out;
    for (const net::CreatureInfo* c : visible_creatures(table, order, 7, view, filter, vocations, asked, needing)) {
      out.push_back(c->id);
    }
    return out;
  }
};

TEST(BattleListing, KeepsTheSnapshotOrderAndSkipsWhatIsNotShown) {
  Listing l;
  l.add(creature(0x80000001, 5, 5));      // never listed
  l.add(creature(k_monster + 1, 10, 0));  // right edge
  l.add(creature(k_monster + 2, 11, 5));  // past the right edge
  net::CreatureInfo upstairs = creature(k_monster + 3, 5, 5);
  upstairs.position.z = 6;
  l.add(upstairs);
  net::CreatureInfo ghost = creature(k_monster + 4, 5, 5);
  // A fresh outfit drops the look set by the helper. An invisible monster is left out, while the
  // invisible player further down stays listed.
  ghost.outfit = net::Outfit{};
  ghost.outfit.invisible = true;
  l.add(ghost);
  net::CreatureInfo hidden_player = creature(k_player + 5, 0, 10);  // bottom-left corner
  hidden_player.outfit = net::Outfit{};
  hidden_player.outfit.invisible = true;
  l.add(hidden_player);
  l.add(creature(k_player + 6, 3, 3));
  // Left are the monster on the right edge, the invisible player on the corner and the plain
  // player, in the order they were added.
  EXPECT_EQ(l.ids(), (std::vector<std::uint32_t>{k_monster + 1, k_player + 5, k_player + 6}));
  // Without a game view nothing counts as visible, whatever the table holds.
  EXPECT_TRUE(l.ids(std::nullopt).empty());
}

TEST(BattleListing, FilterBySkullKindAndVocation) {
  Listing l;
  net::CreatureInfo skulled = creature(k_player + 1, 1, 1);
  skulled.skull = 3;
  l.add(skulled);
  l.add(creature(k_player + 2, 2, 2));
  l.add(creature(k_monster, 3, 3));
  // This takes out the first player, who has a skull; the next setting takes out the monster.
  l.filter.skull = ui::SkullFilter::Without;
  l.filter.show_monsters = false;
  EXPECT_EQ(l.ids(), (std::vector<std::uint32_t>{k_player + 2}));

  // An unknown vocation passes every box and is asked for once; a known one follows its box.
  l.filter = BattleFilter{};
  l.filter.vocations = {false, false, false, false, false};
  EXPECT_EQ(l.ids(), (std::vector<std::uint32_t>{k_player + 1, k_player + 2, k_monster}));
  // Monsters pass the vocation boxes without a question, so only the two players are asked about.
  EXPECT_EQ(l.needing, (std::vector<std::uint32_t>{k_player + 1, k_player + 2}));
  // Stands for the request having been sent; ids in this set are not wanted again.
  l.asked = {k_player + 1, k_player + 2};
  // Box 4 is off, which hides the first player. Number 9 has no box among the five, so the second
  // stays.
  l.vocations = {{k_player + 1, 4}, {k_player + 2, 9}};  // a knight, and a vocation beyond the boxes
  EXPECT_EQ(l.ids(), (std::vector<std::uint32_t>{k_player + 2, k_monster}));
  EXPECT_TRUE(l.needing.empty());
  l.filter.vocations[4] = true;
  EXPECT_EQ(l.ids(), (std::vector<std::uint32_t>{k_player + 1, k_player + 2, k_monster}));
}

TEST(BattleOrder, AppearanceHealthNameAndTies) {
  const net::CreatureInfo a = creature(5, 1, 1, "bob", 50);
  const net::CreatureInfo b = creature(3, 1, 1, "Carl", 50);
  const net::CreatureInfo c = creature(9, 1, 1, "anna", 20);
  AppearanceTable appearances;
  std::uint64_t next = 0;
  std::vector<const net::CreatureInfo*> rows{&a, &b, &c};
  // Stamps the three in the order bob, Carl, anna; the sort without a key goes by these stamps.
  update_appearances(appearances, next, rows);

  const auto ordered = [&](BattleSort sort) {
    // Starts from the reverse of the appearance order, so leaving the rows untouched would not
    // pass as sorting by appearance.
    std::vector<const net::CreatureInfo*> sorted{&c, &b, &a};
    sort_battle_rows(sorted, sort, {1, 1, 7}, appearances);
    std::vector<std::uint32_t> ids;
    for (const auto* row : sorted) ids.push_back(row->id);
    return ids;
  };
  // The direction is 1 here and 0 in the last check, yet both give oldest first: without a key the
  // direction does not count.
  EXPECT_EQ(ordered({k_no_battle_sort, 1}), (std::vector<std::uint32_t>{5, 3, 9}));
  // Equal health: the lower id first in both directions.
  EXPECT_EQ(ordered({0, 0}), (std::vector<std::uint32_t>{9, 3, 5}));
  EXPECT_EQ(ordered({0, 1}), (std::vector<std::uint32_t>{3, 5, 9}));
  // Case is ignored: anna, bob, Carl. By bytes the capital C would come first.
  EXPECT_EQ(ordered({2, 0}), (std::vector<std::uint32_t>{9, 5, 3}));

  // One leaves the list and comes back: it is placed after those shown.
  std::vector<const net::CreatureInfo*> without_a{&b, &c};
  // Bob's stamp is dropped while he is away, so the next update gives him a new and higher one.
  update_appearances(appearances, next, without_a);
  update_appearances(appearances, next, rows);
  EXPECT_EQ(ordered({k_no_battle_sort, 0}), (std::vector<std::uint32_t>{3, 9, 5}));
}

TEST(BattleSortButtons, CycleAscendingDescendingAppearance) {
  struct Case {
    BattleSort from;
    std::uint8_t column;
    BattleSort to;
  };
  // One column goes from ascending to descending and then back to no sort. A click on another
  // column starts that one ascending, whatever direction was in force.
  const Case cases[] = {
      {{k_no_battle_sort, 0}, 0, {0, 0}},
      {{0, 0}, 0, {0, 1}},
      {{0, 1}, 0, {k_no_battle_sort, 0}},
      {{0, 1}, 2, {2, 0}},
  };
  for (const Case& c : cases) {
    BattleSort sort = c.from;
    cycle_battle_sort(sort, c.column);
    // The casts make the small integers print as numbers rather than as characters.
    EXPECT_EQ(sort, c.to) << int(c.from.key) << "/" << int(c.from.direction) << " + " << int(c.column);
  }
}

TEST(BattleRows, NamesAreCutWithDotsToTheirWidth) {
  const auto ten_per_character = [](std::string_view text) { return 10.0f * static_cast<float>(text.size()); };
  EXPECT_EQ(shortened_name("", 110.0f, ten_per_character), "");
  // Eleven characters at 10 each are exactly 110; a name that just fits is not cut.
  EXPECT_EQ(shortened_name("abcdefghijk", 110.0f, ten_per_character), "abcdefghijk");
  // The dots take 30 of the 110, which leaves 80 for eight letters.
  EXPECT_EQ(shortened_name("abcdefghijkl", 110.0f, ten_per_character), "abcdefgh...");
  // Seven letters and the dots need 100; an eighth would need 110 and pass the 101.
  EXPECT_EQ(shortened_name("abcdefghijkl", 101.0f, ten_per_character), "abcdefg...");
  // The dots alone need 30 and are still shown when the width is less.
  EXPECT_EQ(shortened_name("abcdef", 20.0f, ten_per_character), "...");
  // Characters, not bytes, are taken off: "é" is two bytes.
  const auto per_character = [](std::string_view text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
    // characters.
    return 10.0f * static_cast<float>(std::ranges::count_if(text, [](char ch) { return (ch & 0xC0) != 0x80; }));
  };
  // Five characters need 50. One and the dots make exactly 40.
  EXPECT_EQ(shortened_name("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 40.0f, per_character), "\xC3\xA9...");
}

// The cut is one of the name's drawn form: accents joined to their letters, three at most on one,
// and a name longer than a name shows cut as one too wide.
TEST(BattleRows, NamesAreCutInTheirDrawnForm) {
  // Counts code points, so an accent that was not joined to its letter adds to the width like a
  // letter.
  const auto one_per_character = [](std::string_view text) {
    return static_cast<float>(std::ranges::count_if(text, [](char ch) { return (ch & 0xC0) != 0x80; }));
  };
  std::string stacked = "a";
  // Far more accents than the drawn form keeps; the text after them must still be found.
  for (int i = 0; i < 30000; ++i) stacked += "\u0301";
  stacked += " lit";
  struct Case {
    std::string name;
    float width;
    std::string shown;
  };
  // The first accent joins the a and two more stay, so with " lit" the name is 7 wide. At width 5
  // the cut falls between the accents: the joined letter, one accent and the dots. A hundred
  // letters would fit the 110 but are still cut to 63 and the dots, while 64 letters pass whole.
  const Case cases[] = {
      {stacked, 110.0f, "\u00E1\u0301\u0301 lit"},
      {stacked, 5.0f, "\u00E1\u0301..."},
      {"E\u0302\u0301ch A\u0301nna", 110.0f, "\u1EBEch \u00C1nna"},
      {"E\u0302\u0301ch A\u0301nna", 6.0f, "\u1EBEch..."},
      {std::string(100, 'i'), 110.0f, std::string(63, 'i') + "..."},
      {std::string(64, 'i'), 110.0f, std::string(64, 'i')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortened_name(c.name, c.width, one_per_character), c.shown) << c.shown << " at " << c.width;
  }
}

TEST(BattleRows, HealthBarLengthAndColour) {
  struct Case {
    std::uint8_t percent;
    float length;
    std::uint32_t colour;
  };
  // The values sit on both sides of each colour's limit: 95, 60, 30, 10 and 4. The length is 1.2
  // per percent, so 94 gives 112.8, and 255 is held to the full 120.
  const Case cases[] = {{100, 120.0f, 0xff00c000}, {95, 114.0f, 0xff00c000}, {94, 112.8f, 0xff60c060},
                        {60, 72.0f, 0xff60c060},   {59, 70.8f, 0xffc0c000},  {30, 36.0f, 0xffc0c000},
                        {29, 34.8f, 0xffc03030},   {10, 12.0f, 0xffc03030},  {9, 10.8f, 0xffc00000},
                        {4, 4.8f, 0xffc00000},     {3, 3.6f, 0xff600000},    {255, 120.0f, 0xff00c000}};
  for (const Case& c : cases) {
    EXPECT_NEAR(health_bar_length(c.percent), c.length, 0.001f) << int(c.percent);
    EXPECT_EQ(health_bar_colour(c.percent), c.colour) << int(c.percent);
  }
}

// ---------------------------------------------------------------------------------------------
// The window, driven headless.
// ---------------------------------------------------------------------------------------------

class BattleWindow : public ::testing::Test {
 protected:
  // The body runs once a frame and reads the members below at that moment, so a test changes a
  // member and then draws a frame to see its effect.
  BattleWindow() {
    listing.add(creature(k_player + 1, 2, 2, "Ann", 40));
    listing.add(creature(k_monster, 3, 3, "Rat", 90));
    driver.set_body([this] {
      out = {};
      // The values go in by position, so their order must match the struct. Clicks on the sort
      // buttons and the filter menu write through to the members given here.
      const BattleListInputs in{opacity,        sort,
                                listing.filter, appearances,
                                next,           listing.vocations,
                                listing.asked,  listing.table,
                                listing.order,  7,
                                view,           {5, 5, 7},
                                attack_target,  std::nullopt,
                                std::nullopt,   use_with_waiting,
                                nullptr,        nullptr};
      // A fixed place and size keep the rows and buttons where the driver's clicks can reach them.
      ImGui::SetNextWindowPos(ImVec2(10, 10));
      ImGui::SetNextWindowSize(ImVec2(220, 300));
      ImGui::Begin("battle", nullptr, ImGuiWindowFlags_NoTitleBar);
      battle_list_window_body(in, out);
      ImGui::End();
      // The outputs are reset at the start of each frame, so an answer is copied here before the
      // next frame wipes it.
      if (out.attack_toggle || out.use_with_target) clicked.push_back(out);
    });
  }

  test::UiDriver driver;
  Listing listing;
  float opacity = 1.0f;
  BattleSort sort;
  AppearanceTable appearances;
  std::uint64_t next = 0;
  std::optional<BattleView> view = k_view;
  std::optional<std::uint32_t> attack_target;
  bool use_with_waiting = false;
  BattleListOutputs out;
  std::vector<BattleListOutputs> clicked;
};

TEST_F(BattleWindow, WithoutAGameViewItSaysNoCreatures) {
  view.reset();
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("No creatures"));
  EXPECT_FALSE(driver.has_widget("battle_row " + std::to_string(k_monster)));
}

TEST_F(BattleWindow, HpClickedThreeTimesGoesAscendingDescendingAndBack) {
  driver.frame(2);
  // Reads the names from the widgets of the last frame, in drawing order; 12 is the length of the
  // "battle_name " prefix.
  const auto rows = [&] {
    std::vector<std::string> names;
    for (const test::WidgetRect& w : driver.widgets()) {
      if (w.label.starts_with("battle_name ")) names.push_back(w.label.substr(12));
    }
    return names;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Rat"}));
  driver.click("HP");
  // The click changes the sort; a further frame draws the rows under it.
  driver.frame();
  EXPECT_EQ(sort, (BattleSort{0, 0}));
  // Ann has 40 and Rat 90, so ascending looks the same as no sort; that is why the sort value is
  // checked as well.
  EXPECT_EQ(rows(), (std::vector<std::string>{"Ann", "Rat"}));
  driver.click("HP");
  driver.frame();
  EXPECT_EQ(sort, (BattleSort{0, 1}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Rat", "Ann"}));
  // Changing column while HP is descending starts Name ascending. Two more clicks go through
  // descending to no sort.
  driver.click("Name");
  EXPECT_EQ(sort, (BattleSort{2, 0}));
  driver.click("Name");
  driver.click("Name");
  EXPECT_EQ(sort, (BattleSort{k_no_battle_sort, 0}));
}

TEST_F(BattleWindow, ARowClickAttacksOrTargetsTheWaitingUseWith) {
  driver.frame(2);
  driver.click("battle_row " + std::to_string(k_monster));
  use_with_waiting = true;
  driver.frame();
  driver.click("battle_row " + std::to_string(k_player + 1));
  // Two clicks leave two answers, so neither was reported in more than one frame.
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked[0].attack_toggle, k_monster);
  EXPECT_FALSE(clicked[0].use_with_target.has_value());
  EXPECT_EQ(clicked[1].use_with_target, k_player + 1);
  EXPECT_FALSE(clicked[1].attack_toggle.has_value());
}

TEST_F(BattleWindow, TheFilterButtonOpensItsMenu) {
  driver.frame(2);
  driver.click("battle_filter_button");
  // The menu must have been drawn once before its entries can be found by label.
  driver.frame();
  ASSERT_TRUE(driver.has_widget("Monsters"));
  driver.click("Monsters");
  EXPECT_FALSE(listing.filter.show_monsters);
  driver.frame();
  EXPECT_FALSE(driver.has_widget("battle_row " + std::to_string(k_monster)));
  // The menu stays open after a box is clicked, so the reset can follow without opening it again.
  driver.click("Reset filters");
  EXPECT_EQ(listing.filter, BattleFilter{});
}

// ---------------------------------------------------------------------------------------------
// What the layer does with the answers.
// ---------------------------------------------------------------------------------------------

BattleListOutputs attacking(std::uint32_t id) {
  BattleListOutputs out;
  out.attack_toggle = id;
  return out;
}
BattleListOutputs using_on(std::uint32_t id) {
  BattleListOutputs out;
  out.use_with_target = id;
  return out;
}
BattleListOutputs asking(std::vector<std::uint32_t> ids) {
  BattleListOutputs out;
  out.needing_details = std::move(ids);
  return out;
}

// Gives the layer one answer at a time and looks at the commands it sends and at the targets it
// leaves behind.
class BattleAnswers : public ::testing::Test {
 protected:
  // The bundle works on the fixture's own targets, so what an act changes is seen in the members.
  // k_player is the own character.
  BattleTargets targets() { return BattleTargets{attack_target, follow_target, use_with, nullptr, chase, k_player}; }
  // Picks the commands of one type from the last act; those of other types are passed over.
  template <class Command>
  std::vector<Command> sent() {
    std::vector<Command> found;
    for (const net::ClientCommand& command : all_sent) {
      if (const auto* c = std::get_if<Command>(&command)) found.push_back(*c);
    }
    return found;
  }
  void act(const BattleListOutputs& out) {
    BattleTargets t = targets();
    act_on_battle_list(out, t, asked, net.client());
    // Replaces the earlier commands, so counts in the tests are for a single act.
    all_sent = net.take_sent();
  }

  test::RecordingNetClient net;
  std::vector<net::ClientCommand> all_sent;
  std::optional<std::uint32_t> attack_target;
  std::optional<std::uint32_t> follow_target;
  std::optional<PendingThing> use_with;
  bool chase = false;
  AskedIds asked;
};

TEST_F(BattleAnswers, ClickingTheTargetStopsAndAnotherRowAttacks) {
  chase = true;
  act(attacking(k_monster));
  ASSERT_EQ(sent<net::cmd::Attack>().size(), 1u);
  EXPECT_EQ(sent<net::cmd::Attack>()[0].creature_id, k_monster);
  EXPECT_EQ(attack_target, k_monster);
  // With chase on, attacking also follows the same creature; with chase off, further down, the
  // follow target stays empty.
  EXPECT_EQ(follow_target, k_monster);

  act(attacking(k_monster));
  ASSERT_EQ(sent<net::cmd::Attack>().size(), 1u);
  // Creature id 0 is the command to stop attacking.
  EXPECT_EQ(sent<net::cmd::Attack>()[0].creature_id, 0u);
  EXPECT_FALSE(attack_target.has_value());
  EXPECT_FALSE(follow_target.has_value());

  chase = false;
  act(attacking(k_player + 1));
  EXPECT_EQ(attack_target, k_player + 1);
  EXPECT_FALSE(follow_target.has_value());

  act(attacking(k_player));  // the own character
  EXPECT_TRUE(all_sent.empty());
  EXPECT_EQ(attack_target, k_player + 1);
}

TEST_F(BattleAnswers, AUseWithCompletesOnMonstersOnly) {
  use_with = PendingThing{net::ItemLocation::inventory(5), 3031};
  act(using_on(k_player + 1));
  // A player is refused without a command, and the waiting item stays, so another row can still be
  // chosen.
  EXPECT_TRUE(all_sent.empty());
  EXPECT_TRUE(use_with.has_value());

  act(using_on(k_monster));
  ASSERT_EQ(sent<net::cmd::UseOnCreature>().size(), 1u);
  EXPECT_EQ(sent<net::cmd::UseOnCreature>()[0].item_id, 3031);
  EXPECT_EQ(sent<net::cmd::UseOnCreature>()[0].creature_id, k_monster);
  EXPECT_EQ(sent<net::cmd::UseOnCreature>()[0].location, net::ItemLocation::inventory(5));
  // Cleared once sent; otherwise the next row click would use the item again.
  EXPECT_FALSE(use_with.has_value());
}

TEST_F(BattleAnswers, VocationsAreAskedAHundredAFrameAndOnlyThoseAreMarked) {
  Listing l;
  // The remainder keeps x between 0 and 9, inside the view, so that all 150 players are listed.
  for (std::uint32_t i = 0; i < 150; ++i) l.add(creature(k_player + 100 + i, static_cast<std::int32_t>(i % 10), 2));
  l.ids();
  ASSERT_EQ(l.needing.size(), 150u);
  act(asking(l.needing));
  ASSERT_EQ(sent<net::cmd::CustomFB>().size(), 1u);
  EXPECT_EQ(sent<net::cmd::CustomFB>()[0].ids.size(), 100u);
  // Marking the other 50 as well would mean that they are never asked about.
  EXPECT_EQ(asked.size(), 100u);

  // The listing has its own set of asked ids, so the one the layer filled is copied over, as the
  // next frame would see it.
  l.asked = asked;
  l.ids();
  ASSERT_EQ(l.needing.size(), 50u);
  act(asking(l.needing));
  ASSERT_EQ(sent<net::cmd::CustomFB>().size(), 1u);
  EXPECT_EQ(asked.size(), 150u);
  l.asked = asked;
  l.ids();
  EXPECT_TRUE(l.needing.empty());
}

}  // namespace
}  // namespace kavra::app
