#pragma once
// Log set-up: the spdlog-backed sink behind core/log.
//
// PELMORA_LOG holds the level filter: a default level and target=level pairs, comma
// separated ("warn,kavra_net::game=debug"); a pair applies to its target and the targets
// below it ("kavra_net" covers "kavra_net::game"), the longest match wins. Levels: trace,
// debug, info, warn, error, off. PELMORA_LOG_STYLE picks colour: auto (only on a terminal),
// always or never. The log file never gets colour codes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.hpp"

namespace kavra::app {

class LogFilter {
 public:
  // Everything at `default_level` and above.
  explicit LogFilter(log::Level default_level);
  // The syntax of PELMORA_LOG; without a default level in it, the default is Error.
  // Pieces that do not parse are skipped.
  static LogFilter parse(std::string_view directives);

  bool enabled(log::Level level, std::string_view target) const;

 private:
  LogFilter() = default;
  // Index into Trace..Error, 5 meaning off.
  int default_threshold_ = 4;
  // Longest target first.
  std::vector<std::pair<std::string, int>> directives_;
};

enum class ColourStyle { Auto, Always, Never };
ColourStyle parse_colour_style(std::string_view text);

// Makes the per-user folder (mode 0700, also when it exists already) and client.log in it (mode 0600,
// never through a symbolic link); false when either cannot be had.
bool prepare_private_log(const std::filesystem::path& user_dir);

// A logger and where its records go.
struct Logger {
  std::shared_ptr<log::Sink> sink;
  // The file it writes; none when it writes to standard error.
  std::optional<std::filesystem::path> file;
};

// Builds the logger that init_logging installs, for a client whose per-user folder is
// `user_dir` (none when not installed): filter and colour from the environment; with a
// per-user folder and no PELMORA_LOG, level Info and output to client.log there (created
// anew, see prepare_private_log); otherwise, or when the folder or file cannot be made, standard
// error.
Logger make_logger(const std::optional<std::filesystem::path>& user_dir);

// Installs the process-wide logger; called once, first thing in main. A second call is a
// fatal error.
void init_logging();

// The file the installed logger writes (client.log in the per-user folder); none when it writes to
// standard error, or before init_logging.
std::optional<std::filesystem::path> log_file();

}  // namespace kavra::app
