/*
 * Feeds message bodies, without their opcode byte, to the cyclopedia readers and compares the
 * events that come out. The first group runs through test::family_messages() and looks up the
 * reader with family_reader(), so a message added there is checked for exact length, truncation
 * and trailing bytes without a new test. The later groups call single parse functions, mostly
 * through read_payload, and check field values, unknown byte values and parts that depend on a
 * stage. The last test builds its quests in memory and needs no message bytes.
 */
#include "net/cyclopedia_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/log.hpp"
#include "net/cyclopedia_family.hpp"
#include "net/cyclopedia_queries.hpp"
#include "net/events.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

using test::read_payload;
using test::run_reader;
using test::WireBuilder;

// ---- Every family message --------------------------------------------------------------------

TEST(FamilyReaders, EveryOpcodeHasItsReaderAndNoOther) {
  // 0xF0 sits between 0xEF and 0xF1 but is left out on purpose of the list: it has no family
  // reader, and dispatch_test.cpp covers it as an opcode of its own.
  const std::vector<std::uint8_t> family{0xDB, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
                                         0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2};
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int op = 0; op < 256; ++op) {
    const bool expected = std::ranges::find(family, op) != family.end();
    EXPECT_EQ(family_reader(std::uint8_t(op)) != nullptr, expected) << "opcode " << op;
  }
}

// Each proper prefix of a body must fail, from zero bytes up to one byte short. This rules out an
// optional last field: if a reader accepted a body without it, the cut just before that field
// would yield an event.
TEST(FamilyReaders, AWholeBodyIsReadToItsEndAndEveryShorterCutYieldsNothing) {
  for (const auto& m : test::family_messages()) {
    SCOPED_TRACE(m.name);
    const FamilyReader read = family_reader(m.opcode);
    ASSERT_NE(read, nullptr);
    std::size_t consumed = 0;
    EXPECT_TRUE(run_reader(read, m.body, &consumed).has_value());
    // Success alone would not show that trailing fields were read, so the number of bytes taken is
    // compared as well.
    EXPECT_EQ(consumed, m.body.size());
    for (std::size_t cut = 0; cut < m.body.size(); ++cut) {
      const test::ByteVec shorter(m.body.begin(), m.body.begin() + std::ptrdiff_t(cut));
      EXPECT_FALSE(run_reader(read, shorter).has_value()) << "cut at " << cut;
    }
  }
}

TEST(FamilyReaders, BytesAfterTheBodyAreLeftForTheNextOpcode) {
  for (const auto& m : test::family_messages()) {
    SCOPED_TRACE(m.name);
    test::ByteVec longer = m.body;
    // A message can hold several opcodes in a row, and a reader that took even one byte too many
    // would shift all that follows. 0x1E and 0x1D are opcodes the dispatcher handles, so they are
    // a realistic continuation.
    longer.insert(longer.end(), {0x1E, 0x1D});
    std::size_t consumed = 0;
    EXPECT_TRUE(run_reader(family_reader(m.opcode), longer, &consumed).has_value());
    EXPECT_EQ(consumed, m.body.size());
  }
}

TEST(FamilyReaders, ACountLargerThanTheMessageCanHoldFails) {
  // 65,535 quests announced, none present.
  EXPECT_FALSE(run_reader(parse_quest_log, WireBuilder().u16(0xFFFF)).has_value());
  // The same count of 65,535 with no entry behind it. The reader has to give up at the first entry
  // it can't read and not return a list of empty ones.
  EXPECT_FALSE(run_reader(parse_bestiary_list, WireBuilder().u16(0xFFFF)).has_value());
}

TEST(CyclopediaReaders, DoNotLog) {
  log::CaptureLog capture;
  // The braced list deduces one function pointer type, so this compiles only while the seven
  // readers share a signature. Most of them get bytes that don't fit their format; the results are
  // ignored because only the log matters. The dispatcher warns about truncated messages itself, so
  // a reader that logged too would report the same message twice.
  for (auto read : {parse_bestiary_list, parse_kill_tasks, parse_kill_update, parse_house_list, parse_bestiary_detail,
                    parse_title_list, parse_quest_log}) {
    (void)run_reader(read, WireBuilder().u8(9));
    (void)run_reader(read, test::bestiary_detail_body(9));
  }
  EXPECT_TRUE(capture.records().empty());
}

