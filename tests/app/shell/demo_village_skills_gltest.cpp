// The Skills window's Equipment rows in whole frames of the program against the demo village: the
// village's answers (its arrival, and a move of the shield requested as the program encodes it) go
// through the program's own message reader into the session, and the rows the window draws are
// read back from its draw list: Attack is the short sword's, Defense the wooden shield's, and with
// the shield on the ground the sword's.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/app_state.hpp"
#include "net/dispatch.hpp"
#include "net/encode.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/demo_village.hpp"
#include "tests/support/drawn_text.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

namespace village = test::village;
using test::ByteVec;
using Village = test::DemoVillageServer::Village;

class DemoVillageSkills : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    GameScreen* game = std::get_if<GameScreen>(&app().screen);
    ASSERT_NE(game, nullptr);
    // The Skills window, tall enough for its last rows.
    game->hud.skills.open = true;
    game->hud.skills.pos = ui::Vec2f{20.0f, 20.0f};
    game->hud.skills_size = ui::Vec2f{260.0f, 660.0f};
    game->hud.apply_skills_size = true;
    model_.emplace(net::SessionInputs{}, session_->events);
  }

  // The village's messages of the player's state (statistics, skills, equipment statistics, coins)
  // read by the program's dispatcher into the session, then whole frames.
  void deliver(const std::vector<ByteVec>& messages) {
    for (const ByteVec& message : messages) {
      if (message.empty() || std::ranges::find(k_player_state, message[0]) == k_player_state.end()) continue;
      net::MessageReader reader(message);
      reader.skip(1);
      EXPECT_EQ(net::dispatch_message(message[0], reader, *model_, link_, std::chrono::steady_clock::now()),
                net::DispatchResult::go_on());
    }
    driver().frame(3);
  }

  // The village's answer to a request the program encodes.
  std::vector<ByteVec> answer(const net::ClientCommand& command) {
    const auto encoded = net::encode_command(command, 0);
    EXPECT_TRUE(encoded.has_value() && encoded->has_value());
    if (!encoded || !*encoded) return {};
    return village_.answer(ByteVec((*encoded)->begin(), (*encoded)->end()));
  }

  // The Skills window's lines below its "Equipment" heading.
  std::vector<std::string> equipment_rows() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* skills = ImGui::FindWindowByID(ui::window_id(ui::kSkillsWindow));
    if (skills == nullptr || skills->DrawList == nullptr) {
      ADD_FAILURE() << "no Skills window";
      return {};
    }
    // The rows lie in the window's scrolling child: every window under the Skills window, in order.
    std::vector<std::string> lines;
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (window->RootWindow != skills || window->DrawList == nullptr) continue;
      for (std::string& line : test::drawn_lines(*window->DrawList, *ImGui::GetIO().Fonts)) lines.push_back(line);
    }
    const auto heading = std::ranges::find(lines, "Equipment");
    if (heading == lines.end()) {
      ADD_FAILURE() << "no Equipment heading among " << ::testing::PrintToString(lines);
      return {};
    }
    return {heading + 1, lines.end()};
  }

  static std::string row(std::string_view name, std::uint16_t value) {
    return std::string(name) + " " + std::to_string(value);
  }

  static constexpr std::array<std::uint8_t, 4> k_player_state = {0xA0, 0xA1, 0xE0, 0xDF};
  Village village_;
  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

TEST_F(DemoVillageSkills, TheEquipmentRowsShowTheSwordsAttackAndTheShieldsDefenseAndFollowWhatAnaWears) {
  const test::DemoItemStats sword = test::demo_village_item_stats(village::k_sword);
  const test::DemoItemStats shield = test::demo_village_item_stats(village::k_shield);
  ASSERT_NE(sword.defense, shield.defense);

  deliver(village_.enter("Ana"));
  std::vector<std::string> rows = equipment_rows();
  ASSERT_GE(rows.size(), 3u) << ::testing::PrintToString(rows);
  EXPECT_EQ(rows[0], row("Attack", sword.attack));
  EXPECT_EQ(rows[1], row("Defense", shield.defense));
  EXPECT_EQ(rows[2], row("Armor", 0));

  // The shield out of the left hand (the inventory's index 5) onto the ground beside Ana.
  deliver(answer(net::cmd::MoveThing{net::ItemLocation::inventory(5),
                                     net::ItemLocation::ground(core::Position{17, 12, 7}, 1), village::k_shield, 1}));
  rows = equipment_rows();
  ASSERT_GE(rows.size(), 2u) << ::testing::PrintToString(rows);
  EXPECT_EQ(rows[0], row("Attack", sword.attack));
  EXPECT_EQ(rows[1], row("Defense", sword.defense));
}

}  // namespace
}  // namespace kavra::app
