// The window-state rows of the event drain: containers, hints, VIP list, outfit data and the HUD's
// server-given values.
#include "app/frame/window_state_events.hpp"

#include <gtest/gtest.h>

#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

class WindowStateEvents : public testing::SessionTest {
 protected:
  // Hands the event straight to the drain function at the fixture's current `now`, so no frame
  // runs and the state can be checked as soon as this returns.
  void apply(const net::NetEventPayload& event) { apply_window_state_event(app, event, now); }
};

// The second event carries Cy alone, and Amy and Bo are gone afterwards: the list is not merged by
// id.
TEST_F(WindowStateEvents, TheVipListIsReplacedWhole) {
  apply(net::ev::VipListChanged{{{1, "Amy", true}, {2, "Bo", false}}});
  apply(net::ev::VipListChanged{{{3, "Cy", true}}});
  EXPECT_EQ(app.window_states.vip_list, (std::vector<net::VipEntry>{{3, "Cy", true}}));
}

TEST_F(WindowStateEvents, HudValuesTakeTheServersOnlyInGame) {
  const net::ev::CustomE0 stats{{{1, 5}}, 10, 20, 30};
  apply(stats);
  // With the reserve HUD in place but no game entered, the text "outside" must not land in it, nor
  // may the stats be kept. The same stats sent after enter_game() do land.
  app.reserved_hud.emplace();
  apply(net::ev::CustomA8{"outside", 0});
  EXPECT_EQ(app.window_states.equipment, std::nullopt);
  EXPECT_EQ(app.reserved_hud->hud_text, "");
  enter_game();
  apply(stats);
  apply(net::ev::CustomA8{"inside", 0});
  EXPECT_EQ(app.window_states.equipment, (EquipmentStats{{{1, 5}}, 10, 20, 30}));
  EXPECT_EQ(screen_hud(app.screen)->hud_text, "inside");
}

// Id values merge, unlike the VIP list: id 5 goes from 1 to 9 while id 6 keeps its 2.
TEST_F(WindowStateEvents, IdValuesReplaceOlderOnesAndTheOutfitOfferOpensTheOutfitWindow) {
  apply(net::ev::CustomDE{{{5, 1}, {6, 2}}});
  apply(net::ev::CustomDE{{{5, 9}}});
  EXPECT_EQ(app.window_states.id_values, (std::unordered_map<std::uint32_t, std::uint8_t>{{5, 9}, {6, 2}}));
  // Feet is set beforehand to show that an offer puts the part back to Head.
  app.window_states.outfit_window.part = windows::OutfitPart::Feet;
  apply(net::ev::OutfitWindow{130, 1, 2, 3, 4, 128, 134});
  windows::OutfitWindowState shown;
  shown.colours = {1, 2, 3, 4};
  shown.look_type = 130;
  shown.first_look_type = 128;
  shown.last_look_type = 134;
  shown.part = windows::OutfitPart::Head;
  shown.phase = windows::OutfitPhase::Open;
  EXPECT_EQ(app.window_states.outfit_window, shown);
}

TEST_F(WindowStateEvents, OpenContainersSettleThePlayersPendingOpening) {
  // The pending opening supplies what the server's container lacks, the place it was opened from:
  // slot 2 and item 2854 become the path of container 0. Settling it clears the pending entry.
  app.interaction.pending_container_open = PendingContainerOpen{false, net::ItemLocation::inventory(2), 2854, now};
  net::OpenContainer backpack;
  backpack.index = 0;
  backpack.container_item_id = 2854;
  backpack.capacity = 20;
  apply(net::ev::ContainersChanged{{backpack}});
  EXPECT_EQ(app.window_states.containers.open, (std::vector<net::OpenContainer>{backpack}));
  EXPECT_EQ(app.window_states.containers.paths[0], (ContainerPath{{2, 2854}, {}}));
  EXPECT_EQ(app.interaction.pending_container_open, std::nullopt);
}

}  // namespace
}  // namespace kavra::app
