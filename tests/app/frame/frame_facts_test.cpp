// The per-frame facts and the preamble's rules: the pointer's tile, the walking-key gate, the
// Escape gate, the animated icon frame, the synchronisation text and the creature marks.
#include "app/frame/frame_facts.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "app/frame/keyed_tables.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "app/frame/npc_outfit_events.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "tests/platform/env_guard.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// Tests the small rules behind a frame's facts by calling them directly, then runs
// frame_facts_phase as a whole. For the phase, state goes in through App, recorded SDL events and
// environment variables, and results come out in FrameScratch and app.frame. Everything must be in
// place before the phase runs, as each call works from what it finds then. Tests that go through a
// table of open windows mostly build a new App per row, because an opened window would otherwise
// carry over into the next one.
TEST(FrameFacts, ThePanelsExactCentreNamesTheViewCentresTile) {
  // The panel is given as x, y, width and height, so its centre is 100 + 960 / 2 = 580 and 50 +
  // 704 / 2 = 402. The view centre of 3216 is 100.5 tiles of 32 pixels, the middle of tile 100.
  const PanelMapping panel{{100.0f, 50.0f, 960.0f, 704.0f}, 2.0f, {3216.0f, 3216.0f}, 7};
  EXPECT_EQ(tile_under_pointer({580.0f, 402.0f}, panel), (core::Position{100, 100, 7}));
  // 32 screen pixels at zoom 2 are half a tile: still the same tile to the right, one tile up-left.
  EXPECT_EQ(tile_under_pointer({611.0f, 402.0f}, panel), (core::Position{100, 100, 7}));
  // 33 screen pixels are 16.5 map pixels at zoom 2, and 3216 - 16.5 = 3199.5 lies just before tile
  // 100, which starts at 3200. Above, 31 to the right gives 3231.5, still short of 3232.
  EXPECT_EQ(tile_under_pointer({580.0f - 33.0f, 402.0f - 33.0f}, panel), (core::Position{99, 99, 7}));
  // The left edge is at 100, so 99 is outside. The right edge is exclusive: 100 + 960 = 1060 is
  // already off the panel.
  EXPECT_FALSE(tile_under_pointer({99.0f, 402.0f}, panel));
  EXPECT_FALSE(tile_under_pointer({1060.0f, 402.0f}, panel));
}

