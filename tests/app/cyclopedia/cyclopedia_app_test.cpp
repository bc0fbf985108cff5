// The cyclopedia in the frame: its server events reach the state, entering a world renews it (the
// trackers' choices stay) and opens it when the start-up switch names it, and the house preview
// takes its key from the Houses tab.
#include "app/cyclopedia/cyclopedia_app.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

#include "app/shell/app_state.hpp"
#include "core/channel.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

// Applies cyclopedia events to an App and checks both the resulting app.cyclopedia and the
// requests that go out. The fixture gives the app's network client the sending end of its own
// channel, so commands wait in the receiver until sent() takes them. Entering a world reads
// PELMORA_AUTOOPEN, so the tests that apply that event fix the variable first through a ScopedEnv.
// The start-tab and house-preview tests check functions that return a value.
class CyclopediaInFrame : public ::testing::Test {
 protected:
  // The sender must be in place before an event is applied, or the commands would not reach
  // `commands_`. The receiver is optional because it exists only once the channel has been made in
  // this body.
  CyclopediaInFrame() {
    auto [sender, receiver] = core::make_channel<net::ClientCommand>();
    app.net = std::make_unique<net::NetClient>();
    app.net->replace_command_sender(std::move(sender));
    commands_.emplace(std::move(receiver));
  }

  // The cyclopedia sub-commands sent so far, as their network alternatives' indices.
  std::vector<std::size_t> sent() {
    std::vector<std::size_t> out;
    // Reading empties the queue: a second call returns only what was sent since the first.
    // Commands of other kinds are taken off as well and left out of the result.
    while (auto command = commands_->try_recv()) {
      if (const auto* request = std::get_if<net::cmd::CyclopediaRequest>(&*command)) {
        out.push_back(request->request.index());
      }
    }
    return out;
  }

  // Events arrive at a fixed time point, so no result depends on the real clock.
  void apply(net::NetEventPayload event) { apply_cyclopedia_event(app, event, Clock::time_point{}); }

  App app;

 private:
  std::optional<core::Receiver<net::ClientCommand>> commands_;
};

TEST_F(CyclopediaInFrame, ServerListsReachTheirSetters) {
  net::BestiaryEntry rat;
  rat.name = "Rat";
  rat.kills = 3;
  apply(net::ev::BestiaryList{{rat}});
  // The list has to come first, because the update changes an entry that is already there: Rat
  // goes from 3 kills to 9.
  apply(net::ev::KillUpdate{{"Rat", 9, 0}});
  net::HouseList houses;
  houses.town = 4;
  apply(net::ev::HouseList{houses});
  // An empty log is enough to set quests_loaded; the flag does not depend on there being any
  // quests.
  apply(net::ev::QuestLog{});
  ASSERT_EQ(app.cyclopedia.bestiary.size(), 1u);
  EXPECT_EQ(app.cyclopedia.bestiary[0].kills, 9u);
  ASSERT_TRUE(app.cyclopedia.houses);
  EXPECT_EQ(app.cyclopedia.houses->town, 4u);
  EXPECT_TRUE(app.cyclopedia.quests_loaded);
}

TEST_F(CyclopediaInFrame, EnteringAWorldRenewsTheStateButKeepsWhatTheTrackersFollow) {
  testing::ScopedEnv env;
  // A value inherited from the surrounding environment could open the window and send requests,
  // which would break the checks below.
  env.unset("PELMORA_AUTOOPEN");
  app.cyclopedia.open = true;
  app.cyclopedia.tab = CyclopediaTab::Houses;
  app.cyclopedia.selected_creature = "Rat";
  app.cyclopedia.bestiary.resize(3);
  app.cyclopedia.tracked_creatures = {"Wolf"};
  app.cyclopedia.track_active_task = true;
  app.cyclopedia.tracked_quests = {"The Cave"};
  apply(net::ev::EnteredWorld{});
  EXPECT_FALSE(app.cyclopedia.open);
  EXPECT_EQ(app.cyclopedia.tab, CyclopediaTab::Bestiary);
  EXPECT_FALSE(app.cyclopedia.selected_creature);
  EXPECT_TRUE(app.cyclopedia.bestiary.empty());
  EXPECT_EQ(app.cyclopedia.tracked_creatures, std::vector<std::string>{"Wolf"});
  EXPECT_TRUE(app.cyclopedia.track_active_task);
  EXPECT_EQ(app.cyclopedia.tracked_quests, std::vector<std::string>{"The Cave"});
  EXPECT_TRUE(sent().empty());
}

