// The map clicks and menu results after the UI pass: the secondary click (force-use items, NPCs,
// attacks, the tile's use), Escape, the look and menu clicks, the menus' results and the lines
// typed into NPC windows.
#include "app/frame/clicks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/forge_keeper.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/player_walking_app.hpp"
#include "core/log.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "tests/support/forge_holding.hpp"

namespace kavra::app {
namespace {

using net::ItemLocation;
using testing::sent_text;
using testing::sent_texts;
using Texts = std::vector<std::string>;

constexpr std::uint16_t k_ground = 100;
constexpr std::uint16_t k_plain = 150;
constexpr std::uint16_t k_force_use = 151;
constexpr std::uint16_t k_force_multi_use = 152;
constexpr std::uint16_t k_multi_use = 153;
// A creature's id says what it is, as the trade rows further down show, where a monster and a
// player differ in nothing else. In the sent texts the ids appear in decimal: 0x40000001 is
// 1073741825.
constexpr std::uint32_t k_rat = 0x40000001;
constexpr std::uint32_t k_wolf = 0x40000002;
constexpr std::uint32_t k_npc = 0x80000001;
constexpr core::Position k_player{100, 100, 7};

// The tests build a small map, pass UI results or a click to the frame code and compare the
// commands that reach the session. Reading sent() also empties it, so each check sees just what
// came since the last one.
class Clicks : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    auto things = std::make_shared<assets::DatFile>();
    // Item ids start at 100, so an id's entry is at id - 100; 100 entries cover ids 100 to 199,
    // which includes the ones above.
    things->items.resize(100);
    things->items[k_force_use - 100].force_use = true;
    things->items[k_force_multi_use - 100].force_use = true;
    things->items[k_force_multi_use - 100].multi_use = true;
    things->items[k_multi_use - 100].multi_use = true;
    app.thing_types = things;
    app.frame.player.position = k_player;
    tile(k_player, {});
  }
  // Replaces the whole tile at that position. The ground is stack 0 and the items follow in the
  // given order, so with no creature there the first item is stack 1.
  void tile(core::Position at, std::initializer_list<std::uint16_t> items) {
    assets::Tile t;
    t.ground = k_ground;
    for (const std::uint16_t id : items) t.items.push_back({id, std::nullopt, 0});
    app.world_map.tiles.insert_or_assign(at, t);
  }
  // Enters the creature both in the map and in the order list; a test that wants an earlier
  // creature gone clears the map between rows.
  void creature(std::uint32_t id, std::string name, core::Position at) {
    net::CreatureInfo info;
    info.id = id;
    info.name = std::move(name);
    info.position = at;
    app.world_map.creatures.insert_or_assign(id, info);
    app.interaction.creature_order.push_back(id);
  }
  // Builds a new scratch each time, so no result or key press carries over from an earlier call.
  // The player position is fixed at k_player, which ranges and floors are measured from.
  FrameScratch scratch_with(UiResults results) {
    FrameScratch scratch;
    scratch.now = now;
    scratch.player_position = k_player;
    scratch.results = std::move(results);
    return scratch;
  }
  // Secondary clicks go through the targeting step, and look and menu results through the separate
  // step in menus() below.
  void right_click(core::Position at) {
    UiResults results;
    results.secondary_click = at;
    FrameScratch scratch = scratch_with(std::move(results));
    apply_targeting_results(app, scratch, services);
  }
  void menus(UiResults results) {
    FrameScratch scratch = scratch_with(std::move(results));
    apply_menu_results(app, scratch, services);
  }
};