TEST(FrameFacts, FloatToIntegerSaturates) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  // Rounds down, where a plain cast would give 0. The cases below matter because converting a
  // double that does not fit the integer, or NaN, is undefined in C++.
  EXPECT_EQ(floor_to_i32(-0.5), -1);
  EXPECT_EQ(floor_to_i32(1e300), hi);
  EXPECT_EQ(floor_to_i32(-1e300), lo);
  EXPECT_EQ(floor_to_i32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(FrameFacts, TheWalkKeyGateAsATruthTable) {
  // keyboard wanted, NPC window active, HUD flag, dialog open -> blocked
  struct Row {
    bool keyboard, npc, hud, dialog, blocked;
  };
  // All sixteen combinations. They amount to: blocked if a dialog is open, or an NPC window is
  // active, or the keyboard is wanted without the HUD flag. So 1010 is free, while 1000 and 1110
  // are blocked.
  const std::vector<Row> rows = {
      {false, false, false, false, false}, {false, false, false, true, true}, {false, false, true, false, false},
      {false, false, true, true, true},    {false, true, false, false, true}, {false, true, false, true, true},
      {false, true, true, false, true},    {false, true, true, true, true},   {true, false, false, false, true},
      {true, false, false, true, true},    {true, false, true, false, false}, {true, false, true, true, true},
      {true, true, false, false, true},    {true, true, false, true, true},   {true, true, true, false, true},
      {true, true, true, true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(walk_keys_blocked(r.keyboard, r.npc, r.hud, r.dialog), r.blocked)
        << r.keyboard << r.npc << r.hud << r.dialog;
  }
}

TEST(FrameFacts, EscapeActsOnlyWhenNothingElseTakesIt) {
  const EscapeGate pressed{.pressed = true};
  EXPECT_TRUE(escape_acts(pressed));
  EXPECT_FALSE(escape_acts(EscapeGate{}));
  // Each blocker is set alone on a press that would otherwise act, so one that is ignored shows up
  // by itself. A new blocker in EscapeGate has to be added to this list to be covered.
  for (bool EscapeGate::*blocker :
       {&EscapeGate::keyboard_wanted, &EscapeGate::death_dialog_open, &EscapeGate::context_menu_open,
        &EscapeGate::use_with_pending, &EscapeGate::modal_open, &EscapeGate::hud_popup_open}) {
    EscapeGate gate = pressed;
    gate.*blocker = true;
    EXPECT_FALSE(escape_acts(gate));
  }
}

TEST(FrameFacts, AnimatedIconFrames) {
  // 2600 / 250 is step 10, and 10 modulo 4 is frame 2. Without a duration the step is 500 ms: 2600
  // / 500 gives 5, and 5 modulo 4 is 1. With no frames there is no result, which also avoids a
  // modulo by zero.
  EXPECT_EQ(animated_icon_frame(2600, 250, 4), 2u);
  EXPECT_EQ(animated_icon_frame(2600, std::nullopt, 4), 1u);
  EXPECT_EQ(animated_icon_frame(2600, 0, 4), 1u) << "a duration of 0 counts as 500 ms";
  EXPECT_EQ(animated_icon_frame(2600, 250, 0), std::nullopt);
}

TEST(FrameFacts, TheSyncTextListsThePlayersByAscendingId) {
  const SyncFacts facts{{5, 5, 7}, {5, 5, 7}, false, 0, 220, 100, 500};
  // The higher id comes first in the input, so the expected order can't come from simply keeping
  // it. The last field adds "(gliding)".
  const std::vector<SyncCreature> creatures = {{0x300, "Cyd", {7, 5, 7}, false}, {0x100, "Ana", {6, 5, 7}, true}};
  EXPECT_EQ(sync_debug_text(facts, creatures),
            "me 5,5,7 | srv 5,5,7 | prewalk false | q 0\nspeed 220 | ground 100 | step 500ms"
            "\nAna 6,5,7 (gliding)\nCyd 7,5,7");
}

// Four creatures share one tile, and the frame time is fixed so that ages can be given exactly.
class FrameFactsPhase : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.now = now;
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) {
      net::CreatureInfo creature;
      creature.id = id;
      creature.name = "c";
      creature.position = {100, 100, 7};
      app.world_map.creatures.emplace(id, creature);
    }
  }
  App app;
  FrameScratch scratch;
  // An hour past the clock's epoch, so that subtracting a few seconds stays after it.
  Clock::time_point now = Clock::time_point{} + 1h;
};

TEST_F(FrameFactsPhase, MarksReachTheWorldDrawingAndExpireWithTheSquare) {
  app.attack_target = 1;
  // Creature 1 is both attacked and followed; the attack colour is the one that must be drawn.
  app.follow_target = 1;
  // A square lasts less than 2000 ms: at an age of 1900 ms it is still drawn, at exactly 2000 ms
  // it is gone.
  note_creature_square(app.creature_square_times, 3, now - 1900ms);
  note_creature_square(app.creature_square_times, 4, now - 2000ms);
  frame_facts_phase(app, scratch);
  EXPECT_EQ(app.frame.creature_squares.at(1), k_attack_highlight);
  EXPECT_FALSE(app.frame.creature_squares.contains(2));
  EXPECT_EQ(app.frame.creature_squares.at(3), k_square_highlight);
  EXPECT_FALSE(app.frame.creature_squares.contains(4));
}

TEST_F(FrameFactsPhase, TheSyncTextFollowsTheSwitch) {
  platform::testing::EnvGuard env;
  // Unset explicitly, so the result does not depend on the environment the test is started from.
  env.set("PELMORA_SYNC_DEBUG", std::nullopt);
  frame_facts_phase(app, scratch);
  EXPECT_FALSE(scratch.sync_debug_text);
  env.set("PELMORA_SYNC_DEBUG", "");
  // Creature ids up to 0x3FFFFFFF are players; the monster is left out.
  net::CreatureInfo rat;
  // The first id above the player range, so an off-by-one in the limit would let the rat in.
  rat.id = 0x40000000;
  rat.name = "Rat";
  app.world_map.creatures.emplace(rat.id, rat);
  app.world_map.creatures.at(3).name = "Cyd";
  // Changes the id in the record while the map key stays 3. The text goes by the record: this is
  // the highest player id, so Cyd is listed last, which the ends_with check relies on. Sorted by
  // key, creature 4 would be last.
  app.world_map.creatures.at(3).id = 0x3FFFFFFF;
  frame_facts_phase(app, scratch);
  ASSERT_TRUE(scratch.sync_debug_text);
  EXPECT_TRUE(scratch.sync_debug_text->starts_with("me ")) << *scratch.sync_debug_text;
  EXPECT_TRUE(scratch.sync_debug_text->ends_with("\nCyd 100,100,7")) << *scratch.sync_debug_text;
  EXPECT_EQ(scratch.sync_debug_text->find("Rat"), std::string::npos) << *scratch.sync_debug_text;
}

