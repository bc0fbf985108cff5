#pragma once
// The in-game part of the UI pass: once per frame the bottom bar, the HUD's side windows in their
// fixed order, the game viewport window and the rectangle the world is drawn in. Everything it
// decides leaves as intents, as flags and texts in the HUD state, or as the viewport rectangle.

#include <chrono>
#include <optional>
#include <vector>

#include <imgui.h>

#include "app/frame/ui_intent.hpp"
#include "app/hud/inventory_window.hpp"
#include "app/hud/minimap_window.hpp"
#include "app/hud/stats_panels.hpp"
#include "ui/hud_state.hpp"
#include "ui/input_events.hpp"
#include "ui/records_release_notes.hpp"

namespace kavra::app::hud {

// What the frame lends the HUD for one pass beyond the HUD state.
struct HudFrameData {
  InventoryView inventory;
  // The options window edits it; the frame takes it back when `language_changed` is set.
  ui::ReleaseNotesLanguage notes_language = ui::ReleaseNotesLanguage::English;
  // How often Enter was pressed for the chat this frame (take_hud_key_events took the presses before
  // the toolkit).
  int chat_enters = 0;
  // The keys pressed this frame after a text field took the keyboard (take_hud_key_events): walking
  // and turning do not count them as held in this frame.
  std::vector<ui::BindableKey> typed_keys;
  // This frame's keyboard events left after the chat and the HUD took theirs (the hotkeys are read
  // from them, not taken); none gives an empty list.
  const ui::InputEvents* input_events = nullptr;
  // The keys held now and the modifiers; none reads them from the toolkit.
  std::optional<ui::KeyInputState> held_keys;
  // The player's statistics, skills and equipment for the HP/MP and skills windows.
  HudStatistics statistics;
  // The frame's instant (on-screen messages, the experience sampler) and the messages' font.
  std::chrono::steady_clock::time_point now{};
  ImFont* message_font = nullptr;
  // The minimap window's picture and what its body records; none draws the title bar only.
  MinimapWindowState* minimap = nullptr;
};

// The fixed values of the side windows.
inline constexpr float k_stats_default_width = 220.0f;
inline constexpr float k_stats_min_width = 140.0f;
inline constexpr ui::Vec2f k_chat_default_size{260.0f, 220.0f};
inline constexpr ui::Vec2f k_chat_min_size{220.0f, 130.0f};
// The minimap's default place: this far left of the screen's right edge and down from its top.
inline constexpr ui::Vec2f k_minimap_default_offset{250.0f, 200.0f};

// Whether this frame's key presses may become HUD actions, hotkeys or steps: nothing holds the
// keyboard (the death dialog, the walking-key block, the layouts menu's name box, a hotkey field,
// the key-binding editor's capture, the chat's dialogs).
bool hud_keys_free(const ui::GameHud& hud, bool death_dialog_open);

// Whether something of the HUD would take an Escape press for itself: a toolkit popup (the windows'
// menus), the chat's Channels or name dialog, or the key-binding editor waiting for a key.
bool hud_popup_open(const ui::GameHud& hud, bool toolkit_popup_open);

// What take_hud_key_events took for the HUD frame.
struct HudKeysTaken {
  // The Enter presses taken for the chat.
  int chat_enters = 0;
  // The keys pressed after the chat line (or another text field) held the keyboard, in the order
  // of the frame's events: they were typed, so they neither walk nor turn in this frame.
  std::vector<ui::BindableKey> typed_keys;
};

// Before the toolkit's frame, the HUD takes its keys out of `events` in the order that decides
// where a key goes: an armed key capture takes every key (step 1 of the HUD frame); else plain
// Escape closes an open chat dialog; then, only while the HUD's keys are free (hud_keys_free, whose
// walking-key gate is the frame's), the fresh presses of either Enter key for the chat line and the
// bound HUD actions into `hud.pending_key_actions` (step 2). What is left reaches the toolkit, so an
// active text field or dialog has every key the HUD does not own. `toolkit_typing`: a text field of
// the toolkit held the keyboard. The events are read in order: a key pressed after an Enter that
// turns the chat line on is typed into the line, as one pressed while a field holds the keyboard.
HudKeysTaken take_hud_key_events(ui::GameHud& hud, ui::InputEvents& events, bool death_dialog_open,
                                 bool toolkit_typing);

// One pass of the in-game HUD inside the toolkit's frame.
void draw_game_hud(ui::GameHud& hud, HudFrameData& data, std::vector<UiIntent>& intents, bool death_dialog_open);

}  // namespace kavra::app::hud
