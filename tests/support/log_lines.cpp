/*
 * Reads log text by fixed columns: the lines are split first, then each is checked against the
 * positions of a record head. Lines that do not fit are dropped by log_records, so a continuation
 * line is not joined to the message before it.
 */
#include "tests/support/log_lines.hpp"

#include "core/lines.hpp"

namespace kavra::test {

bool is_utc_second(std::string_view text) {
  // A "d" stands for any digit and the rest must match exactly. Values are not checked, so month
  // 99 passes.
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

std::optional<LogLine> parse_log_line(std::string_view line) {
  // "[" time " " level padded to 5 " " target "] " message
  constexpr std::size_t time_size = 20;
  // The minimum is 1 + 20 + 1 + 5 + 1 = 28 characters, which keeps the last fixed index, 27, and
  // the substr from 28 in range.
  if (line.size() < 1 + time_size + 1 + 5 + 1 || line[0] != '[') return std::nullopt;
  LogLine out;
  const std::string_view time = line.substr(1, time_size);
  if (!is_utc_second(time) || line[1 + time_size] != ' ') return std::nullopt;
  out.time = time;
  std::string_view level = line.substr(2 + time_size, 5);
  while (level.ends_with(' ')) level.remove_suffix(1);
  for (std::string_view known : {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"}) {
    if (level == known) out.level = level;
  }
  if (out.level.empty() || line[7 + time_size] != ' ') return std::nullopt;
  const std::string_view rest = line.substr(8 + time_size);
  // The first "] " ends the target, so brackets in the message do no harm. An empty message is
  // accepted, an empty target is not.
  const std::size_t close = rest.find("] ");
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  out.target = rest.substr(0, close);
  out.message = rest.substr(close + 2);
  return out;
}

std::vector<std::string_view> text_lines(std::string_view text) { return core::split_lines(text); }

std::vector<LogLine> log_records(std::string_view text) {
  std::vector<LogLine> out;
  for (std::string_view line : text_lines(text)) {
    if (auto record = parse_log_line(line)) out.push_back(std::move(*record));
  }
  return out;
}

bool fills_between(std::string_view text, std::string_view head, std::string_view tail) {
  return text.size() > head.size() + tail.size() && text.starts_with(head) && text.ends_with(tail);
}

}  // namespace kavra::test
