#include "core/log.hpp"
#include "core/log_text.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/text.hpp"

namespace kavra::log {

namespace {

// What an unconfigured process does: Info and above, plain text on standard error.
class StderrSink final : public Sink {
 public:
  bool enabled(Level level, std::string_view) const override { return level >= Level::Info; }
  void write(Level level, std::string_view target, std::string_view message) override {
    std::string line = format_record(std::chrono::system_clock::now(), level, target, message);
    // One fwrite per record so that records of different threads never mix within a line.
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  void flush() override { std::fflush(stderr); }
};

struct Registry {
  std::mutex mutex;
  std::shared_ptr<Sink> sink = std::make_shared<StderrSink>();
};

Registry& registry() {
  // Never destroyed: threads may still log while the process exits.
  static Registry* r = new Registry;
  return *r;
}

std::shared_ptr<Sink> current() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.sink;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "ERROR";
}

std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink) {
  if (!sink) sink = std::make_shared<StderrSink>();
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::swap(r.sink, sink);
  return sink;
}

bool enabled(Level level, std::string_view target) { return current()->enabled(level, target); }

void write(Level level, std::string_view target, std::string_view message) {
  std::shared_ptr<Sink> sink = current();
  if (sink->enabled(level, target)) sink->write(level, target, message);
}

void flush() { current()->flush(); }

namespace {

// Characters a log line does not carry as they are. Control characters other than line feed and tab
// forge records (a carriage return) or drive the terminal (escape sequences, the C1 controls
// U+0080..U+009F). The bidirectional controls turn the rest of the line around in an editor or a
// browser ("evil" reads "live"), and the line and paragraph separators break it where no record
// ends.
bool unprintable_in_log(char32_t c) {
  if (c == U'\n' || c == U'\t') return false;
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if (c == 0x061C || c == 0x200E || c == 0x200F) return true;
  if (c >= 0x202A && c <= 0x202E) return true;
  if (c >= 0x2066 && c <= 0x2069) return true;
  return c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string rfc3339_utc(std::chrono::system_clock::time_point time) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return std::string(text, n);
}

std::string indent_continuation_lines(std::string_view message) {
  std::string out;
  out.reserve(message.size());
  for (char c : message) {
    out.push_back(c);
    if (c == '\n') out.append("    ");
  }
  return out;
}

std::string printable_log_text(std::string_view message) {
  // Broken UTF-8 becomes U+FFFD first: a lone byte 0x80..0x9F is a C1 control to an 8-bit terminal,
  // and an editor that meets one may take the whole file for another encoding.
  const std::string text = core::utf8_lossy(message);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (unprintable_in_log(c)) {
      out += "\uFFFD";
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

std::string record_message_text(std::string_view message) {
  return indent_continuation_lines(printable_log_text(message));
}

std::string format_record(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                          std::string_view message) {
  std::string line;
  line.reserve(32 + target.size() + message.size());
  line += '[';
  line += rfc3339_utc(time);
  line += ' ';
  line += fmt::format("{:<5}", level_name(level));
  if (!target.empty()) {
    line += ' ';
    line += target;
  }
  line += "] ";
  line += record_message_text(message);
  line += '\n';
  return line;
}

// [SECTION] CaptureLog

class CaptureLog::Store final : public Sink {
 public:
  explicit Store(Level min_level) : min_level_(min_level) {}
  bool enabled(Level level, std::string_view) const override { return level >= min_level_; }
  void write(Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    records_.push_back(Record{level, std::string(target), std::string(message)});
  }
  std::vector<Record> records() const {
    std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  Level min_level_;
  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

CaptureLog::CaptureLog(Level min_level) : store_(std::make_shared<Store>(min_level)), previous_(set_sink(store_)) {}

CaptureLog::~CaptureLog() { set_sink(previous_); }

std::vector<Record> CaptureLog::records() const { return store_->records(); }

bool CaptureLog::contains(std::string_view needle) const {
  for (const Record& r : store_->records()) {
    if (r.message.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace kavra::log
