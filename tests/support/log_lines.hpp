#pragma once
// Reading the client's log text in tests with plain string matching: the record lines
// "[2026-12-12T00:40:59Z INFO  kavra_app] message" and their indented continuation lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::test {

struct LogLine {
  std::string time;     // "2026-12-12T00:40:59Z"
  std::string level;    // "INFO", "WARN", ... (without the padding)
  std::string target;   // "kavra_app::boot"
  std::string message;  // the first line of the message
};

// True for "YYYY-MM-DDTHH:MM:SSZ" with digits where the digits go.
bool is_utc_second(std::string_view text);

// The parts of one record line; none for anything else (a continuation line, say).
std::optional<LogLine> parse_log_line(std::string_view line);

// The text's lines split at "\n" (a last line without one counts).
std::vector<std::string_view> text_lines(std::string_view text);

// The record lines of a log text, in order.
std::vector<LogLine> log_records(std::string_view text);

// True when `text` has the shape "<head>...<tail>": it starts with `head`, ends with `tail` and
// holds at least one character between them.
bool fills_between(std::string_view text, std::string_view head, std::string_view tail);

}  // namespace kavra::test
