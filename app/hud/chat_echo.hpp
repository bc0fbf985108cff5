#pragma once
// FIXME: until the chat model exists, the player's own private and report messages that it is to
// echo into their tabs are kept as plain lines; the chat model replaces this file, keeping the names
// echo_own_private_message and echo_own_report_message.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::app {

enum class EchoKind { Private, Report };

// One own message for a chat tab: the tab's name (the receiver; none for the own report tab), the
// player's name and the text.
struct EchoLine {
  EchoKind kind = EchoKind::Private;
  std::optional<std::string> tab;
  std::string speaker;
  std::string text;
  friend bool operator==(const EchoLine&, const EchoLine&) = default;
};

struct ChatEcho {
  std::vector<EchoLine> lines;
};

inline void echo_own_private_message(ChatEcho& chat, std::string_view receiver, std::string_view text,
                                     std::string_view player) {
  chat.lines.push_back({EchoKind::Private, std::string(receiver), std::string(player), std::string(text)});
}

inline void echo_own_report_message(ChatEcho& chat, const std::optional<std::string>& receiver, std::string_view text,
                                    std::string_view player) {
  chat.lines.push_back({EchoKind::Report, receiver, std::string(player), std::string(text)});
}

}  // namespace kavra::app