// The rows go down the order of precedence: a force-use item wins over a creature, a creature wins
// over an ordinary item, and the tile's item or ground is used when no creature is there.
TEST_F(Clicks, a_secondary_click_uses_force_use_items_before_creatures_and_the_tile_after_them) {
  struct Case {
    const char* name;
    std::initializer_list<std::uint16_t> items;
    std::optional<std::uint32_t> creature;
    Texts sent;
    std::optional<PendingThing> use_with;
    std::optional<std::uint32_t> attack_target;
  };
  const core::Position at{101, 100, 7};
  // A creature takes a place in the stack, so the same single item is at stack 2 under the rat and
  // at stack 1 when alone. Use-with items send nothing yet; they are stored as pending until a
  // target is clicked.
  const Case cases[] = {
      {"force-use item under a creature",
       {k_force_use},
       k_rat,
       {"use 151 at Position { x: 101, y: 100, z: 7 } stack 2"},
       std::nullopt,
       std::nullopt},
      {"force-use use-with item under a creature",
       {k_force_multi_use},
       k_rat,
       {},
       PendingThing{ItemLocation::ground(at, 2), k_force_multi_use},
       std::nullopt},
      {"ordinary item under a creature", {k_plain}, k_rat, {"attack 1073741825"}, std::nullopt, k_rat},
      {"ordinary item alone",
       {k_plain},
       std::nullopt,
       {"use 150 at Position { x: 101, y: 100, z: 7 } stack 1"},
       std::nullopt,
       std::nullopt},
      {"use-with item alone",
       {k_multi_use},
       std::nullopt,
       {},
       PendingThing{ItemLocation::ground(at, 1), k_multi_use},
       std::nullopt},
      {"bare ground",
       {},
       std::nullopt,
       {"use 100 at Position { x: 101, y: 100, z: 7 } stack 0"},
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    tile(at, c.items);
    app.world_map.creatures.clear();
    app.interaction.creature_order.clear();
    if (c.creature) creature(*c.creature, "Rat", at);
    app.interaction.pending_use_with.reset();
    // The third row leaves the rat as the target, and without this reset the rows after it would
    // not find the empty target they expect.
    app.attack_target.reset();
    right_click(at);
    EXPECT_EQ(sent_texts(sent()), c.sent) << c.name;
    EXPECT_EQ(app.interaction.pending_use_with, c.use_with) << c.name;
    EXPECT_EQ(app.attack_target, c.attack_target) << c.name;
  }
}

TEST_F(Clicks, an_empty_tile_logs_the_known_creatures_then_uses_the_tile) {
  tile({102, 100, 7}, {k_plain});
  creature(k_rat, "Rat", {105, 105, 7});
  creature(k_rat + 1, "Ann", {104, 100, 7});
  // Has to exist before the click, since it collects what is logged during its lifetime.
  log::CaptureLog log(log::Level::Info);
  right_click({102, 100, 7});
  EXPECT_TRUE(
      log.contains("handle_secondary_click: no entity at Position { x: 102, y: 100, z: 7 } (known entities: "
                   "[Ann Position { x: 104, y: 100, z: 7 }, Rat Position { x: 105, y: 105, z: 7 }])"));
  EXPECT_EQ(sent_texts(sent()), Texts{"use 150 at Position { x: 102, y: 100, z: 7 } stack 1"});
  // A place with no tile at all has nothing to use.
  right_click({300, 300, 7});
  EXPECT_TRUE(sent().empty());
}

// One sequence of clicks, with the commands read together at the end, so their order is checked
// too. Following shows up in app.follow_target and sends no command of its own.
TEST_F(Clicks, the_attacked_creature_again_stops_the_attack_and_another_is_followed_only_with_chase_on) {
  tile({101, 100, 7}, {});
  tile({102, 100, 7}, {});
  creature(k_rat, "Rat", {101, 100, 7});
  creature(k_wolf, "Wolf", {102, 100, 7});
  right_click({101, 100, 7});
  EXPECT_EQ(app.attack_target, k_rat);
  EXPECT_EQ(app.follow_target, std::nullopt);
  // Set by hand because the first click, with chase off, followed nobody; the second click then
  // has a follow target to clear.
  app.follow_target = k_rat;
  right_click({101, 100, 7});
  EXPECT_EQ(app.attack_target, std::nullopt);
  EXPECT_EQ(app.follow_target, std::nullopt);
  screen_hud(app.screen)->chase = true;
  right_click({102, 100, 7});
  EXPECT_EQ(app.attack_target, k_wolf);
  EXPECT_EQ(app.follow_target, k_wolf);
  // Stopping is sent as an attack on id 0.
  EXPECT_EQ(sent_texts(sent()), (Texts{"attack 1073741825", "attack 0", "attack 1073741826"}));
}

TEST_F(Clicks, a_creature_on_another_floor_is_left_alone) {
  // The click on (100, 99, 7) reaches the floor above one tile to the south-east, where a wolf stands.
  tile({101, 100, 6}, {});
  // The wolf is one step from the player across the map, so it is the floor, 6 against the
  // player's 7, that keeps it from being attacked.
  creature(k_wolf, "Wolf", {101, 100, 6});
  right_click({100, 99, 7});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.attack_target, std::nullopt);
}

