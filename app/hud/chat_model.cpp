/*
 * Keeps the chat's lines and tabs: incoming speech and the player's own messages become timed,
 * colored lines in the Local list, the server log or a tab. State sits in the ChatState passed in.
 * Functions name a tab by its index in chat.tabs, while selected_tab counts those tabs from
 * kFirstOwnTab; select_tab, shown_tab and remove_tab convert between the two. Lookups for
 * conversations and the own report make a missing tab, but channel lookups do not. Closing a tab
 * returns the request for the server, if one is due.
 */
#include "app/hud/chat_model.hpp"

#include <ctime>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "ui/shown_text.hpp"

namespace kavra::app::hud {

namespace {

template <class Kind>
const Kind* tab_kind(const ui::ChatTab& tab) {
  return std::get_if<Kind>(&tab.kind);
}

// Channels and rule violations share one id space here, so channel_tab finds either kind and both
// close with CloseChannel.
std::optional<std::uint16_t> channel_id_of(const ui::ChatTab& tab) {
  if (const auto* channel = tab_kind<ui::chat_tab::Channel>(tab)) return channel->id;
  if (const auto* violations = tab_kind<ui::chat_tab::RuleViolations>(tab)) return violations->id;
  return std::nullopt;
}

// The index must be valid. Unread is only set here; select_tab clears it.
void mark_unread_unless_shown(ui::ChatState& chat, std::size_t i) {
  if (chat.selected_tab != i + ui::kFirstOwnTab) chat.tabs[i].unread = true;
}

std::optional<std::size_t> first_rule_violations_tab(const ui::ChatState& chat) {
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    if (tab_kind<ui::chat_tab::RuleViolations>(chat.tabs[i])) return i;
  }
  return std::nullopt;
}

// Removes tab i and keeps the same tab shown; Local when it was the removed one.
void remove_tab(ui::ChatState& chat, std::size_t i) {
  // With tabs 0, 1 and 2 and tab 2 shown, removing tab 0 moves the shown tab to index 1, so
  // selected_tab drops by one. A selection before the removed tab stays as it is.
  chat.tabs.erase(chat.tabs.begin() + static_cast<std::ptrdiff_t>(i));
  const std::size_t removed = i + ui::kFirstOwnTab;
  if (chat.selected_tab == removed) {
    chat.selected_tab = ui::kLocalTab;
  } else if (chat.selected_tab > removed) {
    --chat.selected_tab;
  }
}

}  // namespace

std::uint32_t speak_color(net::SpeakType kind) {
  using net::SpeakType;
  switch (kind) {
    case SpeakType::Say:
    case SpeakType::Whisper:
    case SpeakType::Yell:
    case SpeakType::ChannelYellow:
    case SpeakType::ReportChannel:
    case SpeakType::ReportContinue:
      return kChatYellow;
    case SpeakType::PrivateTo:
      return chat_rgb(95, 247, 247);
    case SpeakType::PrivateRed:
    case SpeakType::Broadcast:
    case SpeakType::ChannelRed:
    case SpeakType::ChannelRedAnonymous:
      return kChatRed;
    case SpeakType::MonsterSay:
    case SpeakType::MonsterYell:
    case SpeakType::ChannelOrange:
    case SpeakType::ReportAnswer:
      return chat_rgb(254, 101, 0);
  }
  // Only a value outside the enumerators gets here, as the switch has no default.
  return kChatYellow;
}

std::string chat_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A time that cannot be converted gives a fixed text instead of an error. Otherwise both parts
  // are padded to two digits: five past nine is "09:05".
  if (localtime_r(&now, &local) == nullptr) return "00:00";
  return fmt::format("{:02}:{:02}", local.tm_hour, local.tm_min);
}

std::string chat_display(std::optional<std::string_view> speaker, std::string_view text) {
  std::string display;
  if (speaker) {
    display = ui::shown_name(*speaker);
    display += ": ";
  }
  // The limit is passed for the text alone; the speaker and ": " come on top of it.
  display += ui::shown_text(text, kChatLineChars);
  return display;
}

// An empty speaker leaves line.speaker unset and the display without a ": ". The text is kept in
// full next to the display form.
ui::ChatLine make_chat_line(std::string_view speaker, std::string_view text, std::uint32_t color) {
  ui::ChatLine line;
  line.time = chat_time_now();
  line.text = std::string(text);
  line.color = color;
  if (speaker.empty()) {
    line.display = chat_display(std::nullopt, text);
  } else {
    line.speaker = std::string(speaker);
    line.display = chat_display(speaker, text);
  }
  return line;
}

