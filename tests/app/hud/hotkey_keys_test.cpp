// The HUD's keyboard matcher: the 36 hotkeys, keyboard walking and turning.
#include "app/hud/hotkey_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavra::app::hud {
namespace {

using ui::BindableKey;

// Hands made-up key events and held-key states to the HUD's keyboard matcher and checks the slots,
// intents and chat fields that come out, with no window or real keyboard. One group of tests reads
// hotkey slots straight from an event list. The other calls the matcher through the fixture's
// run(), each call standing for one frame; the fixture's fields live on between calls, so a hold,
// a release or a switch of the chat is played as a series of runs.
ui::KeyInput hotkey_press(BindableKey key, ui::KeyModifiers mods = {}, bool repeat = false) {
  ui::KeyInput k;
  k.key = key;
  k.pressed = true;
  k.repeat = repeat;
  k.modifiers = mods;
  return k;
}

// Takes the list by value so that its events can be moved into the queue, in the order given.
ui::InputEvents events_of(std::vector<ui::InputEvent> list) {
  ui::InputEvents events;
  for (auto& e : list) events.push(std::move(e));
  return events;
}

TEST(CollectHotkeySlots, ModifiersPickTheGroupAndOtherMixesFireNothing) {
  struct Case {
    ui::KeyModifiers mods;
    bool repeat;
    std::vector<std::size_t> slots;
  };
  // F3 has index 2 within a group of twelve: plain keys start at 0, Shift at 12 and Ctrl at 24,
  // which gives 2, 14 and 26. Two modifiers together, Alt, or a repeated press give no slot.
  const std::vector<Case> cases = {
      {{}, false, {2}},
      {{.shift = true}, false, {14}},
      {{.ctrl = true}, false, {26}},
      {{.ctrl = true, .shift = true}, false, {}},
      {{.alt = true}, false, {}},
      {{.ctrl = true, .alt = true}, false, {}},
      {{}, true, {}},
  };
  for (const Case& c : cases) {
    const auto events = events_of({hotkey_press(BindableKey::F3, c.mods, c.repeat)});
    EXPECT_EQ(collect_hotkey_slots(events), c.slots) << c.mods.ctrl << c.mods.alt << c.mods.shift << c.repeat;
    EXPECT_EQ(events.size(), 1u);
  }
}

TEST(CollectHotkeySlots, KeepsEventOrderAndIgnoresOtherKeys) {
  const auto events = events_of({hotkey_press(BindableKey::F12), hotkey_press(BindableKey::A),
                                 hotkey_press(BindableKey::F1, {.shift = true}), hotkey_press(BindableKey::F13)});
  // F12 is slot 11 and Shift+F1 is 12 + 0 = 12; A and F13 lie outside the twelve function keys.
  EXPECT_EQ(collect_hotkey_slots(events), (std::vector<std::size_t>{11, 12}));
}

class HotkeyMatcher : public ::testing::Test {
 protected:
  // An empty list is a frame without key events, in which only the held keys in the key state
  // count. Intents are never cleared here, so counts cover all runs of a test.
  void run(std::vector<ui::InputEvent> list = {}) {
    const auto events = events_of(std::move(list));
    // The callback reads the draft and the tab at the moment of sending, which shows what the
    // matcher put there for the send even when it restores both afterwards.
    HotkeyChat view{chat_on, window_open, draft, selected_tab, [this]() -> std::optional<UiIntent> {
                      sent.emplace_back(draft, selected_tab);
                      // An empty draft gives no intent but is still noted in sent, so a test can
                      // tell a needless send from none.
                      if (draft.empty()) return std::nullopt;
                      return intent::Say{.receiver = std::nullopt, .text = draft};
                    }};
    if (line_limit) view.line_limit = [this] { return *line_limit; };
    match_hud_hotkey({events, keys}, view, bar, bindings, play, held, intents);
  }
  std::vector<intent::KeyboardWalk> walks() const {
    std::vector<intent::KeyboardWalk> out;
    for (const auto& i : intents) {
      if (auto* w = std::get_if<intent::KeyboardWalk>(&i)) out.push_back(*w);
    }
    return out;
  }
  std::vector<intent::KeyboardTurn> turns() const {
    std::vector<intent::KeyboardTurn> out;
    for (const auto& i : intents) {
      if (auto* t = std::get_if<intent::KeyboardTurn>(&i)) out.push_back(*t);
    }
    return out;
  }

