#pragma once
// The one logging facade of the client.
//
// Every module logs through these functions with a target named after the module
// ("kavra_app::boot", "kavra_net::game", ...). The application installs a sink backed by
// spdlog at start-up (app/logging); until then records at Info and above go to standard
// error. Tests replace the sink with CaptureLog to look at what was logged.
//
// Never pass a secret (password, session key, protected bytes) to these functions.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace kavra::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

// "TRACE", "DEBUG", "INFO", "WARN" or "ERROR".
std::string_view level_name(Level level);

struct Record {
  Level level;
  std::string target;
  std::string message;
};

// Where records go. Implementations are called from any thread at once.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  // Only called for records that `enabled` admitted.
  virtual void write(Level level, std::string_view target, std::string_view message) = 0;
  virtual void flush() {}
};

// Installs `sink` as the process-wide sink and returns the one it replaces.
// A null sink brings back the standard-error sink of an unconfigured process.
std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink);

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);
void flush();

// The pieces of a record line, shared by every sink that writes text:
// "[2026-12-12T00:40:59Z INFO  kavra_app] message\n", further message lines indented by 4 blanks.
std::string rfc3339_utc(std::chrono::system_clock::time_point time);
std::string indent_continuation_lines(std::string_view message);
std::string format_record(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                          std::string_view message);

template <class... A>
void emit(Level level, std::string_view target, fmt::format_string<A...> format, A&&... args) {
  if (enabled(level, target)) {
    write(level, target, fmt::format(format, std::forward<A>(args)...));
  }
}

template <class... A>
void trace(std::string_view target, fmt::format_string<A...> format, A&&... args) {
  emit(Level::Trace, target, format, std::forward<A>(args)...);
}
template <class... A>
void debug(std::string_view target, fmt::format_string<A...> format, A&&... args) {
  emit(Level::Debug, target, format, std::forward<A>(args)...);
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> format, A&&... args) {
  emit(Level::Info, target, format, std::forward<A>(args)...);
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> format, A&&... args) {
  emit(Level::Warn, target, format, std::forward<A>(args)...);
}
template <class... A>
void error(std::string_view target, fmt::format_string<A...> format, A&&... args) {
  emit(Level::Error, target, format, std::forward<A>(args)...);
}

// Captures every record at `min_level` and above, of every target and thread, for as long
// as it lives; the sink it replaced comes back when it is destroyed. Captures nest.
class CaptureLog {
 public:
  explicit CaptureLog(Level min_level = Level::Trace);
  ~CaptureLog();
  CaptureLog(const CaptureLog&) = delete;
  CaptureLog& operator=(const CaptureLog&) = delete;

  std::vector<Record> records() const;
  // True when some captured message contains `needle`.
  bool contains(std::string_view needle) const;

 private:
  class Store;
  std::shared_ptr<Store> store_;
  std::shared_ptr<Sink> previous_;
};

}  // namespace kavra::log