TEST_F(Clicks, an_npc_in_talk_range_is_greeted_once_per_window_and_others_only_logged) {
  struct Case {
    const char* name;
    core::Position npc_at;
    core::Position clicked;
    bool greeted;
  };
  // Distance counts the larger of the two axes: (103, 97) is 3 away both ways from (100, 100) and
  // is still in range, while (104, 100) is 4 away and is not. The last NPC is near enough but on
  // another floor, which is reported as out of range too.
  const Case cases[] = {
      {"distance 3", {103, 97, 7}, {103, 97, 7}, true},
      {"distance 4", {104, 100, 7}, {104, 100, 7}, false},
      {"floor above", {101, 100, 6}, {100, 99, 7}, false},
  };
  for (const Case& c : cases) {
    app.world_map.creatures.clear();
    app.interaction.creature_order.clear();
    app.interaction.npc_windows.clear();
    // The plain item could be used, so an empty send for the NPCs out of range shows that the
    // click does not fall through to the tile.
    tile(c.npc_at, {k_plain});
    creature(k_npc, "Ferrin", c.npc_at);
    log::CaptureLog log(log::Level::Info);
    // Clicking twice says "hi" twice but leaves a single window, so the second click finds the
    // window that the first one made.
    right_click(c.clicked);
    right_click(c.clicked);
    const std::string where = core::debug_text(c.npc_at);
    if (c.greeted) {
      EXPECT_EQ(sent_texts(sent()), (Texts{"say hi", "say hi"})) << c.name;
      ASSERT_EQ(app.interaction.npc_windows.size(), 1u) << c.name;
      EXPECT_EQ(app.interaction.npc_windows[0].npc_name, "Ferrin") << c.name;
      EXPECT_TRUE(app.interaction.npc_windows[0].open) << c.name;
      EXPECT_TRUE(log.contains("handle_secondary_click: found Ferrin at " + where)) << c.name;
    } else {
      EXPECT_TRUE(sent().empty()) << c.name;
      EXPECT_TRUE(app.interaction.npc_windows.empty()) << c.name;
      EXPECT_TRUE(log.contains("handle_secondary_click: Ferrin at " + where +
                               " is out of talk range (player at Position { x: 100, y: 100, z: 7 })"))
          << c.name;
    }
  }
}

TEST_F(Clicks, the_forge_keeper_opens_the_forge_instead_of_talking) {
  EXPECT_EQ(k_forge_keeper_name.size(), 16u);
  tile({101, 101, 7}, {});
  // The id is the same as the ordinary NPC's in the test above, so it is the name that selects the
  // forge. Clicking sends an empty forge request in place of a greeting.
  creature(k_npc, std::string(k_forge_keeper_name), {101, 101, 7});
  right_click({101, 101, 7});
  EXPECT_EQ(sent_texts(sent()), Texts{"forge 0 0 with 0 items"});
  EXPECT_TRUE(app.interaction.npc_windows.empty());
}

TEST_F(Clicks, targeting_is_dropped_and_escape_stops_only_what_runs) {
  app.interaction.pending_use_with = PendingThing{ItemLocation::inventory(3), 150};
  app.interaction.pending_trade_with = PendingThing{ItemLocation::inventory(4), 150};
  UiResults cancel;
  cancel.cancel_targeting = true;
  FrameScratch scratch = scratch_with(cancel);
  apply_targeting_results(app, scratch, services);
  EXPECT_FALSE(app.interaction.pending_use_with);
  EXPECT_FALSE(app.interaction.pending_trade_with);

  struct Case {
    const char* name;
    bool attack, follow, step, goal;
  };
  // Each row after the first switches on one activity, to show that any of the four is enough for
  // Escape to act. With nothing running, Escape sends nothing and does not mark the walk as
  // stopped.
  const Case cases[] = {{"nothing", false, false, false, false},
                        {"attack", true, false, false, false},
                        {"follow", false, true, false, false},
                        {"step target", false, false, true, false},
                        {"final goal", false, false, false, true}};
  for (const Case& c : cases) {
    PlayerWalk& walk = app_walk(app);
    if (c.attack) app.attack_target = k_rat;
    if (c.follow) app.follow_target = k_rat;
    if (c.step) walk.step_target = core::Position{101, 100, 7};
    if (c.goal) walk.final_goal = core::Position{105, 100, 7};
    walk.walk_active = c.step || c.goal;
    // A row that stopped something leaves this flag set, so it is cleared to make the next row
    // prove its own result.
    walk.walk_stopped_by_user = false;
    FrameScratch escape = scratch_with({});
    escape.escape_pressed = true;
    apply_targeting_results(app, escape, services);
    const bool any = c.attack || c.follow || c.step || c.goal;
    // A single command covers attack, follow and walking, whichever of them was running.
    EXPECT_EQ(sent_texts(sent()), any ? Texts{"cancel attack and follow"} : Texts{}) << c.name;
    EXPECT_FALSE(app.attack_target || app.follow_target || walk.step_target || walk.final_goal || walk.walk_active)
        << c.name;
    EXPECT_EQ(walk.walk_stopped_by_user, any) << c.name;
  }
}

