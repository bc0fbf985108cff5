// The Layouts menu's choices: saving, applying and deleting named presets in presets.cfg.
#include <gtest/gtest.h>

#include "app/frame/intents.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/character_files.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "ui/layouts_menu.hpp"

namespace kavra::app {
namespace {

class LayoutPresets : public testing::SessionTest {
 protected:
  // Each call drains one batch in the order given, so a test can send several choices at once and
  // look only at the end state.
  void run(std::vector<UiIntent> intents) { drain_intents(app, services, intents, now); }
  // Names are read back from the saved presets, not from the HUD's copy; the tests compare both,
  // so a change that updates just one of them fails.
  std::vector<std::string> names() { return ui::layout_preset_names(load_layout_presets()); }
};

TEST_F(LayoutPresets, SavingReplacesASameNamedPresetInPlaceElseAppends) {
  save_layout_presets(std::vector<ui::LayoutPreset>{{"a", "x=1\n"}, {"b", "x=2\n"}});
  enter_game();
  // "a" exists and must keep index 0, while "c" is new and must land after "b".
  run({intent::SaveLayoutPreset{"a"}, intent::SaveLayoutPreset{"c"}});
  const auto presets = load_layout_presets();
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
  // The new text comes from the running game's layout, so the test only requires that the old
  // "x=1\n" is gone.
  EXPECT_NE(presets[0].text, "x=1\n");
  EXPECT_EQ(presets[1].text, "x=2\n");
  EXPECT_EQ(screen_hud(app.screen)->layout_preset_names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(LayoutPresets, DeletingRemovesEveryPresetOfThatName) {
  // "a" stands on both sides of "b", so a delete that stops at the first match would leave one
  // behind.
  save_layout_presets(std::vector<ui::LayoutPreset>{{"a", "x=1\n"}, {"b", "x=2\n"}, {"a", "x=3\n"}});
  enter_game();
  run({intent::DeleteLayoutPreset{"a"}});
  EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(screen_hud(app.screen)->layout_preset_names, (std::vector<std::string>{"b"}));
}

TEST_F(LayoutPresets, ApplyingMovesTheSidePanelsAndRecordsContainers) {
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{1920, 1080};
  layout.battle = {ui::Vec2f{100, 200}, ui::Vec2f{180, 300}, 1.0f, true};
  // The tracker has a position but no size. The kill tracker is left out of the layout, and the
  // count of 0 below shows that it is then not moved.
  layout.quest_tracker = {ui::Vec2f{300, 400}, std::nullopt, 1.0f, true};
  layout.battle_show_monsters = false;
  ui::ContainerLayout bag;
  bag.index = 2;
  bag.pos = ui::Vec2f{500, 600};
  bag.height = 240;
  layout.containers = {bag};
  save_layout_presets(std::vector<ui::LayoutPreset>{{"mine", ui::write_window_layout(layout)}});
  enter_game();

  // An unknown name must change nothing. This runs before the real preset because the moves and
  // slots recorded by that one would hide a wrong change.
  run({intent::ApplyLayoutPreset{"other"}});
  EXPECT_TRUE(services.areas.moved.empty());
  EXPECT_TRUE(app.container_restore_slots.empty());
  EXPECT_TRUE(app.battle_filter.show_monsters);

  run({intent::ApplyLayoutPreset{"mine"}});
  EXPECT_EQ(services.areas.moved.at(ui::window_id(kBattleListWindow)), (ui::Vec2f{100, 200}));
  EXPECT_EQ(services.areas.moved.at(ui::window_id(kQuestTrackerWindow)), (ui::Vec2f{300, 400}));
  EXPECT_EQ(services.areas.moved.count(ui::window_id(kKillTrackerWindow)), 0u);
  // Container 2 shows up twice: as a move of its window and as restore slot 2, which also carries
  // the height of 240.
  EXPECT_EQ(services.areas.moved.at(container_window_id(2)), (ui::Vec2f{500, 600}));
  EXPECT_TRUE(app.panels.battle_list.open);
  EXPECT_EQ(app.panels.battle_list.size->y, 300);
  EXPECT_FALSE(app.battle_filter.show_monsters);
  EXPECT_EQ(app.container_restore_slots.at(2).pos, (ui::Vec2f{500, 600}));
  EXPECT_EQ(app.container_restore_slots.at(2).height, 240);
}

}  // namespace
}  // namespace kavra::app
