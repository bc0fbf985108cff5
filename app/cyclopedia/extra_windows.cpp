#include "app/cyclopedia/extra_windows.hpp"

#include <chrono>

#include "app/commerce/lootbox_window.hpp"
#include "app/hud/hint_anchor.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_extra_log = "kavra_app";

// What arrived for these windows, by ids and counts only: the texts are the server's.
void log_arrival(const net::NetEventPayload& event) {
  if (const auto* reward = std::get_if<net::ev::LootboxReward>(&event)) {
    log::debug(k_extra_log, "lootbox opening: {} prizes, prize index {}", reward->roll.reel.size(), reward->roll.prize);
  } else if (const auto* hint = std::get_if<net::ev::HintShown>(&event)) {
    log::debug(k_extra_log, "hint {} shown", hint->hint_id);
  } else if (const auto* text = std::get_if<net::ev::TextWindow>(&event)) {
    log::debug(k_extra_log, "text window {}: {}", text->window_id, text->writable ? "Edit Text" : "Show Text");
  }
}

}  // namespace

void apply_extra_window_event(App& app, const net::NetEventPayload& event) {
  log_arrival(event);
  ExtraWindows& windows = app.extra_windows;
  apply_hint_event(windows.hints, event);
  apply_text_window_event(windows.text_window, event);
  // A letter to write asks for the keyboard as it is first drawn: what is typed from now on is its
  // own, also while the chat line holds the keyboard in that frame.
  if (std::holds_alternative<net::ev::TextWindow>(event) && windows.text_window && windows.text_window->focus_pending) {
    app.frame_input.kept_keys().expect_ask(k_edit_text_window_name);
  }
  if (app.net) apply_lootbox_event(windows.lootbox, event, *app.net, std::chrono::system_clock::now());
}

namespace {

ItemIconLookup hud_item_icons(const ui::GameHud& hud) {
  return [&hud](std::uint16_t item_id) {
    return ui::item_sprite_for(hud.item_first_sprites, hud.item_patterns, item_id, false, 0);
  };
}

}  // namespace

void show_text_window_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  ExtraWindows& windows = app.extra_windows;
  if (hud == nullptr || !app.net || !windows.text_window) return;
  const TextWindowOutcome outcome =
      draw_text_window(*windows.text_window, hud_item_icons(*hud)(windows.text_window->item_id));
  act_on_text_window(outcome, windows.text_window, *app.net);
}

void show_hints_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net) return;
  ExtraWindows& windows = app.extra_windows;
  if (core::unread_hint_count(windows.hints.hints) == 0 && !windows.hints.window_open) return;
  // The HUD's anchor: a corner of the game view that the windows at their default places leave free.
  const std::optional<ui::Rect> anchor = hud::hint_anchor(*hud, app.window_places, hint_button_reach());
  if (anchor) draw_hint_button(windows.hints, *anchor);
  act_on_hints_read(draw_hint_window(windows.hints, anchor), *app.net);
}

void show_lootbox_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  ExtraWindows& windows = app.extra_windows;
  if (hud == nullptr || !app.net || !windows.lootbox) return;
  act_on_lootbox_window(show_lootbox_window(*windows.lootbox, hud_item_icons(*hud)), windows.lootbox, *app.net);
}

}  // namespace kavra::app