// ---- Bestiary ---------------------------------------------------------------------------------

TEST(BestiaryList, CountZeroIsAnEmptyList) {
  auto list = read_payload<ev::BestiaryList>(parse_bestiary_list, WireBuilder().u16(0));
  // An empty list is still an event. A failed read would give no payload at all, and the two must
  // stay distinguishable.
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->entries.empty());
}

TEST(BestiaryList, ReadsEachEntry) {
  auto list = read_payload<ev::BestiaryList>(parse_bestiary_list, test::bestiary_list_body());
  ASSERT_TRUE(list);
  ASSERT_EQ(list->entries.size(), 2u);
  EXPECT_EQ(list->entries[0], (BestiaryEntry{"Rat", {130, 1, 2, 3, 4, 3}, 5, 12, 250}));
  EXPECT_EQ(list->entries[1].name, "Troll");
  EXPECT_EQ(list->entries[1].kills_to_complete, 500u);
}

TEST(BestiaryList, InvalidUtf8InANameIsReplaced) {
  test::WireBuilder w;
  // One entry: the count, the name, the six numbers of the look (u16, four u8, u16), then three
  // u32 values.
  w.u16(1).str("R\xFFt").u16(1).u8(0).u8(0).u8(0).u8(0).u16(0).u32(0).u32(0).u32(0);
  auto list = read_payload<ev::BestiaryList>(parse_bestiary_list, w);
  ASSERT_TRUE(list);
  // EF BF BD is U+FFFD, the replacement character, in UTF-8. The single bad byte becomes three, so
  // the three-byte name grows to five bytes while the rest of the entry is still read at its right
  // place.
  EXPECT_EQ(list->entries.at(0).name, "R\xEF\xBF\xBDt");
}

TEST(BestiaryDetail, TheStageDecidesWhichPartsAreRead) {
  struct Case {
    std::uint8_t stage;
    bool statistics, loot, modifiers;
  };
  // The parts add up with the stage: statistics from 2, loot from 3, modifiers from 4. Stage 7
  // reads like 4, so the comparisons must be "at least" and not "equal to".
  for (const Case c : {Case{0, false, false, false}, Case{1, false, false, false}, Case{2, true, false, false},
                       Case{3, true, true, false}, Case{4, true, true, true}, Case{7, true, true, true}}) {
    SCOPED_TRACE(int(c.stage));
    const auto body = test::bestiary_detail_body(c.stage);
    std::size_t consumed = 0;
    auto event = run_reader(parse_bestiary_detail, body, &consumed);
    ASSERT_TRUE(event);
    // Reading a part too many or too few would show here even if the flags below happened to
    // agree.
    EXPECT_EQ(consumed, body.size());
    const BestiaryDetail& d = event->get_if<ev::BestiaryDetail>()->detail;
    EXPECT_EQ(d.name, "Rat");
    EXPECT_EQ(d.stage, c.stage);
    EXPECT_EQ(d.value_a, 11u);
    EXPECT_EQ(d.value_b, 22u);
    EXPECT_EQ(d.statistics.has_value(), c.statistics);
    EXPECT_EQ(d.loot.has_value(), c.loot);
    EXPECT_EQ(d.modifiers.has_value(), c.modifiers);
  }
}

TEST(BestiaryDetail, ReadsStatisticsLootAndModifiers) {
  auto page = read_payload<ev::BestiaryDetail>(parse_bestiary_detail, test::bestiary_detail_body(4));
  ASSERT_TRUE(page);
  const BestiaryDetail& d = page->detail;
  // Comparing the optional with a plain value is false when it is empty, so no separate check for
  // presence is needed here.
  EXPECT_EQ(d.statistics, (BestiaryStatistics{20, 134, false, true}));
  ASSERT_TRUE(d.loot);
  EXPECT_EQ(*d.loot, (std::vector<LootEntry>{{3031, "gold coin", 100'000, 4}, {3607, "cheese", 25'000, 1}}));
  ASSERT_TRUE(d.modifiers);
  // The -10 shows that a modifier is read as a signed value.
  EXPECT_EQ(*d.modifiers, (std::vector<DamageModifier>{{"fire", -10}, {"death", 100}}));
}

