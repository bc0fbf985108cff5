#pragma once
// The chat's state as plain values: its lines, tabs, dialogs, draft and sent history. The HUD keeps
// one ChatState for the whole run; the operations that change it live with the HUD's chat code
// (app/hud/chat_model.hpp). Where the chat window stands, its size, opacity and open flag are the
// HUD's window record of the chat (GameHud::chat, chat_size, apply_chat_size), which the window
// layout reads and writes like every other HUD window's.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kavra::ui {

// One line of a tab.
struct ChatLine {
  std::string time;     // local "hh:mm" when the line was made
  std::string display;  // "<speaker>: <text>", or the text alone without a speaker
  std::string text;     // the message alone (what "Copy Message" copies)
  std::optional<std::string> speaker;
  std::uint32_t color = 0xFFFFFFFFu;  // red in the lowest byte, opaque
  friend bool operator==(const ChatLine&, const ChatLine&) = default;
};

namespace chat_tab {
// A conversation with one player; the name is also the tab's name.
struct Private {
  std::string player;
  friend bool operator==(const Private&, const Private&) = default;
};
// A channel the server opened; `own` marks the player's own private channel.
struct Channel {
  std::uint16_t id = 0;
  bool own = false;
  friend bool operator==(const Channel&, const Channel&) = default;
};
// The gamemasters' list of pending reports.
struct RuleViolations {
  std::uint16_t id = 0;
  friend bool operator==(const RuleViolations&, const RuleViolations&) = default;
};
// A gamemaster's conversation with one reporter; `finished` once the reporter ended it.
struct ReportConversation {
  std::string reporter;
  bool finished = false;
  friend bool operator==(const ReportConversation&, const ReportConversation&) = default;
};
// The player's own report; `closed` once a gamemaster closed it.
struct Report {
  bool closed = false;
  friend bool operator==(const Report&, const Report&) = default;
};
}  // namespace chat_tab

using ChatTabKind = std::variant<chat_tab::Private, chat_tab::Channel, chat_tab::RuleViolations,
                                 chat_tab::ReportConversation, chat_tab::Report>;

// A tab besides the two fixed ones ("Local" and "Server Log").
struct ChatTab {
  std::string name;
  std::vector<ChatLine> lines;
  ChatTabKind kind;
  bool unread = false;
  friend bool operator==(const ChatTab&, const ChatTab&) = default;
};

// One entry of the server's channel list.
struct ChannelEntry {
  std::string name;
  std::uint16_t id = 0;
  friend bool operator==(const ChannelEntry&, const ChannelEntry&) = default;
};

// The "Channels" dialog while it is open.
struct ChannelDialog {
  std::vector<ChannelEntry> channels;  // in the server's order
  std::string private_name;
  std::optional<std::uint16_t> selected;
  friend bool operator==(const ChannelDialog&, const ChannelDialog&) = default;
};

// The speech kinds a line typed in the Local tab is sent as.
enum class SpeakMode : std::uint8_t { Say = 0, Whisper = 1, Yell = 2 };

// Index of the shown tab: 0 "Local", 1 "Server Log", i + 2 for tabs[i].
inline constexpr std::size_t kLocalTab = 0;
inline constexpr std::size_t kServerLogTab = 1;
inline constexpr std::size_t kFirstOwnTab = 2;

struct ChatState {
  std::optional<std::size_t> history_cursor;  // into sent_history while browsing it
  std::vector<ChatLine> local_lines;
  std::vector<ChatLine> server_log_lines;
  std::vector<ChatTab> tabs;  // in opening order
  std::string draft;
  std::vector<std::string> sent_history;  // oldest first
  std::string saved_draft;                // the draft kept aside while browsing
  std::optional<ChannelDialog> channel_dialog;
  std::optional<std::string> name_dialog;  // the invite/exclude name being typed
  std::uint8_t name_dialog_mode = 0;       // 1 invite, 0 exclude
  // Exact names, compared byte for byte; ordered by bytes so that the ignore list reads sorted.
  std::set<std::string, std::less<>> ignored;
  std::size_t selected_tab = kLocalTab;
  float tab_scroll = 0.0f;  // horizontal offset of the tab strip
  bool show_times = false;  // copied from the HUD's "Show message times" every frame
  bool chat_on = false;     // the input field holds the keyboard
  SpeakMode speak_mode = SpeakMode::Say;
  friend bool operator==(const ChatState&, const ChatState&) = default;
};

}  // namespace kavra::ui
