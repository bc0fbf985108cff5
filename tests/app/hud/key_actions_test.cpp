// The HUD's bound key actions: which presses are taken from the frame's input, and what they do.
#include "app/hud/key_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kavra::app::hud {
namespace {

using ui::BindableKey;
using ui::KeyAction;

// Takes the HUD's presses out of the events as the HUD does before the toolkit's frame.
void take_bound_key_actions(ui::InputEvents& events, bool typing, const ui::KeyBindings& bindings,
                            std::vector<KeyAction>& actions) {
  // The predicate also collects: take_bound_key_action adds to actions while its result decides
  // whether the event leaves the queue. Events that are not key presses give a null key and are
  // not taken by the predicate itself.
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    return key != nullptr && take_bound_key_action(*key, typing, bindings, actions);
  });
}

// A press with the given modifiers held; repeat marks the further presses that a held key sends.
ui::KeyInput pressed_key(BindableKey key, ui::KeyModifiers mods = {}, bool repeat = false) {
  ui::KeyInput k;
  k.key = key;
  k.pressed = true;
  k.repeat = repeat;
  k.modifiers = mods;
  return k;
}

// While typing, Tab, Shift+Tab and Ctrl+K still act, but a plain J must reach the text box
// although it is bound. Modifiers have to match exactly: Ctrl+Shift+K does nothing even when
// nobody is typing, though Ctrl+K is bound.
TEST(TakeBoundKeyActions, WhatCountsWhileTyping) {
  ui::KeyBindings bindings = ui::default_key_bindings();
  // Gives an action a plain letter, so that the same key can be tried with typing on and off.
  ui::assign_key_binding(bindings, KeyAction::Skills, 0, ui::KeyCombo{false, false, false, BindableKey::J});
  struct Case {
    ui::KeyInput key;
    bool typing;
    std::vector<KeyAction> actions;
  };
  const std::vector<Case> cases = {
      {pressed_key(BindableKey::Tab), true, {KeyAction::NextChannel}},
      {pressed_key(BindableKey::Tab, {.shift = true}), true, {KeyAction::PreviousChannel}},
      {pressed_key(BindableKey::J), true, {}},
      {pressed_key(BindableKey::J), false, {KeyAction::Skills}},
      {pressed_key(BindableKey::K, {.ctrl = true}), true, {KeyAction::Hotkeys}},
      {pressed_key(BindableKey::K, {.ctrl = true, .shift = true}), false, {}},
      {pressed_key(BindableKey::W), false, {}},  // walking is not a HUD action
  };
  for (const Case& c : cases) {
    ui::InputEvents events;
    events.push(c.key);
    // The text that follows the press in the queue, there to show whether it is removed along with
    // it.
    events.push(ui::TextInput{"x"});
    std::vector<KeyAction> actions;
    take_bound_key_actions(events, c.typing, bindings, actions);
    EXPECT_EQ(actions, c.actions) << ui::format_key_combo(
        ui::KeyCombo{c.key.modifiers.ctrl, c.key.modifiers.alt, c.key.modifiers.shift, *c.key.key});
    // A taken press takes its typed text with it; an untaken one leaves both.
    EXPECT_EQ(events.size(), c.actions.empty() ? 2u : 0u);
  }
}

// A repeat is taken from the queue without adding an action: three presses of Ctrl+B give one
// BattleList and leave no events. If repeats stayed in the queue, they would go on to the toolkit.
TEST(TakeBoundKeyActions, HeldKeyActsOnceAndItsRepeatsAreSwallowed) {
  ui::InputEvents events;
  events.push(pressed_key(BindableKey::B, {.ctrl = true}));
  events.push(pressed_key(BindableKey::B, {.ctrl = true}, true));
  events.push(pressed_key(BindableKey::B, {.ctrl = true}, true));
  std::vector<KeyAction> actions;
  take_bound_key_actions(events, false, ui::default_key_bindings(), actions);
  EXPECT_EQ(actions, std::vector<KeyAction>{KeyAction::BattleList});
  EXPECT_TRUE(events.empty());
}

class KeyActionDispatch : public ::testing::Test {
 protected:
  void run(std::vector<KeyAction> actions) {
    KeyActionChat chat{chat_on,
                       window_open,
                       selected_tab,
                       tabs.size(),
                       [this](std::size_t t) { tabs[t].second = false; },
                       [this](std::size_t t) -> std::optional<UiIntent> {
                         // As the chat does: the tab goes, and its selection falls back to Local.
                         closed.push_back(t);
                         // Here t is an index into tabs, whereas selected_tab also counts Local
                         // (0) and the Server Log (1). Tab t is thus selected when selected_tab is
                         // t + 2: closing tab 0 while 2 is selected goes back to 0.
                         if (t < tabs.size()) tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(t));
                         if (selected_tab == t + 2) selected_tab = 0;
                         return intent::CloseChannel{};
                       },
                       [this] {
                         // An existing report tab is returned by its index; otherwise one is added
                         // at the end. Either way the dispatch gets an index into tabs, not a
                         // value for selected_tab.
                         for (std::size_t i = 0; i < tabs.size(); ++i) {
                           if (tabs[i].first == "Report") return i;
                         }
                         tabs.emplace_back("Report", false);
                         return tabs.size() - 1;
                       }};
    dispatch_key_actions(actions, hud, chat, intents);
  }

  ui::GameHud hud;
  bool chat_on = false;
  bool window_open = true;
  // 0 is Local, 1 the Server Log, and t + 2 the entry t of tabs.
  std::size_t selected_tab = 0;
  // name, unread
  std::vector<std::pair<std::string, bool>> tabs;
  // The indices passed to the close callback, in order.
  std::vector<std::size_t> closed;
  std::vector<UiIntent> intents;
};

