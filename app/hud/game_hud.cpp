// [SECTION] Key conditions
// [SECTION] Windows whose bodies come later
// [SECTION] One pass

#include "app/hud/game_hud.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "app/hud/chat_views.hpp"
#include "app/hud/chat_window.hpp"
#include "app/hud/game_viewport.hpp"
#include "app/hud/hotkey_keys.hpp"
#include "app/hud/hotkeys_window.hpp"
#include "app/hud/hud_places.hpp"
#include "app/hud/hud_widgets.hpp"
#include "app/hud/key_actions.hpp"
#include "app/hud/key_capture.hpp"
#include "app/hud/keybindings_grid.hpp"
#include "app/hud/menu_bar.hpp"
#include "app/hud/minimap_window.hpp"
#include "app/hud/options_window.hpp"
#include "app/hud/screen_messages.hpp"
#include "app/hud/side_window.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/scroll_body.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::hud {

// -----------------------------------------------------------------------------
// [SECTION] Key conditions
// -----------------------------------------------------------------------------

bool hud_keys_free(const ui::GameHud& hud, bool death_dialog_open) {
  // An open chat dialog (Channels, invite or exclude) has its own text field and buttons.
  const bool chat_dialog = hud.chat_state.channel_dialog || hud.chat_state.name_dialog;
  return !death_dialog_open && !hud.walk_keys_blocked && !hud.text_focus && !hud.hotkey_field_focused &&
         !hud.capture_action && !chat_dialog;
}

bool hud_popup_open(const ui::GameHud& hud, bool toolkit_popup_open) {
  const bool chat_dialog = hud.chat_state.channel_dialog || hud.chat_state.name_dialog;
  return toolkit_popup_open || chat_dialog || hud.capture_action.has_value();
}

namespace {

// -----------------------------------------------------------------------------
// [SECTION] Windows whose bodies come later
// -----------------------------------------------------------------------------

// A title bar with its close button and its opacity menu: all a window shows until its body exists.
TitleBar draw_title_only(const char* title, const char* opacity_popup, float& opacity, bool& close_requested,
                         Sense sense = Sense::Click) {
  const ui::ScopedOpacity fade(content_opacity(opacity));
  const TitleBar bar = draw_window_title_bar(title, sense);
  if (bar.close_clicked) close_requested = true;
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(opacity_popup);
  if (ImGui::BeginPopup(opacity_popup)) {
    draw_opacity_menu(opacity);
    ImGui::EndPopup();
  }
  return bar;
}

// A side window by the recipe with `body(opacity, close_requested)` inside.
template <class Body>
void side_window(const SideWindowSpec& spec, const SideWindowGeometry& geometry, Body&& body) {
  if (!begin_side_window(spec, geometry)) return;
  bool close_requested = false;
  body(geometry.opacity, close_requested);
  end_side_window(geometry, close_requested);
}

// The window's title, id and sizing, and where it first opens on this screen.
SideWindowSpec spec(std::string_view title, std::string_view id, Resizable resizable) {
  SideWindowSpec made;
  made.title = title;
  made.id = id;
  made.resizable = resizable;
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const ui::Vec2f screen_size{screen->Size.x, screen->Size.y};
  if (const std::optional<DefaultPlace> place =
          default_hud_place(id, screen_size, screen->Size.y - bottom_bar_height())) {
    made.default_pos = ui::Vec2f{screen->Pos.x + place->pos.x, screen->Pos.y + place->pos.y};
    made.default_size = place->size;
  }
  return made;
}

SideWindowSpec stats_spec() {
  SideWindowSpec made = spec("HP/MP", ui::kStatsWindow, Resizable::Yes);
  made.default_width = k_stats_default_width;
  made.min_width = k_stats_min_width;
  return made;
}

SideWindowSpec chat_spec() {
  SideWindowSpec made = spec("Chat", ui::kChatWindow, Resizable::Yes);
  made.default_size = k_chat_default_size;
  made.min_size = k_chat_min_size;
  return made;
}

SideWindowGeometry geometry_of(ui::HudWindow& window, std::optional<ui::Vec2f>* size = nullptr, bool* apply = nullptr) {
  return SideWindowGeometry{window.open, window.pos, window.opacity, size, apply};
}

// Centred on the screen, not part of the stored layout, brought to the top once per opening.
void keyboard_shortcuts_window(ui::GameHud& hud) {
  if (!hud.open_key_bindings) {
    hud.key_bindings_shown = false;
    cancel_key_capture(hud);
    return;
  }
  float opacity = hud.key_bindings_opacity.value_or(1.0f);
  const WindowFrame frame = hud_window_frame(ImGui::GetStyle(), opacity);
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  if (!hud.key_bindings_shown) ImGui::SetNextWindowFocus();
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.outline);
  ui::begin_window("Keyboard Shortcuts###keybindings_window", nullptr,
                   ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize));
  ImGui::PopStyleColor(2);
  bool close_requested = false;
  draw_title_only("Keyboard Shortcuts", "keybindings_opacity_menu", opacity, close_requested);
  {
    const ui::ScopedOpacity fade(content_opacity(opacity));
    // The title row stays at the window's top; the window fits the rows under it, which scroll
    // where the room squeezes it below them.
    const ui::ScrollBody body("keybindings_body", ui::FitsBody{});
    draw_keyboard_shortcuts(hud);
  }
  ImGui::End();
  hud.key_bindings_shown = true;
  hud.key_bindings_opacity = opacity;
  if (close_requested) {
    hud.open_key_bindings = false;
    cancel_key_capture(hud);
    hud.binding_message.reset();
  }
}

