/*
 * Runs the in-game chat in two phases of a frame. The key phase takes Escape and Enter out of the
 * input events; the drawing phase gets that Enter as a flag and draws the window, the dialogs and
 * the messages. Both do nothing when the screen has no HUD, and they share the HUD's chat state.
 */
#include "app/frame/stand_in_hud_chat.hpp"

#include <imgui.h>
#include <SDL_scancode.h>

#include "app/hud/chat_window.hpp"
#include "app/hud/screen_messages.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

bool stand_in_chat_keys(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return false;
  ui::InputEvents& events = app.frame_input.events();
  hud::take_chat_dialog_escape(hud->chat_state, events);
  // Tested after the Escape handling, so it sees the dialogs as Escape left them. While one is
  // still open, Enter stays in the events.
  if (hud->chat_state.channel_dialog || hud->chat_state.name_dialog) return false;
  bool enter = false;
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    // Repeats are not taken, so holding Enter acts once instead of turning the input on and then
    // sending.
    if (key == nullptr || key->scancode != SDL_SCANCODE_RETURN || key->repeat) return false;
    enter = true;
    return true;
  });
  return enter;
}

void stand_in_hud_chat(App& app, std::vector<UiIntent>& intents, std::chrono::steady_clock::time_point now,
                       bool enter) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return;
  ui::ChatState& chat = hud->chat_state;
  chat.show_times = hud->ui.chat_timestamps;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Enter that turns the input on acts before the window, so that what is typed after it in this
  // frame reaches the field; Enter that sends acts after it, so that the draft has all that was
  // typed before it.
  const bool turns_on = enter && !chat.chat_on;
  if (turns_on) hud::chat_enter_key(chat, hud->chat.open, intents);
  if (hud->chat.open) {
    // FirstUseEver applies only while the toolkit has no stored placement for the window, so a
    // place the user dragged it to survives.
    ImGui::SetNextWindowPos(ImVec2(10.0f, display.y - 270.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(520.0f, 260.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("chat_window", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse);
    const hud::ChatWindowResult result =
        hud::draw_chat_window_body(chat, {app.death_dialog_open, &hud->chat.opacity}, intents);
    ImGui::End();
    if (result.title.close_clicked) hud->chat.open = false;
  }
  if (enter && !turns_on) hud::chat_enter_key(chat, hud->chat.open, intents);
  // Comes after the close click, which may just have shut the window. If chat_on stayed set
  // without a window, the next Enter would count as sending instead of turning the input on.
  if (!hud->chat.open) chat.chat_on = false;
  if (chat.channel_dialog) {
    ImGui::Begin(hud::kChannelsDialogTitle, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    hud::draw_channel_dialog_body(chat, intents);
    ImGui::End();
  }
  if (chat.name_dialog) {
    ImGui::Begin(hud::name_dialog_title(chat), nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    hud::draw_name_dialog_body(chat, intents);
    ImGui::End();
  }
  ImFont* body = app.ui_context ? app.ui_context->fonts.body : nullptr;
  hud::draw_screen_messages(hud->screen_messages, *ImGui::GetBackgroundDrawList(), ui::Rect{0.0f, 0.0f, display.x, display.y},
                            body, now);
}

}  // namespace kavra::app