ui::ChatLine make_plain_line(std::string_view text) { return make_chat_line({}, text, kChatRed); }

ui::ChatState new_chat_state() { return ui::ChatState{}; }

// Starts the chat afresh: tabs, lines, draft and sent history go, while the ignore list and
// chat_on carry over. The ignore list is moved out before the old state is overwritten.
void renew_chat_state(ui::GameHud& hud) {
  ui::ChatState fresh = new_chat_state();
  fresh.ignored = std::move(hud.chat_state.ignored);
  fresh.chat_on = hud.chat_state.chat_on;
  hud.chat_state = std::move(fresh);
  // The window keeps its place, opacity and open flag; a size waits for the next layout.
  hud.chat_size.reset();
  hud.apply_chat_size = false;
}

// -- Tabs --------------------------------------------------------------------------------------

std::size_t tab_for(ui::ChatState& chat, std::string_view player) {
  // Only private tabs are compared, so a channel or report conversation of the same name is not
  // taken for this player's tab. An index is returned because adding a tab can move the others in
  // memory.
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    const auto* conversation = tab_kind<ui::chat_tab::Private>(chat.tabs[i]);
    if (conversation && conversation->player == player) return i;
  }
  chat.tabs.push_back({std::string(player), {}, ui::chat_tab::Private{std::string(player)}, false});
  return chat.tabs.size() - 1;
}

std::size_t report_conversation_tab(ui::ChatState& chat, std::string_view reporter) {
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    const auto* conversation = tab_kind<ui::chat_tab::ReportConversation>(chat.tabs[i]);
    if (conversation && conversation->reporter == reporter) return i;
  }
  chat.tabs.push_back(
      {std::string(reporter), {}, ui::chat_tab::ReportConversation{std::string(reporter), false}, false});
  return chat.tabs.size() - 1;
}

std::size_t report_tab(ui::ChatState& chat) {
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    if (tab_kind<ui::chat_tab::Report>(chat.tabs[i])) return i;
  }
  chat.tabs.push_back({"Report Rule", {}, ui::chat_tab::Report{false}, false});
  return chat.tabs.size() - 1;
}

std::optional<std::size_t> channel_tab(const ui::ChatState& chat, std::uint16_t channel_id) {
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    // A tab without an id gives an empty optional, which equals no number, not even channel id 0.
    if (channel_id_of(chat.tabs[i]) == channel_id) return i;
  }
  return std::nullopt;
}

void select_tab(ui::ChatState& chat, std::size_t i) {
  if (i >= chat.tabs.size()) return;
  chat.selected_tab = i + ui::kFirstOwnTab;
  chat.tabs[i].unread = false;
}

// A selection past the last tab falls back to the Local lines. The reference points into the chat,
// so adding or removing tabs can invalidate it.
const std::vector<ui::ChatLine>& shown_lines(const ui::ChatState& chat) {
  if (chat.selected_tab == ui::kServerLogTab) return chat.server_log_lines;
  if (const ui::ChatTab* tab = shown_tab(chat)) return tab->lines;
  return chat.local_lines;
}

const ui::ChatTab* shown_tab(const ui::ChatState& chat) {
  // Tested before the subtraction, which would wrap around for Local and the Server Log.
  if (chat.selected_tab < ui::kFirstOwnTab) return nullptr;
  const std::size_t i = chat.selected_tab - ui::kFirstOwnTab;
  return i < chat.tabs.size() ? &chat.tabs[i] : nullptr;
}

// The tab goes whether or not a request is due. Private tabs, finished conversations, closed
// reports and reports without a line close without telling the server.
std::optional<UiIntent> close_chat_tab(ui::ChatState& chat, std::size_t i) {
  if (i >= chat.tabs.size()) return std::nullopt;
  const ui::ChatTab& tab = chat.tabs[i];
  std::optional<UiIntent> request;
  if (const std::optional<std::uint16_t> id = channel_id_of(tab)) {
    request = intent::CloseChannel{*id};
  } else if (const auto* conversation = tab_kind<ui::chat_tab::ReportConversation>(tab)) {
    if (!conversation->finished) request = intent::CloseReport{conversation->reporter};
  } else if (const auto* report = tab_kind<ui::chat_tab::Report>(tab)) {
    if (!report->closed && !tab.lines.empty()) request = intent::CancelReport{};
  }
  // Last, because the tab reference and the pointers taken from it end with the removal.
  remove_tab(chat, i);
  return request;
}