TEST_F(FrameFactsPhase, TheMapPreviewDescribesThePlayersTileThePointerAndTheCutAndTakesItsKeys) {
  platform::testing::EnvGuard env;
  env.set("PELMORA_MAP_PREVIEW", std::nullopt);
  frame_facts_phase(app, scratch);
  EXPECT_FALSE(scratch.preview_tile_text);
  EXPECT_FALSE(scratch.pointer_line);
  EXPECT_FALSE(scratch.cutoff_line);

  env.set("PELMORA_MAP_PREVIEW", "");
  // The map holds no tile at this position, which is why the text ends in "no tile here".
  scratch.player_position = {5, 5, 7};
  // One press of M must set the effect key and leave the missile key alone.
  SDL_Event m{};
  m.type = SDL_KEYDOWN;
  m.key.keysym.scancode = SDL_SCANCODE_M;
  app.frame_input.record(m);
  frame_facts_phase(app, scratch);
  EXPECT_EQ(scratch.preview_tile_text, std::optional<std::string>{"Pos (5, 5, 7) no tile here"});
  EXPECT_EQ(scratch.pointer_line, std::optional<std::string>{"mouse: (not hovering)"});
  EXPECT_EQ(scratch.cutoff_line, std::optional<std::string>{"cutoff: above_floor_cutoff=0"});
  EXPECT_TRUE(scratch.preview_effect_key);
  EXPECT_FALSE(scratch.preview_missile_key);
}

TEST_F(FrameFactsPhase, TheHudsDialogsAndKeyCaptureKeepEscapeFromTheGame) {
  struct Case {
    const char* what;
    bool in_game;
    bool channel_dialog;
    bool name_dialog;
    bool capture;
    bool acts;
  };
  const std::vector<Case> cases = {
      {"nothing open", true, false, false, false, true},      {"the Channels dialog", true, true, false, false, false},
      {"the invite dialog", true, false, true, false, false}, {"a key being bound", true, false, false, true, false},
      {"outside the game", false, false, false, false, true},
  };
  // The rows share one App, so every row replaces the screen and has to leave the key released for
  // the next one.
  for (const Case& c : cases) {
    GameScreen game;
    if (c.channel_dialog) game.hud.chat_state.channel_dialog = ui::ChannelDialog{};
    if (c.name_dialog) game.hud.chat_state.name_dialog = std::string();
    if (c.capture) game.hud.capture_action = ui::KeyAction{};
    if (c.in_game) {
      app.screen = std::move(game);
    } else {
      // Without a game screen there is no HUD to hold a dialog, so Escape acts.
      app.screen = LoginForm{};
    }
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    app.frame_input.record(escape);
    frame_facts_phase(app, scratch);
    EXPECT_EQ(scratch.escape_pressed, c.acts) << c.what;
    // The press ends with its frame, and the release gets a frame of its own. The next row's
    // key-down is then a fresh press.
    app.frame_input.end_frame();
    SDL_Event release{};
    release.type = SDL_KEYUP;
    release.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    app.frame_input.record(release);
    app.frame_input.end_frame();
  }
}

