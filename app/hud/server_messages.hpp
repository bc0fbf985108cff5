#pragma once
// The server's text messages: by class, a line in the chat's "Local" or "Server Log" tab, a text in
// one of the four on-screen slots, or both, in the class's colour. A slot holds one text; a new one
// replaces it and restarts its time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/hud_state.hpp"

namespace kavra::app::hud {

enum class ServerMessageLine : std::uint8_t { None, Local, ServerLog };

struct ServerMessageClass {
  std::uint32_t color = 0;
  ServerMessageLine line = ServerMessageLine::ServerLog;
  std::optional<std::size_t> slot;
};

// The filing of a message class; classes the table does not name give a white Server Log line.
ServerMessageClass server_message_class(std::uint8_t message_class);

void push_server_message(ui::GameHud& hud, std::uint8_t message_class, std::string_view text,
                         std::chrono::steady_clock::time_point now);

// How long a text stays in a slot: 100 ms per byte of its UTF-8 text, at least 4 s.
std::chrono::nanoseconds screen_message_duration(std::string_view text);

// The most characters of a text a slot shows: a few rows over the world (slots 0 to 2 wrap at 360
// points, the status line at the view's width); a longer text ends in "…" there, and the chat line
// its class makes keeps it whole.
inline constexpr std::size_t kScreenMessageChars = 300;

// Puts the text, cut to kScreenMessageChars, into slot 0..3 from `now`, for as long as the whole text
// asks (screen_message_duration); other slot numbers change nothing.
void show_screen_message(ui::GameHud& hud, std::size_t slot, std::string_view text, std::uint32_t color,
                         std::chrono::steady_clock::time_point now);

}  // namespace kavra::app::hud