TEST_F(CyclopediaInFrame, TheStartUpSwitchOpensItWithItsAutoselect) {
  testing::ScopedEnv env;
  env.set("PELMORA_AUTOOPEN", "market,cyclopedia,select");
  apply(net::ev::EnteredWorld{});
  EXPECT_TRUE(app.cyclopedia.open);
  EXPECT_TRUE(app.cyclopedia.autoselect);
  // The bestiary, the kill tasks and the quest log (the network's sub-commands 0, 1 and 9).
  EXPECT_EQ(sent(), (std::vector<std::size_t>{0, 1, 9}));
}

TEST_F(CyclopediaInFrame, TheStartUpSwitchActsAgainAtEveryEntry) {
  testing::ScopedEnv env;
  env.set("PELMORA_AUTOOPEN", "tasks");
  // The tab is moved away before each entry, so the second pass cannot succeed on what the first
  // left behind. Since sent() emptied the queue, the second entry must also send its own three
  // requests.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    app.cyclopedia.tab = CyclopediaTab::Houses;
    apply(net::ev::EnteredWorld{});
    EXPECT_TRUE(app.cyclopedia.open);
    EXPECT_EQ(app.cyclopedia.tab, CyclopediaTab::Tasks);
    EXPECT_EQ(sent(), (std::vector<std::size_t>{0, 1, 9}));
  }
}

TEST(CyclopediaStartTab, TheLastTabWordInCheckingOrderWins) {
  struct Case {
    const char* words;
    std::optional<CyclopediaTab> tab;
  };
  // The place of a word in the text does not decide: "houses titles" gives Houses although
  // "titles" comes later, because Houses is checked after Titles. Words match in lower case only.
  for (const Case& c : std::vector<Case>{{"market hint", std::nullopt},
                                         {"cyclopedia", CyclopediaTab::Bestiary},
                                         {"tasks", CyclopediaTab::Tasks},
                                         {"tasks,quests", CyclopediaTab::Quests},
                                         {"houses titles", CyclopediaTab::Houses},
                                         {"titles", CyclopediaTab::Titles},
                                         {"Cyclopedia TASKS", std::nullopt}}) {
    EXPECT_EQ(cyclopedia_start_tab(c.words), c.tab) << c.words;
  }
}

TEST_F(CyclopediaInFrame, ATabWordOpensItOnThatTab) {
  testing::ScopedEnv env;
  // The tab word alone opens the window; "cyclopedia" need not be there too.
  env.set("PELMORA_AUTOOPEN", "houses");
  apply(net::ev::EnteredWorld{});
  EXPECT_TRUE(app.cyclopedia.open);
  EXPECT_EQ(app.cyclopedia.tab, CyclopediaTab::Houses);
}

TEST_F(CyclopediaInFrame, TheHousePreviewShowsTheSelectedHouse) {
  EXPECT_FALSE(house_preview_target(app));
  net::HouseEntry house;
  house.id = 3'000'000'000u;
  house.x1 = 10;
  house.y1 = 20;
  house.x2 = 14;
  house.y2 = 26;
  house.lowest_floor = 6;
  house.highest_floor = 7;
  // The start floor lies outside the house's floors 6 to 7, so the key below carries the lowest
  // floor, 6.
  house.start_floor = 9;
  net::HouseList list;
  list.houses = {house};
  app.cyclopedia.houses = list;
  app.cyclopedia.selected_house = house.id;
  app.cyclopedia.tab = CyclopediaTab::Houses;
  app.cyclopedia.open = true;
  EXPECT_EQ(house_preview_target(app), (HousePreviewKey{3'000'000'000u, 6, 10, 20, 14, 26}));
}

}  // namespace
}  // namespace kavra::app