// -- Incoming traffic --------------------------------------------------------------------------

void push_speech(ui::ChatState& chat, std::string_view speaker, std::string_view text, net::SpeakType kind) {
  if (kind == net::SpeakType::MonsterSay || kind == net::SpeakType::MonsterYell) return;
  if (is_ignored(chat, speaker)) return;
  ui::ChatLine line = make_chat_line(speaker, text, speak_color(kind));
  // Speech keeps its speaker even when the name is empty.
  line.speaker = std::string(speaker);
  // Built again because make_chat_line leaves out the ": " for an empty speaker, while a speaker
  // that is present but empty keeps it.
  line.display = chat_display(speaker, text);
  chat.local_lines.push_back(std::move(line));
}

void push_private_message(ui::ChatState& chat, std::string_view sender, std::string_view text, net::SpeakType kind) {
  // Checked before any lookup, so an ignored sender cannot make a tab appear.
  if (is_ignored(chat, sender)) return;
  ui::ChatLine line = make_chat_line(sender, text, speak_color(kind));
  std::size_t i = 0;
  // The kind picks the place: a broadcast goes to Local without an unread mark, an answer to the
  // player's own report tab whoever sent it, and a continued report to the conversation with its
  // sender. Other kinds go to the sender's private tab.
  switch (kind) {
    case net::SpeakType::Broadcast:
      chat.local_lines.push_back(std::move(line));
      return;
    case net::SpeakType::ReportAnswer:
      i = report_tab(chat);
      break;
    case net::SpeakType::ReportContinue:
      i = report_conversation_tab(chat, sender);
      break;
    default:
      i = tab_for(chat, sender);
      break;
  }
  chat.tabs[i].lines.push_back(std::move(line));
  mark_unread_unless_shown(chat, i);
}

void push_channel_message(ui::ChatState& chat, std::uint16_t channel_id, std::string_view speaker,
                          std::string_view text, net::SpeakType kind) {
  if (is_ignored(chat, speaker)) return;
  const std::optional<std::size_t> i = channel_tab(chat, channel_id);
  // A message for a channel without a tab is dropped; only open_channel_tab makes one.
  if (!i) return;
  chat.tabs[*i].lines.push_back(make_chat_line(speaker, text, speak_color(kind)));
  mark_unread_unless_shown(chat, *i);
}

void set_channel_list(ui::ChatState& chat, std::vector<ui::ChannelEntry> channels) {
  // Replaces the whole dialog, so nothing from an earlier list stays in it.
  chat.channel_dialog = ui::ChannelDialog{std::move(channels), {}, std::nullopt};
}

void open_channel_tab(ui::ChatState& chat, ui::HudWindow& window, std::uint16_t channel_id, std::string_view name,
                      bool own) {
  std::optional<std::size_t> i = channel_tab(chat, channel_id);
  // An existing tab keeps its name, own flag and lines; the arguments only fill a new one.
  if (!i) {
    chat.tabs.push_back({std::string(name), {}, ui::chat_tab::Channel{channel_id, own}, false});
    i = chat.tabs.size() - 1;
  }
  select_tab(chat, *i);
  window.open = true;
}

void open_private_tab(ui::ChatState& chat, ui::HudWindow& window, std::string_view player) {
  select_tab(chat, tab_for(chat, player));
  // Set for private tabs only; opening a channel or the rule violations leaves chat_on alone.
  chat.chat_on = true;
  window.open = true;
}

void open_rule_violations_tab(ui::ChatState& chat, ui::HudWindow& window, std::uint16_t channel_id) {
  std::optional<std::size_t> i = channel_tab(chat, channel_id);
  if (!i) {
    chat.tabs.push_back({"Rule Violations", {}, ui::chat_tab::RuleViolations{channel_id}, false});
    i = chat.tabs.size() - 1;
  }
  select_tab(chat, *i);
  window.open = true;
}

// Returns no request, unlike close_chat_tab, and does nothing when no tab has the id.
void close_channel_tab(ui::ChatState& chat, std::uint16_t channel_id) {
  if (const std::optional<std::size_t> i = channel_tab(chat, channel_id)) remove_tab(chat, *i);
}

