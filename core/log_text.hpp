#pragma once
// What a log line may hold of a message.

#include <string>
#include <string_view>

namespace kavra::log {

// The message with every control character but line feed and tab (C0, DEL and the C1 range) as
// U+FFFD. Text from a server reaches log lines and must neither forge records (a carriage return)
// nor drive the terminal (escape sequences); line feeds are safe once continuation lines are
// indented. format_record passes every message through it.
std::string printable_log_text(std::string_view message);

// The message as a record line carries it: printable_log_text, with every further line indented by
// four blanks so that none of them reads as a record of its own. Whatever else the program writes to
// standard error from outside text (a fatal error, a failed update check) goes through here too:
// such a line lands among the records when the log goes there, and on the same terminal when not.
std::string record_message_text(std::string_view message);

}  // namespace kavra::log