TEST_F(Clicks, a_look_click_dispatches_the_menus_look_entry) {
  tile({101, 100, 7}, {k_plain});
  UiResults results;
  results.look_click = core::Position{101, 100, 7};
  menus(results);
  EXPECT_EQ(sent_texts(sent()), Texts{"look 0"});
  EXPECT_FALSE(app.interaction.open_context_menu) << "looking opens no menu";
}

TEST_F(Clicks, menu_results_replace_close_and_open_the_menu_in_order) {
  tile({101, 100, 7}, {k_plain});
  UiResults click;
  // Carries the map position that decides the entries and the screen point, (30, 40), where the
  // menu has to open.
  click.menu_click = MenuClick{{101, 100, 7}, 30.0f, 40.0f};
  menus(click);
  ASSERT_TRUE(app.interaction.open_context_menu);
  EXPECT_EQ(app.interaction.open_context_menu->x, 30.0f);
  EXPECT_EQ(app.interaction.open_context_menu->y, 40.0f);
  ASSERT_FALSE(app.interaction.open_context_menu->entries.empty());
  EXPECT_EQ(app.interaction.open_context_menu->entries[0].label, "Look");
  EXPECT_TRUE(sent().empty());

  const ContextMenu built{{{"Copy Name", context_action::CopyName{k_rat}}}, 5.0f, 6.0f};
  // Closing has to be applied before the new menu is stored, or the new menu would be gone at
  // once. The chosen action is sent in the same pass.
  UiResults close_then_new;
  close_then_new.close_context_menu = true;
  close_then_new.new_context_menu = built;
  close_then_new.pending_context_action = ContextAction{context_action::Attack{k_rat}};
  menus(close_then_new);
  EXPECT_EQ(app.interaction.open_context_menu, built);
  EXPECT_EQ(sent_texts(sent()), Texts{"attack 1073741825"});

  UiResults close;
  close.close_context_menu = true;
  menus(close);
  EXPECT_FALSE(app.interaction.open_context_menu);
}

TEST_F(Clicks, typed_npc_lines_are_said_in_order) {
  UiResults results;
  // Lines from two NPC windows share one list and go out in its order; the NPC's name is not part
  // of what is said.
  results.npc_lines = {{"Ferrin", "trade"}, {"Ferrin", "yes"}, {"Hald", "bye"}};
  say_npc_lines(app, results);
  EXPECT_EQ(sent_texts(sent()), (Texts{"say trade", "say yes", "say bye"}));
}

// The requests a completed use-with or trade-with sends, as short texts.
std::string targeting_text(const net::ClientCommand& command) {
  if (const auto* use = std::get_if<net::cmd::UseOnCreature>(&command)) {
    return fmt::format("use {} on {}", use->item_id, use->creature_id);
  }
  if (const auto* use = std::get_if<net::cmd::UseWith>(&command)) {
    // The target can be a place other than the ground, which has no map position to print, so that
    // case gets a fixed text.
    const auto* ground = std::get_if<ItemLocation::Ground>(&use->to.where);
    if (ground == nullptr) return "use with a slot";
    return fmt::format("use {} with {} at {} stack {}", use->from_item_id, use->to_item_id,
                       core::debug_text(ground->position), ground->stackpos);
  }
  if (const auto* trade = std::get_if<net::cmd::RequestTrade>(&command)) {
    return fmt::format("trade {} with {}", trade->item_id, trade->partner_id);
  }
  // Other commands, such as the walk in the last row below, keep the common short text.
  return sent_text(command);
}

