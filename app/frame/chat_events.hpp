#pragma once
// The event drain's chat and message steps: speech, private, channel and report traffic into the
// HUD's chat (in the game only), speech bubbles over the map, and the server's text messages with
// the texts that change the application's state (logout refusals, death).

#include <concepts>

#include "app/frame/frame_state.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

void apply_chat_event(App& app, const net::ev::CreatureSpeech& speech, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::PrivateSpeech& speech, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ChannelSpeech& speech, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ChannelList& list, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ChannelOpened& opened, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::PrivateChannelCreated& created, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::PrivateChatOpened& opened, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ChannelClosed& closed, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ReportChannelOpened& opened, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ReportSpeech& report, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ReportRemoved& removed, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ReportCancelled& cancelled, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::ReportLocked& locked, Clock::time_point now);
void apply_chat_event(App& app, const net::ev::TextMessage& message, Clock::time_point now);

// The events the steps above take.
template <class Event>
concept ChatEvent = requires(App& app, const Event& event, Clock::time_point now) {
  { apply_chat_event(app, event, now) } -> std::same_as<void>;
};

}  // namespace kavra::app
