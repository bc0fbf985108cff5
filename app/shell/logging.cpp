/*
 * Turns environment settings and the per-user folder into the process's log sink. init_logging has
 * make_logger parse the filter, choose between file and standard error and wrap both in an
 * SpdlogSink; it then stores the file's path in a mutex-guarded slot, which log_file reads, and
 * installs the sink. SpdlogSink answers level questions from its LogFilter alone and leaves the
 * line's layout to RecordFormatter. spdlog serves only as the output end.
 */
#include "app/shell/logging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "app/shell/dirs.hpp"
#include "core/fatal.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

// [SECTION] Level filter

namespace {

// One above Error, so the "level >= threshold" test in LogFilter::enabled fails for every level.
constexpr int k_off = 5;

// Changes only A to Z and leaves other bytes as they are, so the result does not depend on the
// locale.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// " WARN " gives 3. An empty or unknown name gives none, which LogFilter::parse takes as a piece
// to skip.
std::optional<int> parse_threshold(std::string_view text) {
  std::string name = ascii_lower(trim_ascii(text));
  if (name == "trace") return 0;
  if (name == "debug") return 1;
  if (name == "info") return 2;
  if (name == "warn") return 3;
  if (name == "error") return 4;
  if (name == "off") return k_off;
  return std::nullopt;
}

// "kavra_net" covers "kavra_net" (nothing left) and "kavra_net::game" (rest "::game"), but not
// "kavra_network", whose rest is "work".
bool covers(std::string_view directive, std::string_view target) {
  if (!target.starts_with(directive)) return false;
  std::string_view rest = target.substr(directive.size());
  return rest.empty() || rest.starts_with("::");
}

}  // namespace

LogFilter::LogFilter(log::Level default_level) : default_threshold_(static_cast<int>(default_level)) {}

// "warn,kavra_net::game=debug,foo" sets the default to 3, adds the pair (kavra_net::game, 1) and
// skips "foo". When several bare levels are given, the last one holds.
LogFilter LogFilter::parse(std::string_view directives) {
  LogFilter filter;
  while (true) {
    std::size_t comma = directives.find(',');
    // For the last piece comma is npos, and substr then takes all that is left.
    std::string_view piece = trim_ascii(directives.substr(0, comma));
    if (std::size_t eq = piece.find('='); eq != std::string_view::npos) {
      std::string_view target = trim_ascii(piece.substr(0, eq));
      std::optional<int> threshold = parse_threshold(piece.substr(eq + 1));
      if (!target.empty() && threshold) {
        // A repeated target replaces its earlier entry: "a=info,a=off" leaves a single "a" with
        // threshold 5.
        std::erase_if(filter.directives_, [&](const auto& d) { return d.first == target; });
        filter.directives_.emplace_back(std::string(target), *threshold);
      }
    } else if (std::optional<int> threshold = parse_threshold(piece)) {
      filter.default_threshold_ = *threshold;
    }
    if (comma == std::string_view::npos) break;
    directives.remove_prefix(comma + 1);
  }
  // LogFilter::enabled stops at the first match, so this order is what makes the longest target
  // win. With "kavra_net=warn,kavra_net::game=debug", a debug record from kavra_net::game meets
  // threshold 1 and passes, while one from kavra_net::chat meets 3 and is dropped.
  std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return filter;
}

bool LogFilter::enabled(log::Level level, std::string_view target) const {
  int threshold = default_threshold_;
  for (const auto& [name, directive_threshold] : directives_) {
    if (covers(name, target)) {
      threshold = directive_threshold;
      break;
    }
  }
  return static_cast<int>(level) >= threshold;
}

// Unlike the level names, these are matched exactly: "Always" or " never" gives Auto, as does
// empty text.
ColourStyle parse_colour_style(std::string_view text) {
  if (text == "always") return ColourStyle::Always;
  if (text == "never") return ColourStyle::Never;
  return ColourStyle::Auto;
}

// [SECTION] spdlog sink

namespace {

spdlog::level::level_enum to_spdlog(log::Level level) {
  switch (level) {
    case log::Level::Trace:
      return spdlog::level::trace;
    case log::Level::Debug:
      return spdlog::level::debug;
    case log::Level::Info:
      return spdlog::level::info;
    case log::Level::Warn:
      return spdlog::level::warn;
    case log::Level::Error:
      return spdlog::level::err;
  }
  // Reached only for a value outside the enum, which then counts as an error.
  return spdlog::level::err;
}

log::Level from_spdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return log::Level::Trace;
    case spdlog::level::debug:
      return log::Level::Debug;
    case spdlog::level::info:
      return log::Level::Info;
    case spdlog::level::warn:
      return log::Level::Warn;
    // Takes in spdlog's critical level, which to_spdlog does not produce; the five levels of
    // core/log survive the round trip unchanged.
    default:
      return log::Level::Error;
  }
}

// "[<time> <LEVEL> <target>] <message>\n"; the level name is the coloured range.
class RecordFormatter final : public spdlog::formatter {
 public:
  // write passes the target in the logger name field, and it is read back from there. The colour
  // range is mutable in spdlog's message, so it can be set through the const reference; its end is
  // exclusive, so a four-letter level name spans 22 to 26.
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    std::string_view target(msg.logger_name.data(), msg.logger_name.size());
    std::string_view message(msg.payload.data(), msg.payload.size());
    std::string line = log::format_record(msg.time, from_spdlog(msg.level), target, message);
    // The level name starts after "[" and the 20 characters of the time stamp and a blank.
    std::string_view name = log::level_name(from_spdlog(msg.level));
    msg.color_range_start = 22;
    msg.color_range_end = 22 + name.size();
    dest.append(line.data(), line.data() + line.size());
  }
  // The formatter has no state, so a new one serves as a copy.
  std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<RecordFormatter>(); }
};

