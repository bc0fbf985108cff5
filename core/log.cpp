#include "core/log.hpp"
#include "core/log_text.hpp"

#include <cstdio>
#include <ctime>
#include <mutex>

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
  std::string out;
  out.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    const bool c0_or_delete = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F;
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8; some terminals act on them too.
    const bool c1 = byte == 0xC2 && i + 1 < message.size() && static_cast<unsigned char>(message[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(message[i + 1]) <= 0x9F;
    if (c0_or_delete || c1) {
      out += "\uFFFD";
      if (c1) ++i;
      continue;
    }
    out.push_back(message[i]);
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
