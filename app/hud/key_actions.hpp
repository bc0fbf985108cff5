#pragma once
// The HUD's bound key actions (the 21 bindings that are not walking or turning): taken out of the
// frame's keyboard events before any widget sees them, then carried out by the HUD frame.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "ui/hud_state.hpp"
#include "ui/input_events.hpp"
#include "ui/keybindings.hpp"

namespace kavra::app::hud {

// Whether a key press of the frame, in its turn, equals a binding of the HUD actions (primary or
// secondary, exact modifiers) and so is the HUD's: the caller takes it out of the frame's events,
// so that no widget gets it; a fresh press appends its action, a repeat is swallowed without one.
// While `typing`, only F1 to F12, Tab and presses with Ctrl or Alt count, so plain letters reach
// the text field.
bool take_bound_key_action(const ui::KeyInput& key, bool typing, const ui::KeyBindings& bindings,
                           std::vector<ui::KeyAction>& actions);

// The chat as the key actions see it, lent for one dispatch. Tabs of the chat's list are numbered
// from 0; `selected_tab` counts Local (0) and Server Log (1) first. The HUD frame points the
// functions at the chat's own operations.
struct KeyActionChat {
  bool& chat_on;
  bool& window_open;
  std::size_t& selected_tab;
  // The tabs of the list; the dispatch keeps it in step as its actions close or make a tab.
  std::size_t tab_count = 0;
  std::function<void(std::size_t tab)> clear_unread;
  // Closes the tab and returns what leaving it needs to tell the server.
  std::function<std::optional<UiIntent>(std::size_t tab)> close_tab;
  // The report tab's number, created when missing.
  std::function<std::size_t()> report_tab;
};

void dispatch_key_actions(const std::vector<ui::KeyAction>& actions, ui::GameHud& hud, KeyActionChat& chat,
                          std::vector<UiIntent>& intents);

}  // namespace kavra::app::hud