TEST(BestiaryDetail, AStageOneBodyWithTrailingBytesReadsNoMore) {
  test::ByteVec body = test::bestiary_detail_body(1);
  body.push_back(0x1E);
  std::size_t consumed = 0;
  ASSERT_TRUE(run_reader(parse_bestiary_detail, body, &consumed));
  // Stage 1 ends before the statistics. The added 0x1E must stay unread and must not be taken as
  // their beginning, hence one byte less than the body.
  EXPECT_EQ(consumed, body.size() - 1);
}

// ---- Kill tasks ------------------------------------------------------------------------------

TEST(KillTasks, ReadsATask) {
  auto tasks = read_payload<ev::KillTasks>(parse_kill_tasks, test::kill_tasks_body());
  ASSERT_TRUE(tasks);
  ASSERT_EQ(tasks->tasks.size(), 1u);
  const KillTask& t = tasks->tasks[0];
  EXPECT_EQ(t.name, "Rat hunt");
  EXPECT_EQ(t.look, (CyclopediaLook{130, 1, 2, 3, 4, 3}));
  EXPECT_EQ(t.creatures, (std::vector<std::string>{"Rat", "Cave Rat"}));
  EXPECT_EQ(t.required_kills, 100u);
  EXPECT_EQ(t.reward_experience, 2000u);
  EXPECT_EQ(t.state, KillTaskState::Active);
  EXPECT_EQ(t.current_kills, 37u);
  EXPECT_EQ(t.reward_text, "5 gold + big cheese");
}

TEST(KillTasks, StateBytesOtherThanActiveOrDoneReadAsAvailable) {
  struct Case {
    std::uint8_t byte;
    KillTaskState state;
  };
  // Bytes 1 and 2 have their own states; 0 and the samples above 2 fall back to Available. An
  // unknown state is not an error, so the rest of the list stays readable.
  for (const Case c :
       {Case{0, KillTaskState::Available}, Case{1, KillTaskState::Active}, Case{2, KillTaskState::Done},
        Case{3, KillTaskState::Available}, Case{5, KillTaskState::Available}, Case{255, KillTaskState::Available}}) {
    auto tasks = read_payload<ev::KillTasks>(parse_kill_tasks, test::kill_tasks_body(c.byte));
    ASSERT_TRUE(tasks) << int(c.byte);
    EXPECT_EQ(tasks->tasks.at(0).state, c.state) << int(c.byte);
  }
}

TEST(KillUpdate, ReadsNameAndBothCounts) {
  auto update = read_payload<ev::KillUpdate>(parse_kill_update, test::kill_update_body());
  ASSERT_TRUE(update);
  // The two counts differ (13 and 38), so a reader that swapped them would fail.
  EXPECT_EQ(update->update, (KillUpdate{"Rat", 13, 38}));
}

// ---- Houses ----------------------------------------------------------------------------------

