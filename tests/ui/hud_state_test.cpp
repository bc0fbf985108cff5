// The HUD as it is made and as it passes from one session to the next.
#include "ui/hud_state.hpp"

#include <gtest/gtest.h>

#include "ui/layout_ops.hpp"

namespace kavra::ui {
namespace {

TEST(NewGameHud, owns_the_item_lookups_and_starts_as_listed) {
  ItemSpriteIndex plain;
  // The texture handle 1 stands for no texture. The icon is only compared, never drawn, so any
  // value that differs from a default icon serves.
  plain[100] = IconTexture{reinterpret_cast<ImTextureID>(std::uintptr_t{1})};
  ItemPatternSprites patterns = new_item_pattern_sprites();
  // Puts a cell of a 4 x 2 fluid grid into the tables, so that a HUD which dropped the patterns it
  // was given would not compare equal below.
  insert_fluid_pattern(patterns, 101, 0, 0, 4, 2, IconTexture{});
  const GameHud hud = new_game_hud(plain, patterns);

  EXPECT_EQ(hud.item_first_sprites, plain);
  EXPECT_EQ(hud.item_patterns.patterns, patterns.patterns);
  EXPECT_EQ(hud.item_patterns.fluid_patterns, patterns.fluid_patterns);

  struct Window {
    const char* name;
    HudWindow window;
    bool open;
  };
  const Window windows[] = {{"stats", hud.stats, true},         {"hotkeys", hud.hotkeys, true},
                            {"chat", hud.chat, true},           {"minimap", hud.minimap, true},
                            {"inventory", hud.inventory, true}, {"options", hud.options, false},
                            {"skills", hud.skills, false}};
  for (const Window& w : windows) {
    EXPECT_EQ(w.window.open, w.open) << w.name;
    EXPECT_EQ(w.window.opacity, 1.0f) << w.name;
    EXPECT_FALSE(w.window.pos) << w.name;
  }
  // These are tested only for being set: a fresh HUD carries no size of its own until a layout or
  // the player gives one.
  EXPECT_FALSE(hud.stats_size || hud.skills_size || hud.chat_size || hud.hotkeys_size);
  EXPECT_FALSE(hud.game_view_pos || hud.game_view_size);

  EXPECT_EQ(hud.hotkey_bar.size(), 36u);
  for (const HotkeySlot& slot : hud.hotkey_bar) EXPECT_EQ(slot, HotkeySlot{});
  for (const auto& message : hud.screen_messages) EXPECT_FALSE(message);
  EXPECT_EQ(hud.screen_messages.size(), 4u);
  EXPECT_TRUE(hud.ui.chat_timestamps);
  EXPECT_EQ(hud.held_walk_direction, 255);
  EXPECT_EQ(hud.key_bindings, default_key_bindings());
  EXPECT_EQ(hud.skills_hidden, (std::array<bool, 8>{}));
  EXPECT_EQ(hud.hp_mp_skills, (std::array<bool, 8>{}));
  EXPECT_FALSE(hud.chase || hud.attack_unmarked);
  EXPECT_EQ(hud.attack_mode, 0);
}

// Every value set before entry differs from what a new HUD holds, so a field that entry resets by
// mistake shows up as a failed check.
TEST(GameHudSessions, entry_empties_the_message_slots_and_replaces_the_hotkeys_and_keeps_the_rest) {
  GameHud hud = new_game_hud({}, new_item_pattern_sprites());
  hud.chase = true;
  hud.attack_unmarked = true;
  hud.attack_mode = 2;
  hud.hp_mp_skills[3] = true;
  hud.skills_hidden[5] = true;
  // Slots 1 and 3 are filled while 0 and 2 stay empty, so clearing just the first slot or stopping
  // at an empty one would be noticed.
  hud.screen_messages[1] = ScreenMessage{"You are dead.", {}, std::chrono::seconds(4), 0xFFFFFFFFu};
  hud.screen_messages[3] = ScreenMessage{"Sorry, not possible.", {}, std::chrono::seconds(4), 0xFFFFFFFFu};
  hud.hotkey_bar[0] = HotkeySlot{"old", true};

  // A later session: a layout file is applied, then the world is entered with the new hotkeys.
  WindowLayout layout;
  // The HUD has entry 5 hidden and the layout entry 0. The check below expects entry 0 alone, so
  // the array is replaced whole and not merged.
  layout.skills_hidden[0] = true;
  layout.ui.chat_timestamps = false;
  apply_layout_to_hud(hud, layout);
  HotkeyBar bar{};
  // Only the last of the 36 slots is filled. Comparing whole bars therefore also proves that "old"
  // is gone from slot 0.
  bar[35] = HotkeySlot{"exura", true};
  enter_world_hud(hud, bar);

  for (const auto& message : hud.screen_messages) EXPECT_FALSE(message);
  EXPECT_EQ(hud.hotkey_bar, bar);
  EXPECT_TRUE(hud.chase);
  EXPECT_TRUE(hud.attack_unmarked);
  EXPECT_EQ(hud.attack_mode, 2);
  EXPECT_EQ(hud.hp_mp_skills, (std::array<bool, 8>{false, false, false, true}));
  // What the layout carries does replace the HUD's.
  EXPECT_EQ(hud.skills_hidden, (std::array<bool, 8>{true}));
  EXPECT_FALSE(hud.ui.chat_timestamps);
}

}  // namespace
}  // namespace kavra::ui
