#include "app/hud/chat_input.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "app/hud/chat_model.hpp"
#include "core/text.hpp"
#include "net/encode.hpp"

namespace kavra::app::hud {

namespace {

struct PrivatePrefix {
  char mark;
  net::SpeakType kind;
};
constexpr std::array<PrivatePrefix, 2> k_private_prefixes = {
    {{'*', net::SpeakType::PrivateTo}, {'@', net::SpeakType::PrivateRed}}};

struct SpeechPrefix {
  std::string_view prefix;
  net::SpeakType kind;
};
constexpr std::array<SpeechPrefix, 4> k_speech_prefixes = {{{"#s", net::SpeakType::Say},
                                                            {"#w", net::SpeakType::Whisper},
                                                            {"#y", net::SpeakType::Yell},
                                                            {"#b", net::SpeakType::Broadcast}}};

// The trimmed text after a two-character prefix and a blank; none when the line does not have
// that form or nothing is left.
std::optional<std::string> after_prefix(std::string_view line, std::string_view prefix) {
  if (line.size() <= prefix.size() || !line.starts_with(prefix) || line[prefix.size()] != ' ') return std::nullopt;
  const std::string_view rest = core::trim(line.substr(prefix.size() + 1));
  if (rest.empty()) return std::nullopt;
  return std::string(rest);
}

// A private message and the player whose tab shows it.
struct PrivateMessage {
  intent::Say request;
  std::string tab;
};

std::optional<PrivateMessage> private_message(std::string_view line) {
  for (const PrivatePrefix& prefix : k_private_prefixes) {
    if (line.empty() || line.front() != prefix.mark) continue;
    const std::string_view rest = line.substr(1);
    const std::size_t second = rest.find(prefix.mark);
    if (second == std::string_view::npos) continue;
    const std::string_view name = core::trim(rest.substr(0, second));
    const std::string_view message = core::trim(rest.substr(second + 1));
    if (name.empty() || message.empty()) continue;
    return PrivateMessage{intent::Say{prefix.kind, std::string(name), std::string(message)}, std::string(name)};
  }
  return std::nullopt;
}

std::optional<UiIntent> by_shown_tab(const ui::ChatState& chat, const std::string& line) {
  if (chat.selected_tab == ui::kServerLogTab) return std::nullopt;
  const ui::ChatTab* tab = shown_tab(chat);
  if (tab == nullptr) return intent::Say{speak_mode_kind(chat.speak_mode), std::nullopt, line};
  return std::visit(
      [&](const auto& kind) -> std::optional<UiIntent> {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, ui::chat_tab::Private>) {
          return intent::Say{net::SpeakType::PrivateTo, kind.player, line};
        } else if constexpr (std::is_same_v<Kind, ui::chat_tab::Channel>) {
          if (auto red = after_prefix(line, "#c"))
            return intent::SayOnChannel{net::SpeakType::ChannelRed, kind.id, *red};
          if (auto anonymous = after_prefix(line, "#d")) {
            return intent::SayOnChannel{net::SpeakType::ChannelRedAnonymous, kind.id, *anonymous};
          }
          return intent::SayOnChannel{net::SpeakType::ChannelYellow, kind.id, line};
        } else if constexpr (std::is_same_v<Kind, ui::chat_tab::RuleViolations>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<Kind, ui::chat_tab::ReportConversation>) {
          if (kind.finished) return std::nullopt;
          return intent::Say{net::SpeakType::ReportAnswer, kind.reporter, line};
        } else {
          if (kind.closed) return std::nullopt;
          const net::SpeakType first_or_more =
              tab->lines.empty() ? net::SpeakType::ReportChannel : net::SpeakType::ReportContinue;
          return intent::Say{first_or_more, std::nullopt, line};
        }
      },
      tab->kind);
}

// The most bytes of text that one message carries for the request; no bound for one without text.
std::size_t text_budget(const UiIntent& request) {
  if (const auto* say = std::get_if<intent::Say>(&request)) {
    return net::say_text_budget(say->kind, say->receiver ? std::string_view(*say->receiver) : std::string_view());
  }
  if (std::holds_alternative<intent::SayOnChannel>(request)) return net::say_on_channel_text_budget();
  return std::numeric_limits<std::size_t>::max();
}

bool fits_one_message(const UiIntent& request) {
  if (const auto* say = std::get_if<intent::Say>(&request)) return say->text.size() <= text_budget(request);
  if (const auto* say = std::get_if<intent::SayOnChannel>(&request)) return say->text.size() <= text_budget(request);
  return true;
}

}  // namespace