// Two tabs make four positions, so going forward from 0 gives 1, 2, 3 and then 0 again, and going
// back from 0 gives 3. Without tabs only 0 and 1 remain. While the chat window is closed the
// selection does not move.
TEST_F(KeyActionDispatch, NextAndPreviousWrapThroughLocalAndServerLog) {
  tabs = {{"Trade", true}, {"Bob", true}};
  const std::vector<std::size_t> forward = {1, 2, 3, 0};
  for (const std::size_t expected : forward) {
    run({KeyAction::NextChannel});
    EXPECT_EQ(selected_tab, expected);
  }
  // Passing through positions 2 and 3 marked both tabs as read.
  EXPECT_FALSE(tabs[0].second);
  EXPECT_FALSE(tabs[1].second);
  run({KeyAction::PreviousChannel});
  EXPECT_EQ(selected_tab, 3u);

  tabs.clear();
  selected_tab = 0;
  run({KeyAction::NextChannel});
  EXPECT_EQ(selected_tab, 1u);
  run({KeyAction::NextChannel});
  EXPECT_EQ(selected_tab, 0u);
  run({KeyAction::PreviousChannel});
  EXPECT_EQ(selected_tab, 1u);

  window_open = false;
  run({KeyAction::NextChannel});
  EXPECT_EQ(selected_tab, 1u);
}

// Local and the Server Log cannot be closed: with 0 or 1 selected the callback is not even called.
// With 2 selected it gets index 0, and the intent it returns ends up in the list.
TEST_F(KeyActionDispatch, CloseChannelActsOnlyOnATabOfTheList) {
  tabs = {{"Trade", false}};
  for (const std::size_t tab : {0u, 1u}) {
    selected_tab = tab;
    run({KeyAction::CloseChannel});
  }
  EXPECT_TRUE(closed.empty());
  selected_tab = 2;
  run({KeyAction::CloseChannel});
  EXPECT_EQ(closed, std::vector<std::size_t>{0});
  EXPECT_EQ(intents.size(), 1u);
}

// The first report adds a tab at index 1, which is position 3; the second finds that tab again and
// selects it. The window and the chat both start switched off, so the last two checks show that
// they were turned on.
TEST_F(KeyActionDispatch, ReportTwiceKeepsOneTab) {
  window_open = false;
  tabs = {{"Trade", false}};
  run({KeyAction::ReportViolation, KeyAction::DefaultChannel, KeyAction::ReportViolation});
  EXPECT_EQ(tabs.size(), 2u);
  EXPECT_EQ(selected_tab, 3u);
  EXPECT_TRUE(chat_on);
  EXPECT_TRUE(window_open);
}

// In the first case one tab is closed, leaving positions 0 and 1, so going back from Local gives
// 1. With the old number of tabs it would land on 2, which no longer exists. In the second case
// the new tab is position 3 of 0 to 3, so the next one wraps to 0.
TEST_F(KeyActionDispatch, MovingThroughTheTabsCountsATabClosedOrMadeEarlierInTheFrame) {
  struct Case {
    std::size_t selected;
    std::vector<KeyAction> actions;
    std::size_t tabs_after;
    std::size_t selected_after;
  };
  const std::vector<Case> cases = {
      // Closing the only tab selects Local; going back from there reaches the Server Log.
      {2, {KeyAction::CloseChannel, KeyAction::PreviousChannel}, 0, 1},
      // The report tab made by the first action is the last one; the next one after it is Local.
      {0, {KeyAction::ReportViolation, KeyAction::NextChannel}, 2, 0},
  };
  for (const Case& c : cases) {
    tabs = {{"Trade", false}};
    selected_tab = c.selected;
    run(c.actions);
    EXPECT_EQ(tabs.size(), c.tabs_after) << c.selected;
    EXPECT_EQ(selected_tab, c.selected_after) << c.selected;
  }
}

TEST_F(KeyActionDispatch, TogglesAndIntents) {
  // Keeps the starting state, so the check holds whichever way the skills window starts.
  const bool skills = hud.skills.open;
  // Starts from a value other than 0, so that the check for 0 below proves a change.
  hud.ui.creature_info = 2;
  run({KeyAction::Skills, KeyAction::CreatureInfo, KeyAction::Chat, KeyAction::HelpChannel, KeyAction::Quit});
  EXPECT_NE(hud.skills.open, skills);
  EXPECT_EQ(hud.ui.creature_info, 0);
  EXPECT_FALSE(window_open);
  // Stops the test if the number is wrong, since the lines below index both entries. Only
  // HelpChannel and Quit give intents, in the order of the actions; the other three change state
  // directly.
  ASSERT_EQ(intents.size(), 2u);
  EXPECT_EQ(std::get<intent::OpenChannel>(intents[0]).channel, 7);
  EXPECT_TRUE(std::holds_alternative<intent::Quit>(intents[1]));
}

}  // namespace
}  // namespace kavra::app::hud