TEST_F(FrameFactsPhase, OpenNpcWindowsAndTypingDialogsKeepTheWalkingKeys) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and change just the
    // App they are given.
    void (*open)(App&);
    bool blocked;
  };
  const std::vector<Case> cases = {
      {"nothing open", [](App&) {}, false},
      {"an NPC window", [](App& a) { a.interaction.npc_windows.emplace_back().npc_name = "Tom"; }, true},
      {"a closed NPC window",
       [](App& a) {
         windows::NpcWindow& window = a.interaction.npc_windows.emplace_back();
         window.npc_name = "Tom";
         window.open = false;
       },
       false},
      {"the marker editor", [](App& a) { a.minimap.marker_editor = windows::MarkerEditorState{}; }, true},
      {"the move-count prompt", [](App& a) { a.interaction.move_count_prompt = MoveCountPrompt{}; }, true},
      {"a writable text window", [](App& a) { a.extra_windows.text_window.emplace().writable = true; }, true},
      {"a text to read", [](App& a) { a.extra_windows.text_window = TextWindowState{}; }, false},
      {"the Add VIP name", [](App& a) { a.game_lists.vip.add_vip_name = std::string(); }, true},
      {"the logout question", [](App& a) { a.logout_confirm_open = true; }, true},
  };
  for (const Case& c : cases) {
    App fresh;
    fresh.screen = GameScreen{};
    // The phase closes windows whose NPC is missing or out of reach, so Tom has to be in the
    // creature table. His position and the player's both stay at their defaults, which keeps him
    // near enough.
    net::CreatureInfo tom;
    tom.name = "Tom";
    fresh.world_map.creatures.emplace(9, tom);
    c.open(fresh);
    FrameScratch frame;
    frame.now = now;
    frame_facts_phase(fresh, frame);
    EXPECT_EQ(frame.walk_keys_blocked, c.blocked) << c.what;
  }
}

TEST(FrameFacts, NpcWindowsStayOpenOnlyWithinThreeTilesOnThePlayersFloor) {
  struct Case {
    const char* what;
    const char* npc_name;
    core::Position npc_at;
    bool kept;
    std::optional<core::Position> namesake_at = std::nullopt;  // a second creature of the same name
  };
  const core::Position player{100, 100, 7};
  // Reach is the larger of the two axis distances: 103, 97 is 3 tiles off on both axes and is
  // kept, though the straight line is about 4.2. Names are compared with case, so "ferrin" does
  // not count. One namesake within reach is enough to keep the window.
  const std::vector<Case> cases = {
      {"beside the player", "Ferrin", {101, 100, 7}, true},
      {"three tiles away diagonally", "Ferrin", {103, 97, 7}, true},
      {"four tiles away", "Ferrin", {104, 100, 7}, false},
      {"another floor", "Ferrin", {100, 100, 6}, false},
      {"another name near by", "ferrin", {100, 101, 7}, false},
      {"a namesake far away, the NPC beside", "Ferrin", {101, 100, 7}, true, core::Position{140, 100, 7}},
      {"two namesakes, both far", "Ferrin", {120, 100, 7}, false, core::Position{100, 100, 8}},
  };
  for (const Case& c : cases) {
    std::unordered_map<std::uint32_t, net::CreatureInfo> creatures;
    net::CreatureInfo npc;
    npc.name = c.npc_name;
    npc.position = c.npc_at;
    creatures.emplace(0x40000001, npc);
    if (c.namesake_at) {
      // The same record goes in again under another id, with just the position changed.
      npc.position = *c.namesake_at;
      creatures.emplace(0x40000002, npc);
    }
    std::vector<windows::NpcWindow> list(1);
    list[0].npc_name = "Ferrin";
    // Removes windows from the list in place and returns the names of those it closed.
    const std::vector<std::string> closed = retain_npc_shops_in_reach(list, creatures, player);
    EXPECT_EQ(list.size(), c.kept ? 1u : 0u) << c.what;
    EXPECT_EQ(closed, c.kept ? std::vector<std::string>{} : std::vector<std::string>{"Ferrin"}) << c.what;
  }
  std::vector<windows::NpcWindow> list(1);
  list[0].npc_name = "Ferrin";
  retain_npc_shops_in_reach(list, std::unordered_map<std::uint32_t, net::CreatureInfo>{}, player);
  EXPECT_TRUE(list.empty()) << "an empty creature table closes every NPC window";
}

