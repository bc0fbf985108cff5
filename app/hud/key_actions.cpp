/*
 * Matches key presses against the HUD's bindings and carries out the matched actions in a later
 * step, the two joined by a list of actions. The first step reads the bindings and appends to that
 * list; the second walks it in order, flipping window flags in the HUD, changing the lent chat
 * state or queueing intents. One chat state serves the whole dispatch, so an action sees the tab
 * count and selection left by those before it.
 */
#include "app/hud/key_actions.hpp"

#include <algorithm>
#include <utility>

namespace kavra::app::hud {

namespace {

constexpr auto k_first_hud_action = static_cast<std::size_t>(ui::KeyAction::Hotkeys);
constexpr std::uint16_t k_help_channel = 7;

// Shift alone does not count, since typing capitals needs it. The range test needs F1 to F12 to be
// consecutive in the enumeration, so that `f1 + 11` is F12.
bool counts_while_typing(const ui::KeyInput& key) {
  if (key.modifiers.ctrl || key.modifiers.alt) return true;
  if (!key.key) return false;
  const auto k = static_cast<int>(*key.key);
  const auto f1 = static_cast<int>(ui::BindableKey::F1);
  return *key.key == ui::BindableKey::Tab || (k >= f1 && k <= f1 + 11);
}

std::optional<ui::KeyAction> bound_action(const ui::KeyBindings& bindings, const ui::KeyInput& key) {
  if (!key.key) return std::nullopt;
  const ui::KeyCombo pressed{key.modifiers.ctrl, key.modifiers.alt, key.modifiers.shift, *key.key};
  // Starting at Hotkeys leaves out the actions numbered before it, and the scan order settles
  // duplicates: the lowest action with an equal combo wins.
  for (std::size_t a = k_first_hud_action; a < ui::kKeyActionCount; ++a) {
    for (const ui::KeySlot& slot : bindings.slots[a]) {
      if (slot && *slot == pressed) return static_cast<ui::KeyAction>(a);
    }
  }
  return std::nullopt;
}

void select_tab(KeyActionChat& chat, std::size_t tab) {
  chat.selected_tab = tab;
  // Only list tabs get the call: selected tab 2 clears list tab 0, while 0 and 1 would wrap below
  // zero.
  if (tab >= 2 && chat.clear_unread) chat.clear_unread(tab - 2);
}

void run(ui::KeyAction action, ui::GameHud& hud, KeyActionChat& chat, std::vector<UiIntent>& intents) {
  using A = ui::KeyAction;
  // Computed afresh for each action; the two fixed tabs are counted in, so the remainders below do
  // not divide by zero.
  const std::size_t shown_tabs = chat.tab_count + 2;
  switch (action) {
    case A::Hotkeys:
      hud.hotkeys.open = !hud.hotkeys.open;
      break;
    case A::BattleList:
      intents.push_back(intent::ToggleBattleList{});
      break;
    case A::VipList:
      intents.push_back(intent::ToggleVipList{});
      break;
    case A::IgnoreList:
      intents.push_back(intent::ToggleIgnoreList{});
      break;
    case A::Skills:
      hud.skills.open = !hud.skills.open;
      break;
    case A::Inventory:
      hud.inventory.open = !hud.inventory.open;
      break;
    case A::Minimap:
      hud.minimap.open = !hud.minimap.open;
      break;
    case A::Stats:
      hud.stats.open = !hud.stats.open;
      break;
    case A::Chat:
      chat.window_open = !chat.window_open;
      break;
    case A::Options:
      hud.options.open = !hud.options.open;
      break;
    case A::OpenChannels:
      intents.push_back(intent::RequestChannels{});
      break;
    case A::CloseChannel:
      if (chat.selected_tab >= 2 && chat.close_tab) {
        const std::size_t tab = chat.selected_tab - 2;
        auto request = chat.close_tab(tab);
        // The list is one tab shorter for the actions after this one.
        if (tab < chat.tab_count) --chat.tab_count;
        if (request) intents.push_back(std::move(*request));
      }
      break;
    case A::HelpChannel:
      intents.push_back(intent::OpenChannel{k_help_channel});
      break;
    case A::NextChannel:
      if (chat.window_open) select_tab(chat, (chat.selected_tab + 1) % shown_tabs);
      break;
    case A::PreviousChannel:
      // Adding the count first keeps the unsigned value from going below zero: with 3 list tabs,
      // tab 0 goes to (0 + 5 - 1) % 5 = 4, the last.
      if (chat.window_open) select_tab(chat, (chat.selected_tab + shown_tabs - 1) % shown_tabs);
      break;
    case A::DefaultChannel:
      chat.selected_tab = 0;
      break;
    case A::ReportViolation:
      if (chat.report_tab) {
        const std::size_t tab = chat.report_tab();
        // A report tab made just now counts for the actions after this one.
        chat.tab_count = std::max(chat.tab_count, tab + 1);
        select_tab(chat, tab + 2);
        chat.chat_on = true;
        chat.window_open = true;
      }
      break;
    case A::CreatureInfo:
      // Cycles 0, 1, 2 and back to 0.
      hud.ui.creature_info = static_cast<std::uint8_t>((hud.ui.creature_info + 1) % 3);
      break;
    case A::DismissSpeech:
      intents.push_back(intent::DismissOldestSpeech{});
      break;
    case A::Logout:
      intents.push_back(intent::Logout{});
      break;
    case A::Quit:
      intents.push_back(intent::Quit{});
      break;
    default:
      break;  // walking and turning belong to the keyboard matcher
  }
}

}  // namespace

bool take_bound_key_action(const ui::KeyInput& key, bool typing, const ui::KeyBindings& bindings,
                           std::vector<ui::KeyAction>& actions) {
  // A false result leaves the event to the caller, so a release passes even when its press was
  // taken.
  if (!key.pressed) return false;
  if (typing && !counts_while_typing(key)) return false;
  const auto action = bound_action(bindings, key);
  if (!action) return false;
  if (!key.repeat) actions.push_back(*action);
  return true;
}

void dispatch_key_actions(const std::vector<ui::KeyAction>& actions, ui::GameHud& hud, KeyActionChat& chat,
                          std::vector<UiIntent>& intents) {
  for (const ui::KeyAction action : actions) run(action, hud, chat, intents);
}

}  // namespace kavra::app::hud
