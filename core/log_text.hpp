#pragma once
// What a log line may hold of a message.

#include <string>
#include <string_view>

namespace kavra::log {

// The message with every control character but line feed and tab (C0, DEL and the C1 range), every
// bidirectional control (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), the line and
// paragraph separators (U+2028, U+2029) and every piece of broken UTF-8 as U+FFFD. Text from a
// server reaches log lines and must neither forge records (a carriage return), drive the terminal
// (escape sequences) nor turn a line around or break it in the editor or browser an operator reads
// the log in; line feeds are safe once continuation lines are indented. format_record passes every
// message through it.
std::string printable_log_text(std::string_view message);

// The message as a record line carries it: printable_log_text, with every further line indented by
// four blanks so that none of them reads as a record of its own. Whatever else the program writes to
// standard error from outside text (a fatal error, a failed update check) goes through here too:
// such a line lands among the records when the log goes there, and on the same terminal when not.
std::string record_message_text(std::string_view message);

}  // namespace kavra::log