  bool chat_on = false;
  bool window_open = true;
  std::string draft;
  std::size_t selected_tab = 0;
  std::optional<std::size_t> line_limit;
  std::vector<std::pair<std::string, std::size_t>> sent;
  ui::HotkeyBar bar{};
  ui::KeyBindings bindings = ui::default_key_bindings();
  ui::KeyboardPlay play;
  // 255 means that no walk direction is held; otherwise this is the core::Direction as a number.
  std::uint8_t held = 255;
  ui::KeyInputState keys;
  std::vector<UiIntent> intents;
};

TEST_F(HotkeyMatcher, SpacesOnlyHotkeyDoesNothing) {
  window_open = false;
  bar[0].text = "   ";
  bar[0].flag = true;
  run({hotkey_press(BindableKey::F1)});
  EXPECT_FALSE(window_open);
  EXPECT_FALSE(chat_on);
  // The text is empty once trimmed, so even with the send flag set nothing is sent and the chat
  // window stays closed.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(intents.empty());
}

TEST_F(HotkeyMatcher, HotkeyWithoutSendingFillsTheInputAndOpensIt) {
  window_open = false;
  bar[14].text = "  hi there ";
  run({hotkey_press(BindableKey::F3, {.shift = true})});
  EXPECT_TRUE(window_open);
  EXPECT_TRUE(chat_on);
  EXPECT_EQ(draft, "hi there");
  EXPECT_TRUE(intents.empty());
}

// The shown tab's line carries fewer bytes than the hotkey's text holds: the line takes the start it
// carries, cut between characters, and the hotkey keeps its text.
TEST_F(HotkeyMatcher, HotkeyWithoutSendingPutsTheStartTheLineTakes) {
  // Each é takes two bytes in UTF-8, so five bytes would end inside the second one; the cut goes
  // back to the four bytes of "abé".
  line_limit = 5;
  bar[0].text = "ab\u00e9\u00e9cd";
  run({hotkey_press(BindableKey::F1)});
  EXPECT_TRUE(chat_on);
  EXPECT_EQ(draft, "ab\u00e9");
  EXPECT_EQ(bar[0].text, "ab\u00e9\u00e9cd");
}

TEST_F(HotkeyMatcher, SentHotkeyGoesThroughLocalAndLeavesTheChatAsItWas) {
  bar[26].text = "exura";
  bar[26].flag = true;
  selected_tab = 3;
  draft = "half typed";
  run({hotkey_press(BindableKey::F3, {.ctrl = true})});
  ASSERT_EQ(sent.size(), 1u);
  // Sent from tab 0 although tab 3 is selected; the selection and the half typed draft are back in
  // place after the run.
  EXPECT_EQ(sent[0], (std::pair<std::string, std::size_t>{"exura", 0}));
  ASSERT_EQ(intents.size(), 1u);
  EXPECT_EQ(std::get<intent::Say>(intents[0]).text, "exura");
  EXPECT_EQ(selected_tab, 3u);
  EXPECT_EQ(draft, "half typed");
  EXPECT_FALSE(chat_on);
}

TEST_F(HotkeyMatcher, HeldWalkKeyWalksOnceAndShiftDropsIt) {
  keys.set_held(BindableKey::W);
  run();
  run();
  ASSERT_EQ(walks().size(), 1u);
  EXPECT_EQ(walks()[0].direction, core::Direction::North);
  EXPECT_EQ(held, static_cast<std::uint8_t>(core::Direction::North));

  // W stays down, but with Shift it no longer matches the walk: the hold is dropped and no second
  // walk is added.
  keys.shift = true;
  run();
  EXPECT_EQ(held, 255);
  EXPECT_FALSE(play.held_walk_combo);
  EXPECT_EQ(walks().size(), 1u);
}

TEST_F(HotkeyMatcher, HeldTurnTurnsOnceUntilReleased) {
  keys.set_held(BindableKey::W);
  keys.ctrl = true;
  run();
  run();
  ASSERT_EQ(turns().size(), 1u);
  EXPECT_EQ(turns()[0].direction, core::Direction::North);
  EXPECT_TRUE(walks().empty());

  keys.set_held(BindableKey::W, false);
  // The run with the key up is what ends the hold; without it the next press would pass for the
  // same one and the count would stay 1.
  run();
  keys.set_held(BindableKey::W);
  run();
  EXPECT_EQ(turns().size(), 2u);
}

TEST_F(HotkeyMatcher, JustBoundKeyDoesNotWalkUntilReleased) {
  play.suppressed_key = BindableKey::W;
  keys.set_held(BindableKey::W);
  run();
  EXPECT_TRUE(walks().empty());
  // Not seen as held (its press went to the capture) is not a release.
  keys.set_held(BindableKey::W, false);
  run();
  EXPECT_TRUE(play.suppressed_key);
  keys.set_held(BindableKey::W);
  // A repeated press belongs to the old hold, so it does not lift the suppression.
  run({hotkey_press(BindableKey::W, {}, true)});
  EXPECT_TRUE(walks().empty());
  // hotkey_press only makes presses, so a release is built by hand. This event, not the key state
  // alone, lifts the suppression.
  ui::KeyInput release;
  release.key = BindableKey::W;
  keys.set_held(BindableKey::W, false);
  run({release});
  EXPECT_FALSE(play.suppressed_key);
  keys.set_held(BindableKey::W);
  run();
  EXPECT_EQ(walks().size(), 1u);
}

TEST_F(HotkeyMatcher, JustBoundKeyLetGoWhileTheChatLineWasOnWalksOnItsNextPress) {
  play.suppressed_key = BindableKey::W;
  chat_on = true;
  ui::KeyInput release;
  release.key = BindableKey::W;
  // The release has to be noticed even while the chat line is on, or the next press would still be
  // suppressed.
  run({release});
  chat_on = false;
  keys.set_held(BindableKey::W);
  run({hotkey_press(BindableKey::W)});
  EXPECT_FALSE(play.suppressed_key);
  ASSERT_EQ(walks().size(), 1u);
  EXPECT_EQ(walks()[0].direction, core::Direction::North);
}

TEST_F(HotkeyMatcher, TypingInTheChatDropsTheHeldWalk) {
  keys.set_held(BindableKey::W);
  run();
  ASSERT_NE(held, 255);
  chat_on = true;
  // W is still down, yet the chat line ends the hold and no new walk is added.
  run();
  EXPECT_EQ(held, 255);
  EXPECT_EQ(walks().size(), 1u);
}

}  // namespace
}  // namespace kavra::app::hud
