#pragma once
// The chat's operations: how the frame files speech, private, channel and report traffic into the
// tabs, echoes the player's own messages, and how tabs are opened, selected and closed. Nothing
// here talks to the network; a tab the player closes may ask the frame for a request.
//
// Tab look-ups by player name compare names byte for byte; look-ups by channel id take the first
// Channel or RuleViolations tab with that id. Lines are never dropped by age or count.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "net/protocol_types.hpp"
#include "ui/chat_types.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app::hud {

// Colours as stored: red in the lowest byte, opaque.
constexpr std::uint32_t chat_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16 | 0xFF000000u;
}
inline constexpr std::uint32_t kChatYellow = chat_rgb(255, 255, 0);
inline constexpr std::uint32_t kChatRed = chat_rgb(245, 94, 94);
inline constexpr std::uint32_t kChatOwnPrivate = chat_rgb(159, 157, 253);

// The colour of a line by its speech kind.
std::uint32_t speak_color(net::SpeakType kind);

// The local wall-clock time as "hh:mm".
std::string chat_time_now();

// The most characters of a message a chat line shows (a page of the window, wrapped); a longer one
// ends in "…", and "Copy Message" copies it whole from the line's text.
inline constexpr std::size_t kChatLineChars = 1000;
// What a line shows of a message: "<speaker>: <text>" with a speaker, else the text, the speaker's
// name and the text each cut to what the chat shows of them (ui::shown_name, kChatLineChars).
std::string chat_display(std::optional<std::string_view> speaker, std::string_view text);

// A line stamped now: with a speaker when `speaker` is not empty ("<speaker>: <text>"), else the text.
ui::ChatLine make_chat_line(std::string_view speaker, std::string_view text, std::uint32_t color);
// A notice without speaker, in red.
ui::ChatLine make_plain_line(std::string_view text);

ui::ChatState new_chat_state();
// What ends with a session: tabs, lines, draft, history, dialogs, the shown tab, speak mode, the
// strip's offset and the window's stored size. Kept: the ignore list, whether the chat input is on,
// and the chat window's position, opacity and open flag.
void renew_chat_state(ui::GameHud& hud);

// -- Tabs --------------------------------------------------------------------------------------

// Each returns the index into `tabs`, appending the tab when missing; none selects it.
std::size_t tab_for(ui::ChatState& chat, std::string_view player);
std::size_t report_conversation_tab(ui::ChatState& chat, std::string_view reporter);
std::size_t report_tab(ui::ChatState& chat);
// The first Channel or RuleViolations tab with that id.
std::optional<std::size_t> channel_tab(const ui::ChatState& chat, std::uint16_t channel_id);

// Shows tab i (an index into `tabs`) and clears its unread mark.
void select_tab(ui::ChatState& chat, std::size_t i);
// The lines of the shown tab; out-of-range selections show Local.
const std::vector<ui::ChatLine>& shown_lines(const ui::ChatState& chat);
// The shown own tab, or null for Local and Server Log.
const ui::ChatTab* shown_tab(const ui::ChatState& chat);

// Closes tab i and returns what leaving it asks of the server: none for a private tab, CloseChannel
// for a channel or the rule violations, CloseReport for an unfinished report conversation,
// CancelReport for the own report while it is open and has lines. The shown tab stays shown (Local
// when it was the closed one). An index past the last tab changes nothing.
std::optional<UiIntent> close_chat_tab(ui::ChatState& chat, std::size_t i);

// -- Incoming traffic (in the game only) -------------------------------------------------------

void push_speech(ui::ChatState& chat, std::string_view speaker, std::string_view text, net::SpeakType kind);
void push_private_message(ui::ChatState& chat, std::string_view sender, std::string_view text, net::SpeakType kind);
void push_channel_message(ui::ChatState& chat, std::uint16_t channel_id, std::string_view speaker,
                          std::string_view text, net::SpeakType kind);
// Opens the Channels dialog with this list, replacing one already open.
void set_channel_list(ui::ChatState& chat, std::vector<ui::ChannelEntry> channels);
// These three show the tab they open and the chat window (`window.open`).
void open_channel_tab(ui::ChatState& chat, ui::HudWindow& window, std::uint16_t channel_id, std::string_view name,
                      bool own);
void open_private_tab(ui::ChatState& chat, ui::HudWindow& window, std::string_view player);
void open_rule_violations_tab(ui::ChatState& chat, ui::HudWindow& window, std::uint16_t channel_id);
void close_channel_tab(ui::ChatState& chat, std::uint16_t channel_id);
void add_rule_violation(ui::ChatState& chat, std::string_view reporter, std::string_view text);
void remove_rule_violation(ui::ChatState& chat, std::string_view reporter);
void finish_report_conversation(ui::ChatState& chat, std::string_view reporter);
void close_report_tab(ui::ChatState& chat);

// -- The player's own messages, after the say request went out ----------------------------------

void echo_own_private_message(ui::ChatState& chat, std::string_view recipient, std::string_view text,
                              std::string_view own_name);
// With a target: a gamemaster's answer to that reporter; without: the player's own report.
void echo_own_report_message(ui::ChatState& chat, const std::optional<std::string>& target, std::string_view text,
                             std::string_view own_name);

// -- Lines without speaker and the ignore list -------------------------------------------------

void push_local_line(ui::ChatState& chat, std::string_view text, std::uint32_t color);
void push_server_log_line(ui::ChatState& chat, std::string_view text, std::uint32_t color);

bool is_ignored(const ui::ChatState& chat, std::string_view name);
void ignore(ui::ChatState& chat, std::string_view name);
void unignore(ui::ChatState& chat, std::string_view name);
// Sorted ascending by bytes.
std::vector<std::string> ignored_names(const ui::ChatState& chat);

}  // namespace kavra::app::hud