void add_rule_violation(ui::ChatState& chat, std::string_view reporter, std::string_view text) {
  const std::optional<std::size_t> i = first_rule_violations_tab(chat);
  // Without a rule violations tab the report is dropped. With several, it goes to the first,
  // whereas remove_rule_violation goes through all of them.
  if (!i) return;
  chat.tabs[*i].lines.push_back(make_chat_line(reporter, text, kChatYellow));
  mark_unread_unless_shown(chat, *i);
}

void remove_rule_violation(ui::ChatState& chat, std::string_view reporter) {
  for (ui::ChatTab& tab : chat.tabs) {
    if (!tab_kind<ui::chat_tab::RuleViolations>(tab)) continue;
    // Takes out each line of this reporter, not just one; lines without a speaker stay.
    std::erase_if(tab.lines, [&](const ui::ChatLine& line) { return line.speaker && *line.speaker == reporter; });
  }
}

void finish_report_conversation(ui::ChatState& chat, std::string_view reporter) {
  // Makes the conversation's tab when there is none, so the kind read below always fits. Once
  // finished is set, a line typed there is not sent and closing the tab asks for nothing.
  ui::ChatTab& tab = chat.tabs[report_conversation_tab(chat, reporter)];
  std::get<ui::chat_tab::ReportConversation>(tab.kind).finished = true;
  tab.lines.push_back(make_plain_line(fmt::format("{} has finished the request.", reporter)));
}

void close_report_tab(ui::ChatState& chat) {
  ui::ChatTab& tab = chat.tabs[report_tab(chat)];
  // A closed report takes no more typed lines, and closing its tab sends no CancelReport.
  std::get<ui::chat_tab::Report>(tab.kind).closed = true;
  tab.lines.push_back(make_plain_line("Your request has been closed."));
}

// -- Own messages ------------------------------------------------------------------------------

void echo_own_private_message(ui::ChatState& chat, std::string_view recipient, std::string_view text,
                              std::string_view own_name) {
  // The player's own message sets no unread mark, and a tab made here is not shown by this call.
  const std::size_t i = tab_for(chat, recipient);
  chat.tabs[i].lines.push_back(make_chat_line(own_name, text, kChatOwnPrivate));
}

void echo_own_report_message(ui::ChatState& chat, const std::optional<std::string>& target, std::string_view text,
                             std::string_view own_name) {
  ui::ChatLine line = make_chat_line(own_name, text, kChatYellow);
  // With a target, the line belongs to the conversation with that reporter; without one, to the
  // player's own report.
  if (target) {
    chat.tabs[report_conversation_tab(chat, *target)].lines.push_back(std::move(line));
    return;
  }
  ui::ChatTab& tab = chat.tabs[report_tab(chat)];
  // The notice comes only before the first line. From then on the tab is not empty, so
  // send_chat_input sends ReportContinue instead of ReportChannel, and closing the open report
  // sends CancelReport.
  if (tab.lines.empty()) tab.lines.push_back(make_plain_line("Please wait patiently for a gamemaster to reply."));
  tab.lines.push_back(std::move(line));
}

// -- Lines without speaker and the ignore list -------------------------------------------------

void push_local_line(ui::ChatState& chat, std::string_view text, std::uint32_t color) {
  chat.local_lines.push_back(make_chat_line({}, text, color));
}

void push_server_log_line(ui::ChatState& chat, std::string_view text, std::uint32_t color) {
  chat.server_log_lines.push_back(make_chat_line({}, text, color));
}

// Names are compared as they are given; nothing here trims them or changes their case.
bool is_ignored(const ui::ChatState& chat, std::string_view name) { return chat.ignored.contains(name); }

void ignore(ui::ChatState& chat, std::string_view name) { chat.ignored.emplace(name); }

void unignore(ui::ChatState& chat, std::string_view name) {
  // A name that is not on the list changes nothing.
  if (auto it = chat.ignored.find(name); it != chat.ignored.end()) chat.ignored.erase(it);
}

// The names are copied, so the result stays valid when the list changes afterwards.
std::vector<std::string> ignored_names(const ui::ChatState& chat) {
  return std::vector<std::string>(chat.ignored.begin(), chat.ignored.end());
}

}  // namespace kavra::app::hud