std::size_t chat_line_limit(const ui::ChatState& chat) {
  // A line goes whole where the shown tab sends it, or, after a prefix, as a private message, a say,
  // whisper, yell or broadcast, or a red channel message. None of those forms takes more of a message
  // than the line said plainly: a speech or channel prefix is left out with its blank, and a private
  // message adds its name's two count bytes but drops the name's two marks. So a line that both the
  // plain say and the shown tab's request carry fits in any of its forms.
  const std::size_t plain = net::say_text_budget(net::SpeakType::Say, {});
  const std::optional<UiIntent> whole_line = by_shown_tab(chat, std::string());
  return whole_line ? std::min(plain, text_budget(*whole_line)) : plain;
}

net::SpeakType speak_mode_kind(ui::SpeakMode mode) {
  switch (mode) {
    case ui::SpeakMode::Whisper:
      return net::SpeakType::Whisper;
    case ui::SpeakMode::Yell:
      return net::SpeakType::Yell;
    case ui::SpeakMode::Say:
      break;
  }
  return net::SpeakType::Say;
}

ui::SpeakMode next_speak_mode(ui::SpeakMode mode) {
  switch (mode) {
    case ui::SpeakMode::Say:
      return ui::SpeakMode::Whisper;
    case ui::SpeakMode::Whisper:
      return ui::SpeakMode::Yell;
    case ui::SpeakMode::Yell:
      break;
  }
  return ui::SpeakMode::Say;
}

std::optional<UiIntent> send_chat_input(ui::ChatState& chat) {
  const std::string line(core::trim(chat.draft));
  if (line.empty()) return std::nullopt;
  std::optional<UiIntent> request;
  std::optional<std::string> private_tab;
  if (auto message = private_message(line)) {
    request = std::move(message->request);
    private_tab = std::move(message->tab);
  } else {
    for (const SpeechPrefix& prefix : k_speech_prefixes) {
      if (auto text = after_prefix(line, prefix.prefix)) {
        request = intent::Say{prefix.kind, std::nullopt, std::move(*text)};
        break;
      }
    }
    if (!request) request = by_shown_tab(chat, line);
  }
  // A line the shown tab sends nowhere (the Server Log, the rule violations, a report that is
  // over) and a line that one message cannot carry (a hotkey's text, a line typed for a tab that
  // carries more) stay in the line as they are: nothing is sent, so nothing is cleared.
  if (!request || !fits_one_message(*request)) return std::nullopt;

  chat.draft.clear();
  chat.sent_history.push_back(line);
  chat.history_cursor.reset();
  chat.saved_draft.clear();
  if (private_tab) select_tab(chat, tab_for(chat, *private_tab));
  return request;
}

void browse_history(ui::ChatState& chat, bool up, bool down) {
  const std::size_t n = chat.sent_history.size();
  if (up) {
    if (n == 0) return;
    if (!chat.history_cursor) {
      chat.saved_draft = chat.draft;
      chat.history_cursor = n - 1;
    } else if (*chat.history_cursor > 0) {
      --*chat.history_cursor;
    }
    chat.draft = chat.sent_history[*chat.history_cursor];
    return;
  }
  if (!down || !chat.history_cursor) return;
  if (*chat.history_cursor + 1 < n) {
    ++*chat.history_cursor;
    chat.draft = chat.sent_history[*chat.history_cursor];
  } else {
    chat.history_cursor.reset();
    chat.draft = std::move(chat.saved_draft);
    chat.saved_draft.clear();
  }
}

}  // namespace kavra::app::hud
