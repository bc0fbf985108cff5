/*
 * Files a server message by its class number: one lookup yields the colour, the chat line and the
 * slot, and the message then goes to each destination that the entry names. The chat line and the
 * slot are independent, so a message can reach both, in the same colour.
 */
#include "app/hud/server_messages.hpp"

#include <algorithm>
#include <string>

#include "app/hud/chat_model.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app::hud {

namespace {
constexpr std::uint32_t k_white = chat_rgb(255, 255, 255);
}  // namespace

ServerMessageClass server_message_class(std::uint8_t message_class) {
  using enum ServerMessageLine;
  switch (message_class) {
    case 1:
      return {chat_rgb(255, 255, 0), Local, std::nullopt};
    case 4:
      return {chat_rgb(159, 157, 253), Local, std::nullopt};
    case 17:
      return {chat_rgb(243, 101, 0), Local, std::nullopt};
    case 18:
      return {chat_rgb(245, 94, 94), ServerLog, 2};
    case 19:
      return {k_white, ServerLog, 1};
    case 20:
    case 21:
      return {k_white, ServerLog, 3};
    case 22:
      return {chat_rgb(0, 235, 0), ServerLog, 0};
    case 23:
      // The one entry without a chat line: this text appears on screen alone.
      return {k_white, None, 3};
    case 24:
      return {chat_rgb(159, 157, 253), Local, std::nullopt};
    case 25:
      return {chat_rgb(245, 94, 94), Local, std::nullopt};
    default:
      return {k_white, ServerLog, std::nullopt};
  }
}

void push_server_message(ui::GameHud& hud, std::uint8_t message_class, std::string_view text,
                         std::chrono::steady_clock::time_point now) {
  const ServerMessageClass filing = server_message_class(message_class);
  if (filing.line == ServerMessageLine::Local) push_local_line(hud.chat_state, text, filing.color);
  if (filing.line == ServerMessageLine::ServerLog) push_server_log_line(hud.chat_state, text, filing.color);
  // This tests whether a slot is given, not its number: slot 0, used by class 22, counts as given.
  if (filing.slot) show_screen_message(hud, *filing.slot, text, filing.color, now);
}

std::chrono::nanoseconds screen_message_duration(std::string_view text) {
  // 30 bytes would give 3 s and are raised to 4 s; 55 bytes give 5.5 s. The explicit type brings
  // both durations to nanoseconds, as std::max needs arguments of one type.
  return std::max<std::chrono::nanoseconds>(std::chrono::milliseconds(100) * text.size(), std::chrono::seconds(4));
}

void show_screen_message(ui::GameHud& hud, std::size_t slot, std::string_view text, std::uint32_t color,
                         std::chrono::steady_clock::time_point now) {
  // The indexing below is unchecked, so a slot number out of range has to stop here.
  if (slot >= hud.screen_messages.size()) return;
  hud.screen_messages[slot] =
      ui::ScreenMessage{ui::shown_text(text, kScreenMessageChars), now, screen_message_duration(text), color};
}

}  // namespace kavra::app::hud
