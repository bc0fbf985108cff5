/*
 * Applies each chat event to the state of the game HUD, with one overload per event type. The chat
 * and its tabs exist only while the screen has a HUD, so on other screens those changes are
 * dropped. Speech bubbles and the effects of server texts on logout, death and NPC trade live in
 * the application state instead and are applied without a HUD too. Only speech and server messages
 * use the time passed in.
 */
#include "app/frame/chat_events.hpp"

#include <string_view>

#include "app/frame/npc_outfit_events.hpp"
#include "app/frame/world_events.hpp"
#include "app/hud/chat_model.hpp"
#include "app/hud/server_messages.hpp"
#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

// Null when the current screen has no HUD, so every caller tests the result first.
ui::ChatState* game_chat(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  return hud ? &hud->chat_state : nullptr;
}

// Compares the whole text with exact case: a server that words its refusal differently, even by
// one full stop, is not recognised.
bool is_logout_refusal(std::string_view text) {
  return text == "You can not logout here." || text == "You may not logout during or immediately after a fight!";
}

}  // namespace

void apply_chat_event(App& app, const net::ev::CreatureSpeech& speech, Clock::time_point now) {
  // Speech that the NPC window takes is left out of the chat, but it still gets its bubble below.
  if (!route_speech_to_npc_window(app.interaction, app.character_name, speech.speaker, speech.text)) {
    if (ui::ChatState* chat = game_chat(app)) hud::push_speech(*chat, speech.speaker, speech.text, speech.kind);
  }
  app.speech_texts.push_back(
      {speech.speaker, speech.text, now, speech.position, static_cast<std::uint8_t>(speech.kind)});
}

void apply_chat_event(App& app, const net::ev::PrivateSpeech& speech, Clock::time_point now) {
  log::debug("kavra_app", "private message from {}", speech.speaker);
  if (ui::ChatState* chat = game_chat(app)) {
    // An ignored sender leaves no trace, not even a bubble.
    if (hud::is_ignored(*chat, speech.speaker)) return;
    hud::push_private_message(*chat, speech.speaker, speech.text, speech.kind);
  }
  // Report answers and continuations get no bubble.
  if (static_cast<std::uint8_t>(speech.kind) < static_cast<std::uint8_t>(net::SpeakType::ReportAnswer)) {
    // The bubble stands at the player's own position, not the sender's. The test above goes by the
    // numeric order of the kinds, so ReportAnswer and every kind with a higher value are left out.
    app.speech_texts.push_back(
        {speech.speaker, speech.text, now, app.frame.player.position, static_cast<std::uint8_t>(speech.kind)});
  }
}

void apply_chat_event(App& app, const net::ev::ChannelSpeech& speech, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) {
    hud::push_channel_message(*chat, speech.channel_id, speech.speaker, speech.text, speech.kind);
  }
}

void apply_chat_event(App& app, const net::ev::ChannelList& list, Clock::time_point) {
  ui::ChatState* chat = game_chat(app);
  if (chat == nullptr) return;
  // Built afresh from the event and handed over whole, with the name placed before the id as
  // ChannelEntry expects.
  std::vector<ui::ChannelEntry> channels;
  channels.reserve(list.channels.size());
  for (const net::ChannelInfo& channel : list.channels) channels.push_back({channel.name, channel.channel_id});
  hud::set_channel_list(*chat, std::move(channels));
}

void apply_chat_event(App& app, const net::ev::ChannelOpened& opened, Clock::time_point) {
  if (ui::GameHud* hud = screen_hud(app.screen)) {
    // The last argument is what sets this apart from a private channel the player has created,
    // which passes true.
    hud::open_channel_tab(hud->chat_state, hud->chat, opened.channel_id, opened.name, false);
  }
}

void apply_chat_event(App& app, const net::ev::PrivateChannelCreated& created, Clock::time_point) {
  if (ui::GameHud* hud = screen_hud(app.screen)) {
    hud::open_channel_tab(hud->chat_state, hud->chat, created.channel_id, created.name, true);
  }
}

void apply_chat_event(App& app, const net::ev::PrivateChatOpened& opened, Clock::time_point) {
  if (ui::GameHud* hud = screen_hud(app.screen)) hud::open_private_tab(hud->chat_state, hud->chat, opened.name);
}

void apply_chat_event(App& app, const net::ev::ChannelClosed& closed, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) hud::close_channel_tab(*chat, closed.channel_id);
}

void apply_chat_event(App& app, const net::ev::ReportChannelOpened& opened, Clock::time_point) {
  if (ui::GameHud* hud = screen_hud(app.screen)) {
    hud::open_rule_violations_tab(hud->chat_state, hud->chat, opened.channel_id);
  }
}

void apply_chat_event(App& app, const net::ev::ReportSpeech& report, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) hud::add_rule_violation(*chat, report.speaker, report.text);
}

void apply_chat_event(App& app, const net::ev::ReportRemoved& removed, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) hud::remove_rule_violation(*chat, removed.name);
}

void apply_chat_event(App& app, const net::ev::ReportCancelled& cancelled, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) hud::finish_report_conversation(*chat, cancelled.name);
}

void apply_chat_event(App& app, const net::ev::ReportLocked&, Clock::time_point) {
  if (ui::ChatState* chat = game_chat(app)) hud::close_report_tab(*chat);
}

void apply_chat_event(App& app, const net::ev::TextMessage& message, Clock::time_point now) {
  // A refusal matters only while a logout is pending; it then withdraws the request. This comes
  // before the HUD is looked up, so it does not depend on the message being shown.
  if (app.logout_requested && is_logout_refusal(message.text)) app.logout_requested = false;
  // Matched exactly as well, and the hold starts at the time passed in for this event.
  if (message.text == "You are dead.") start_death_hold(app, now);
  // The trade sees the text first, yet the message still goes on to the HUD below, as do logout
  // refusals and the death text.
  route_npc_trade_answer(app.interaction, message.text);
  log::debug("kavra_app", "server message of type {}", message.message_type);
  if (ui::GameHud* hud = screen_hud(app.screen))
    hud::push_server_message(*hud, message.message_type, message.text, now);
}

}  // namespace kavra::app