TEST_F(Clicks, a_pending_use_or_trade_takes_the_primary_click_instead_of_walking) {
  constexpr std::uint32_t k_amy = 7;
  const core::Position at{101, 100, 7};
  const ItemLocation rune = ItemLocation::inventory(6);
  struct Case {
    const char* name;
    std::optional<std::uint32_t> creature;
    bool use_with;
    bool trade_with;
    bool held_by_forge;
    Texts sent;
  };
  // A pending action uses up the click even when no request goes out: the monster and forge rows
  // send nothing, not even a walk. Only the last row, with nothing pending, walks.
  const Case cases[] = {
      {"use-with on a creature", k_rat, true, false, false, {"use 153 on 1073741825"}},
      {"use-with on the tile's item",
       std::nullopt,
       true,
       false,
       false,
       {"use 153 with 150 at Position { x: 101, y: 100, z: 7 } stack 1"}},
      {"use-with of an item in the forge", k_rat, true, false, true, {}},
      {"trade-with on a player", k_amy, false, true, false, {"trade 153 with 7"}},
      {"trade-with on a monster", k_rat, false, true, false, {}},
      {"trade-with of an item in the forge", k_amy, false, true, true, {}},
      {"nothing pending", std::nullopt, false, false, false, {"walk"}},
  };
  for (const Case& c : cases) {
    tile(at, {k_plain});
    app.world_map.creatures.clear();
    // The player is a creature on the map as well, with id 1, and has to be added again after the
    // clear above.
    app.game_frame.player_id = 1;
    creature(1, "Me", k_player);
    if (c.creature) creature(*c.creature, "Other", at);
    const PendingThing pending{rune, k_multi_use};
    app.interaction.pending_use_with = c.use_with ? std::optional(pending) : std::nullopt;
    app.interaction.pending_trade_with = c.trade_with ? std::optional(pending) : std::nullopt;
    app.interaction.forge.reset();
    // The forge holds the same inventory slot that the pending action names, which is what blocks
    // the request.
    if (c.held_by_forge) app.interaction.forge = test::forge_holding({rune});
    app_walk(app) = PlayerWalk{};
    app_walk(app).player_position = k_player;
    // Throws away whatever is still queued, so that the texts below come from this click alone.
    sent();
    AppWalkWorld world(app);
    handle_primary_click(app_walk(app), world, *app.net, at, false, now);
    Texts texts;
    for (const net::ClientCommand& command : sent()) texts.push_back(targeting_text(command));
    EXPECT_EQ(texts, c.sent) << c.name;
    // The pending action is dropped whatever came of it, so a refused use or trade does not wait
    // for the next click.
    EXPECT_FALSE(app.interaction.pending_use_with) << c.name;
    EXPECT_FALSE(app.interaction.pending_trade_with) << c.name;
  }
}

TEST_F(Clicks, a_walking_click_ends_the_chase_only_with_auto_chase_off_and_a_target) {
  struct Case {
    const char* name;
    bool auto_chase_off;
    bool attacking;
    bool chase;
    bool chase_ends;
  };
  // The first row meets all three conditions and each of the others lacks one, so none of the
  // three can be left out.
  const Case cases[] = {
      {"all three", true, true, true, true},
      {"option off", false, true, true, false},
      {"no target", true, false, true, false},
      {"standing ground already", true, true, false, false},
  };
  const core::Position at{101, 100, 7};
  tile(at, {});
  for (const Case& c : cases) {
    ui::GameHud& hud = *screen_hud(app.screen);
    hud.ui.auto_chase_off = c.auto_chase_off;
    hud.chase = c.chase;
    // Mode 1 goes out as stance 2, one higher, and an unset attack_unmarked goes out as secure;
    // both are checked below.
    hud.attack_mode = 1;
    hud.attack_unmarked = false;
    app.attack_target = c.attacking ? std::optional<std::uint32_t>(k_rat) : std::nullopt;
    // Starts with a follow target in every row, so clearing it and leaving it alone can both be
    // seen.
    app.follow_target = k_wolf;
    app_walk(app) = PlayerWalk{};
    app_walk(app).player_position = k_player;
    sent();
    AppWalkWorld world(app);
    handle_primary_click(app_walk(app), world, *app.net, at, false, now);
    const std::vector<net::ClientCommand> commands = sent();
    // Stops here when nothing was sent, because back() on an empty vector is undefined.
    ASSERT_FALSE(commands.empty()) << c.name;
    EXPECT_EQ(sent_text(commands.back()), "walk") << c.name;
    if (c.chase_ends) {
      // The changed fight modes go out before the walk, so they are the first of two commands.
      ASSERT_EQ(commands.size(), 2u) << c.name;
      const auto* modes = std::get_if<net::cmd::SetFightModes>(&commands[0]);
      ASSERT_NE(modes, nullptr) << c.name;
      EXPECT_EQ(modes->stance, 2);
      EXPECT_EQ(modes->chase, 0);
      EXPECT_TRUE(modes->secure);
      EXPECT_FALSE(hud.chase);
      EXPECT_FALSE(app.follow_target);
    } else {
      EXPECT_EQ(commands.size(), 1u) << c.name;
      EXPECT_EQ(hud.chase, c.chase) << c.name;
      EXPECT_EQ(app.follow_target, k_wolf) << c.name;
    }
  }
}

}  // namespace
}  // namespace kavra::app