class SpdlogSink final : public log::Sink {
 public:
  SpdlogSink(LogFilter filter, spdlog::sink_ptr out) : filter_(std::move(filter)), out_(std::move(out)) {
    // Replaces spdlog's own pattern, which would put a second time stamp and level in front. The
    // trace level below keeps the output from holding anything back, so filter_ alone decides.
    out_->set_formatter(std::make_unique<RecordFormatter>());
    out_->set_level(spdlog::level::trace);
  }
  bool enabled(log::Level level, std::string_view target) const override { return filter_.enabled(level, target); }
  void write(log::Level level, std::string_view target, std::string_view message) override {
    // The message only refers to the caller's text, which is enough because the output handles it
    // before write returns. This constructor also takes the time stamp.
    spdlog::details::log_msg msg(spdlog::source_loc{}, spdlog::string_view_t(target.data(), target.size()),
                                 to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
    out_->log(msg);
    // A crash may follow any record: keep the file complete.
    out_->flush();
  }
  void flush() override { out_->flush(); }

 private:
  LogFilter filter_;
  spdlog::sink_ptr out_;
};

// The _mt sink locks internally, so records from several threads do not mix within a line.
spdlog::sink_ptr stderr_output(ColourStyle style) {
  spdlog::color_mode mode = style == ColourStyle::Always  ? spdlog::color_mode::always
                            : style == ColourStyle::Never ? spdlog::color_mode::never
                                                          : spdlog::color_mode::automatic;
  return std::make_shared<spdlog::sinks::stderr_color_sink_mt>(mode);
}

}  // namespace

bool prepare_private_log(const fs::path& user_dir) {
  std::error_code ec;
  // A folder that exists already is no error, so later starts pass here too.
  fs::create_directories(user_dir, ec);
  if (ec) return false;
  // The folder holds the log, the settings and the key of the protected files: the user's alone.
  fs::permissions(user_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) return false;
  // Made (or narrowed) here before the log opens it, so that no other user may read what it records.
  // A link in its place is not followed.
  const fs::path log_path = user_dir / "client.log";
  // O_NONBLOCK keeps a named pipe in the file's place from stalling the start. The mode 0600
  // counts only when the file is created, hence the fchmod below. Old content stays until the file
  // sink truncates it.
  const int fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat info {};
  // These checks work on the open descriptor and not on the path, so they concern the very file
  // that was opened. Pipes, devices and the like are refused.
  const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return usable;
}

Logger make_logger(const std::optional<fs::path>& user_dir) {
  // A set variable counts, even when empty: it keeps its own filter.
  const char* filter_text = std::getenv("PELMORA_LOG");
  const char* style_text = std::getenv("PELMORA_LOG_STYLE");
  ColourStyle style = parse_colour_style(style_text ? style_text : "");
  LogFilter filter = filter_text ? LogFilter::parse(filter_text) : LogFilter(log::Level::Error);

  spdlog::sink_ptr out;
  std::optional<fs::path> file;
  if (user_dir) {
    // Set before the file is tried, so level Info also holds when output falls back to standard
    // error.
    if (!filter_text) filter = LogFilter(log::Level::Info);
    if (prepare_private_log(*user_dir)) {
      try {
        file = *user_dir / "client.log";
        // Truncated: every start begins a new log.
        out = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file->string(), /*truncate=*/true);
      } catch (const spdlog::spdlog_ex&) {
        // Both are reset together, or log_file would name a file that nobody writes.
        out = nullptr;
        file = std::nullopt;
      }
    }
  }
  if (!out) out = stderr_output(style);
  return Logger{std::make_shared<SpdlogSink>(std::move(filter), std::move(out)), std::move(file)};
}

namespace {

// Filled by init_logging and read through log_file, possibly from another thread, hence the mutex.
struct LogFileSlot {
  std::mutex mutex;
  std::optional<fs::path> file;
};

LogFileSlot& log_file_slot() {
  // Never destroyed: a thread may fail, and ask for the log's place, while the process exits.
  static LogFileSlot* slot = new LogFileSlot;
  return *slot;
}

}  // namespace

void init_logging() {
  static std::atomic<bool> installed{false};
  // exchange sets the flag and returns its old value in one step, so of two simultaneous callers
  // only one finds it false.
  if (installed.exchange(true)) core::fatal("init_logging called twice: a logger is already installed");
  Logger logger = make_logger(app_data_dir());
  {
    // The path is in place before the sink is installed, and the lock is released by then.
    LogFileSlot& slot = log_file_slot();
    std::lock_guard lock(slot.mutex);
    slot.file = std::move(logger.file);
  }
  log::set_sink(std::move(logger.sink));
}

std::optional<fs::path> log_file() {
  LogFileSlot& slot = log_file_slot();
  std::lock_guard lock(slot.mutex);
  // Copies the path while the lock is still held.
  return slot.file;
}

}  // namespace kavra::app