// Not moved by the toolkit and of a fixed size; it keeps its own position.
void minimap_window(ui::GameHud& hud, MinimapWindowState* state, std::vector<UiIntent>& intents) {
  if (!hud.minimap.open) {
    if (state != nullptr) state->hover.reset();
    return;
  }
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float side = std::clamp(hud.minimap_size, 96.0f, 360.0f);
  const ImGuiID id = ui::window_id(ui::kMinimapWindow);
  const ImGuiWindow* before = ImGui::FindWindowByID(id);
  const bool laid_out = before != nullptr && before->Size.x > 0.0f && before->Size.y > 0.0f;
  ImVec2 pos = hud.minimap.pos ? ImVec2(hud.minimap.pos->x, hud.minimap.pos->y) : screen->Pos;
  if (!hud.minimap.pos) {
    const std::optional<DefaultPlace> place = default_hud_place(
        ui::kMinimapWindow, ui::Vec2f{screen->Size.x, screen->Size.y}, screen->Size.y - bottom_bar_height());
    if (place) pos = ImVec2(screen->Pos.x + place->pos.x, screen->Pos.y + place->pos.y);
  }
  const ImVec2 padding = ImGui::GetStyle().WindowPadding;
  const WindowFrame frame = hud_window_frame(ImGui::GetStyle(), hud.minimap.opacity);
  ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
  // With its body the window fits the picture and the controls beside it.
  if (state == nullptr) {
    ImGui::SetNextWindowSize(ImVec2(side + padding.x * 2.0f, side + padding.y * 2.0f), ImGuiCond_Always);
  }
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.outline);
  ui::begin_window("Minimap###minimap_window", nullptr,
                   ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                       (state != nullptr ? ImGuiWindowFlags_AlwaysAutoResize : 0));
  ImGui::PopStyleColor(2);
  bool close_requested = false;
  // The toolkit does not move this window: dragging its title bar does.
  const TitleBar title =
      draw_title_only("Minimap", "minimap_opacity_menu", hud.minimap.opacity, close_requested, Sense::ClickAndDrag);
  if (state != nullptr) {
    // The picture, the dot, the buttons and the notes fade with the window, as its frame does.
    const ui::ScopedOpacity fade(content_opacity(hud.minimap.opacity));
    draw_minimap_window(*state, hud.minimap_size, intents);
  }
  const ImVec2 drag = minimap_title_drag_offset(ui::windows_locked(), title.bar.dragged, ImGui::GetIO().MouseDelta);
  const ImVec2 shown = ImGui::GetWindowPos();
  ImGui::End();
  if (!hud.minimap.pos || laid_out) hud.minimap.pos = ui::Vec2f{shown.x + drag.x, shown.y + drag.y};
  if (close_requested) hud.minimap.open = false;
}

// The Channels and name dialogs: the toolkit's own title bar, held at the centre of the screen,
// neither moved, resized nor collapsed.
void begin_chat_dialog(const char* title) {
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ui::begin_window(title, nullptr,
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                       ImGuiWindowFlags_AlwaysAutoResize);
}

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] One pass
// -----------------------------------------------------------------------------

