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

}  // namespace kavra::log
