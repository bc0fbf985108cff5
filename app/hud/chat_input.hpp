#pragma once
// The chat's input line: what a typed line asks the server for, and browsing the lines sent before.

#include <cstddef>
#include <optional>

#include "app/frame/ui_intent.hpp"
#include "ui/chat_types.hpp"

namespace kavra::app::hud {

// Sends the draft: a blank draft sends nothing and stays. Otherwise the trimmed line goes into the
// sent history and the draft empties. "*name* text" and "@name@ text" are private messages (the
// name's tab is shown, made when missing); "#s", "#w", "#y", "#b" and a blank before a text say,
// whisper, yell or broadcast it; anything else goes where the shown tab sends it ("#c" and "#d"
// before a text in a channel make it red or anonymous red). A line the shown tab sends nowhere (the
// Server Log, the rule violations, a report that is over) and a line whose request one message
// cannot carry send nothing and stay as they are.
std::optional<UiIntent> send_chat_input(ui::ChatState& chat);

// The most bytes the chat line takes: what one message carries of the line where the shown tab sends
// it, which is also enough for the line's prefixed forms. The line's box refuses what would pass it.
std::size_t chat_line_limit(const ui::ChatState& chat);

// Arrow Up / Arrow Down over the sent history; Up wins when both are pressed in one frame. Down past
// the newest line gives back the draft that was being typed.
void browse_history(ui::ChatState& chat, bool up, bool down);

// The speak kind of a line typed in the Local tab.
net::SpeakType speak_mode_kind(ui::SpeakMode mode);
// Say -> Whisper -> Yell -> Say.
ui::SpeakMode next_speak_mode(ui::SpeakMode mode);

}  // namespace kavra::app::hud