HudKeysTaken take_hud_key_events(ui::GameHud& hud, ui::InputEvents& events, bool death_dialog_open,
                                 bool toolkit_typing) {
  // A closed editor captures nothing; an armed one takes every key, Enter and Escape included.
  if (!hud.open_key_bindings) cancel_key_capture(hud);
  if (hud.capture_action) {
    run_key_capture(hud, events);
    return {};
  }
  take_chat_dialog_escape(hud.chat_state, events);
  // Whatever holds the keyboard now (a text field other than the chat line, a dialog, an NPC
  // window) keeps every key: it reaches the toolkit untouched.
  if (!hud_keys_free(hud, death_dialog_open)) return {};
  HudKeysTaken taken;
  // From the Enter that turns the chat line on, the rest of the frame's keys are typed into it (an
  // Enter that says the line comes after the window, so what follows it also lands in the line).
  bool typing = hud.chat_state.chat_on || toolkit_typing;
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key == nullptr) return false;
    if (!key->repeat && key->key == ui::BindableKey::Enter) {
      ++taken.chat_enters;
      typing = typing || hud.chat.open;
      return true;
    }
    if (typing && key->key) taken.typed_keys.push_back(*key->key);
    return take_bound_key_action(*key, typing, hud.key_bindings, hud.pending_key_actions);
  });
  return taken;
}