TEST_F(FrameFactsPhase, WalkingFourTilesFromAnNpcClosesItsWindowAndItsSpeechNoLongerGoesThere) {
  app.screen = GameScreen{};
  net::CreatureInfo npc;
  npc.name = "Ferrin";
  npc.position = {100, 101, 7};
  app.world_map.creatures.emplace(0x40000010, npc);
  windows::open_npc_window(app.interaction.npc_windows, "Ferrin");
  scratch.player_position = {100, 100, 7};
  frame_facts_phase(app, scratch);
  ASSERT_EQ(app.interaction.npc_windows.size(), 1u);
  EXPECT_TRUE(scratch.walk_keys_blocked);

  // The NPC stands at y 101, so this is four tiles away, one more than is allowed.
  scratch.player_position = {100, 105, 7};
  log::CaptureLog log;
  frame_facts_phase(app, scratch);
  EXPECT_TRUE(app.interaction.npc_windows.empty());
  EXPECT_TRUE(log.contains("NPC window of Ferrin closed: out of range"));
  EXPECT_FALSE(route_speech_to_npc_window(app.interaction, "Ana", "Ferrin", "Buy something?"));
  // The keys are free in the same call that closed the window, so the closing must come before the
  // walking-key gate is worked out.
  EXPECT_FALSE(scratch.walk_keys_blocked);
}

TEST_F(FrameFactsPhase, EveryModalWindowKeepsEscapeFromTheAttackAndTheWalk) {
  struct Case {
    const char* what;
    void (*open)(App&);
    bool acts;
  };
  // The text to read belongs here although it leaves the walking keys free: it takes no typing,
  // but Escape must not reach the game while it is open.
  const std::vector<Case> cases = {
      {"nothing open", [](App&) {}, true},
      {"the outfit window", [](App& a) { a.window_states.outfit_window.phase = windows::OutfitPhase::Open; }, false},
      {"a text to read", [](App& a) { a.extra_windows.text_window = TextWindowState{}; }, false},
      {"the marker editor", [](App& a) { a.minimap.marker_editor = windows::MarkerEditorState{}; }, false},
      {"the Add VIP name", [](App& a) { a.game_lists.vip.add_vip_name = std::string(); }, false},
      {"the quit question", [](App& a) { a.quit_confirm_open = true; }, false},
  };
  for (const Case& c : cases) {
    // A new App also brings new key state, so no release has to be recorded between rows.
    App fresh;
    fresh.screen = GameScreen{};
    c.open(fresh);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    fresh.frame_input.record(escape);
    FrameScratch frame;
    frame.now = now;
    frame_facts_phase(fresh, frame);
    EXPECT_EQ(frame.escape_pressed, c.acts) << c.what;
  }
}

TEST_F(FrameFactsPhase, ContainerLinksReachTheUiPassAndTheHudsInventory) {
  constexpr std::uint16_t backpack = 2854;
  constexpr std::uint16_t bag = 2853;
  auto things = std::make_shared<assets::DatFile>();
  // Things are stored from id 100 on, so ids 2854 and 2853 sit at 2754 and 2753, inside the 2800
  // entries.
  things->items.resize(2800);
  for (const std::uint16_t id : {backpack, bag}) things->items[id - 100].pickupable = true;
  app.thing_types = things;
  app.screen = GameScreen{};
  net::ev::InventorySlot inventory;
  inventory.slots[2] = net::SlotItem{backpack, std::nullopt, 0};
  app.world_events.hud.inventory = inventory;
  ContainerRecords& records = app.window_states.containers;
  records.open.resize(2);
  records.open[0].index = 3;
  records.open[0].container_item_id = backpack;
  records.open[1].index = 0;
  records.open[1].container_item_id = bag;
  // Container 3 is the backpack in inventory slot 2. Container 0 is the bag in slot 6 of that same
  // backpack.
  records.paths[3] = ContainerPath{{2, backpack}, {}};
  records.paths[0] = ContainerPath{{2, backpack}, {{6, bag}}};
  frame_facts_phase(app, scratch);
  // A link's value is the container's index plus one. Slot 6 of container 3 leads to container 0,
  // giving 1; inventory slot 2 leads to container 3, giving 4 below.
  const std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint32_t> nested = {{{3, 6}, 1u}};
  EXPECT_EQ(scratch.container_links.container_slots, nested);
  const std::map<std::uint8_t, std::uint32_t> held = {{2, 4u}};
  EXPECT_EQ(scratch.container_links.inventory_slots, held);
  EXPECT_EQ(screen_hud(app.screen)->inventory_container_links, held);
}

}  // namespace
}  // namespace kavra::app