TEST(HouseList, ReadsTheAuctionStateTownsAndHouses) {
  auto list = read_payload<ev::HouseList>(parse_house_list, test::house_list_body());
  ASSERT_TRUE(list);
  const HouseList& h = list->list;
  EXPECT_EQ(h.bank_balance, 1'000'000u);
  EXPECT_EQ(h.owned_house, 0u);
  // The leading auction 17 and its bid of 52,000 name the same house as the entry compared below.
  EXPECT_EQ(h.leading_auction, 17u);
  EXPECT_EQ(h.leading_bid, 52'000u);
  EXPECT_TRUE(h.rent_charged);
  EXPECT_EQ(h.towns, (std::vector<HouseTown>{{3, "Vessa", 1, 1}}));
  EXPECT_EQ(h.town, 3u);
  ASSERT_EQ(h.houses.size(), 1u);
  // The values are given by position, so they follow the order of HouseEntry's fields. A field
  // added in the middle of that struct shifts everything behind it here.
  HouseEntry expected{17, "Harbour Lane 2",     48,     2,      900,    100, 200, 105, 206, 6, 7, 7,
                      "", HouseStatus::Auction, 52'000, 53'000, 86'400, true};
  EXPECT_EQ(h.houses[0], expected);
}

TEST(HouseList, StatusBytesOtherThanAuctionOrOwnedReadAsFree) {
  struct Case {
    std::uint8_t byte;
    HouseStatus status;
  };
  // As with kill tasks, a status byte without a meaning of its own reads as the neutral state,
  // here Free, and the message is still accepted.
  for (const Case c : {Case{0, HouseStatus::Free}, Case{1, HouseStatus::Auction}, Case{2, HouseStatus::Owned},
                       Case{3, HouseStatus::Free}, Case{200, HouseStatus::Free}}) {
    auto list = read_payload<ev::HouseList>(parse_house_list, test::house_list_body(c.byte));
    ASSERT_TRUE(list) << int(c.byte);
    EXPECT_EQ(list->list.houses.at(0).status, c.status) << int(c.byte);
  }
}

// ---- Titles and quests ------------------------------------------------------------------------

TEST(TitleList, ReadsTheCurrentTitleAndTheTitles) {
  auto list = read_payload<ev::TitleList>(parse_title_list, test::title_list_body());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->titles.current, 0);  // no title shown
  EXPECT_EQ(list->titles.titles, (std::vector<TitleEntry>{{1, "Beast Tracker", "Complete 10 bestiary entries.", false},
                                                          {9, "Explorer", "Visit every town.", true}}));
}

TEST(QuestLog, ReadsQuestsWithTheirMissions) {
  auto log = read_payload<ev::QuestLog>(parse_quest_log, test::quest_log_body());
  ASSERT_TRUE(log);
  ASSERT_EQ(log->quests.size(), 1u);
  const QuestEntry& q = log->quests[0];
  EXPECT_EQ(q.id, 7);
  EXPECT_EQ(q.name, "The Lost Cat");
  EXPECT_EQ(q.levels, "8+");
  EXPECT_EQ(q.short_text, "Short");
  EXPECT_EQ(q.description, "Find the cat.");
  EXPECT_FALSE(q.completed);
  EXPECT_EQ(q.missions, (std::vector<QuestMission>{{"Ask around", "Talk to people.", true, 3, 3},
                                                   {"Search the docks", "Look near the ships.", false, 1, 4}}));
}

// The missions read before the cut are not delivered either: this reader gives the whole log or
// nothing.
TEST(QuestLog, CutInsideItsLastMissionYieldsNoEvent) {
  const auto whole = test::quest_log_body();
  // The last mission ends with its goal (u32): cut into it.
  const test::ByteVec cut(whole.begin(), whole.end() - 2);
  EXPECT_FALSE(run_reader(parse_quest_log, cut).has_value());
}

TEST(CurrentMission, IsTheLastMissionNotYetCompleted) {
  auto quest = [](std::vector<bool> completed) {
    QuestEntry q;
    for (std::size_t i = 0; i < completed.size(); ++i) {
      // Names count from 1, so the mission at index 1 is "m2".
      q.missions.push_back(QuestMission{"m" + std::to_string(i + 1), "", completed[i], 0, 0});
    }
    return q;
  };
  struct Case {
    std::vector<bool> completed;
    const char* current;  // null: none
  };
  const Case cases[] = {
      {{}, nullptr},
      {{true, true}, nullptr},
      {{false, false, true}, "m2"},
      {{false, true, false}, "m3"},
      {{false, true, true}, "m1"},
  };
  for (const auto& c : cases) {
    const QuestEntry q = quest(c.completed);
    // The answer depends on position and not on how many are done: for false, true, false both m1
    // and m3 are open and m3 wins. With no missions, or all completed, the result is null. The
    // quest has a name of its own so that it is still alive when the pointer is read.
    const QuestMission* m = current_mission(q);
    if (!c.current) {
      EXPECT_EQ(m, nullptr);
    } else {
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->name, c.current);
    }
  }
}

}  // namespace
}  // namespace kavra::net