void draw_game_hud(ui::GameHud& hud, HudFrameData& data, std::vector<UiIntent>& intents, bool death_dialog_open) {
  // 1. and 2. The key capture and the bound keys were taken before the toolkit's frame
  // (take_hud_key_events); the actions are carried out here, before any window is laid out.
  {
    KeyActionChat chat = key_action_chat_of(hud);
    dispatch_key_actions(hud.pending_key_actions, hud, chat, intents);
    hud.pending_key_actions.clear();
  }
  // 3.
  ui::set_windows_locked(hud.ui.lock_windows);
  // 4.
  draw_bottom_bar(hud, death_dialog_open, intents);

  // 5. The side windows, in their fixed order.
  bool hotkey_field_focused = false;
  side_window(stats_spec(), geometry_of(hud.stats, &hud.stats_size, &hud.apply_stats_size),
              [&](float& opacity, bool& close) {
                draw_title_only("HP/MP", "stats_opacity_menu", opacity, close);
                const ui::ScopedOpacity fade(content_opacity(opacity));
                draw_hp_mp_body(hud.hp_mp_skills, data.statistics);
              });
  side_window(spec("Hotkeys", ui::kHotkeysWindow, Resizable::Yes),
              geometry_of(hud.hotkeys, &hud.hotkeys_size, &hud.apply_hotkeys_size), [&](float& opacity, bool& close) {
                draw_title_only("Hotkeys", "hotkeys_opacity_menu", opacity, close);
                const ui::ScopedOpacity fade(content_opacity(opacity));
                draw_hotkeys_body(hud.hotkey_bar, hotkey_field_focused);
              });
  hud.hotkey_field_focused = hotkey_field_focused;
  side_window(
      spec("Options", ui::kOptionsWindow, Resizable::No), geometry_of(hud.options), [&](float& opacity, bool& close) {
        draw_options_window(hud.ui, {data.notes_language, hud.language_changed, hud.open_key_bindings}, opacity, close);
      });
  keyboard_shortcuts_window(hud);
  // Sampled once the statistics have come: the zero shown before them would make the first real
  // experience count as a gain.
  if (data.statistics.has_stats) ui::exp_history_push(hud.exp_history, data.statistics.stats.experience, data.now);
  side_window(spec("Skills", ui::kSkillsWindow, Resizable::Yes),
              geometry_of(hud.skills, &hud.skills_size, &hud.apply_skills_size),
              [&](float& opacity, bool& close) { draw_skills_window(hud, data.statistics, data.now, opacity, close); });
  // The chat: Enter that turns the input on acts before the window, so that what is typed after it
  // in this frame reaches the field; Enter that sends acts after it, so that the draft holds all
  // that was typed before it.
  ui::ChatState& chat = hud.chat_state;
  chat.show_times = hud.ui.chat_timestamps;
  // A slow frame can hold several presses (Enter, a line, Enter): they act in turn.
  int chat_enters = data.chat_enters;
  const bool chat_turns_on = chat_enters > 0 && !chat.chat_on;
  bool chat_line_active = false;
  ImGuiID chat_line_id = 0;
  if (chat_turns_on) {
    chat_enter_key(chat, hud.chat.open, intents);
    --chat_enters;
  }
  side_window(chat_spec(), geometry_of(hud.chat, &hud.chat_size, &hud.apply_chat_size),
              [&](float& opacity, bool& close) {
                const ChatWindowResult result =
                    draw_chat_window_body(chat, {death_dialog_open, &opacity, hud.capture_action.has_value()}, intents);
                if (result.title.close_clicked) close = true;
                chat_line_active = result.line_active;
                chat_line_id = result.line_id;
              });
  hud.chat_line_active = chat_line_active;
  for (; chat_enters > 0; --chat_enters) chat_enter_key(chat, hud.chat.open, intents);
  // The line said lets go of the keyboard in this frame: the next frame's keys are the HUD's again
  // (an Enter right after it turns the line on anew), not a text field's that is about to let go.
  if (chat_line_active && !chat.chat_on) {
    ImGui::ClearActiveID();
    hud.chat_line_active = false;
  }
  if (chat.channel_dialog) {
    begin_chat_dialog(kChannelsDialogTitle);
    draw_channel_dialog_body(chat, intents);
    ImGui::End();
  }
  if (chat.name_dialog) {
    begin_chat_dialog(name_dialog_title(chat));
    draw_name_dialog_body(chat, intents);
    ImGui::End();
  }
  minimap_window(hud, data.minimap, intents);
  // The cell of an item being dragged out of the inventory shows empty until the drag ends; the
  // slot stays the drag's source.
  // Copied only then: the view holds tables.
  std::optional<InventoryView> while_dragged;
  if (const std::optional<std::uint8_t> dragged = dragged_inventory_slot()) {
    while_dragged = data.inventory;
    while_dragged->cells[*dragged].reset();
  }
  const InventoryView& inventory = while_dragged ? *while_dragged : data.inventory;
  side_window(spec("Inventory", ui::kInventoryWindow, Resizable::No), geometry_of(hud.inventory),
              [&](float& opacity, bool& close) { draw_inventory_window(hud, inventory, opacity, close, intents); });

  // 6.
  if (!hud.chat.open) chat.chat_on = false;
  if (hud_keys_free(hud, death_dialog_open)) {
    const ui::InputEvents no_events;
    ui::KeyInputState keys = data.held_keys ? *data.held_keys : ui::key_input_from_imgui(ImGui::GetIO());
    for (const ui::BindableKey typed : data.typed_keys) keys.set_held(typed, false);
    HotkeyChat hotkey_chat = hotkey_chat_of(hud);
    const ImGuiID draft_before = ImHashStr(chat.draft.data(), chat.draft.size());
    match_hud_hotkey({data.input_events ? *data.input_events : no_events, keys}, hotkey_chat, hud.hotkey_bar,
                     hud.key_bindings, hud.keyboard_play, hud.held_walk_direction, intents);
    // A hotkey's text shows in the line at once: the line holding the keyboard lets go of its own
    // copy of the draft and waits for the keyboard, so that what is typed next is kept for it and acts
    // after the new text once it takes the keyboard back.
    if (hud.chat_line_active && ImHashStr(chat.draft.data(), chat.draft.size()) != draft_before) {
      ImGui::ClearActiveID();
      ui::wait_for_keyboard(chat_line_id);
      hud.chat_line_active = false;
    }
  } else {
    drop_held_walk(hud.keyboard_play, hud.held_walk_direction);
  }

  // 7. The view fits between the screen's top-left corner and the menu bar.
  {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    const ui::Rect room{screen->Pos.x, screen->Pos.y, screen->Pos.x + screen->Size.x,
                        screen->Pos.y + screen->Size.y - bottom_bar_height()};
    draw_game_viewport(hud, ui::windows_locked(), room);
  }
  // The on-screen messages over the world, on the viewport's layer and clipped to the world's
  // rectangle: a long message never spills over the windows around the view.
  ImGuiWindow* viewport = hud.viewport_layer.id != 0 ? ImGui::FindWindowByID(hud.viewport_layer.id) : nullptr;
  if (viewport != nullptr && hud.viewport_rect) {
    const ui::Rect& view = *hud.viewport_rect;
    ImDrawList& painter = *viewport->DrawList;
    painter.PushClipRect(ImVec2(view.left, view.top), ImVec2(view.right, view.bottom), true);
    draw_screen_messages(hud.screen_messages, painter, view, data.message_font, data.now);
    painter.PopClipRect();
  }
}

}  // namespace kavra::app::hud
