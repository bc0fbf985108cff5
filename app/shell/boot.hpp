#pragma once
// The program's start-up sequence, from the command line to the exit code.

#include <cstdio>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/updater.hpp"

namespace kavra::app {

using update::UpdaterHandle;

// What the command line asks for. Arguments are compared whole and case-sensitively; the
// program path takes part in the walk.
struct CommandLine {
  // The argument after the first "--apply-staged", passed on unchanged; none when
  // "--apply-staged" is absent or the last argument.
  std::optional<std::string> staged_update_folder;
  bool check_update = false;
};
CommandLine scan_command_line(const std::vector<std::string>& args);

using UpdateCheck = std::function<std::expected<std::string, std::string>(std::string_view url)>;

inline constexpr std::string_view k_no_update_url = "no update URL (client.cfg update= or PELMORA_UPDATE_URL)";

// The "--check-update" mode; returns the exit code: 2 without an update address (only a
// line on `err`), 0 with "update check OK: <report>" on `out`, 1 with
// "update check FAILED: <error>" on `err`, as printable as its log record (log::record_message_text).
// Both outcomes are logged (kavra_app).
int run_check_mode(const std::optional<std::string>& url, const UpdateCheck& check, std::FILE* out, std::FILE* err);

// The process-wide updater slot, set once at start-up; a second handle is dropped.
bool set_updater_handle(UpdaterHandle handle);
const UpdaterHandle* updater_handle();

// The allocator's settings of the whole program, made before anything is allocated. Blocks of 4 MiB
// and more (the data files, the map reader's outputs, the atlas's page buffer) get mappings of
// their own, which go back to the system when they are freed: the start-up's large buffers do not
// leave their pages behind in the heap. Without it the allocator raises that bound to the size of
// each large block freed, so the later ones of the start-up stayed in the heap after their use.
void set_allocator_settings();

// The whole program: logging, crash hook, command line, updater, asset thread, then the event
// loop with the window; returns the process exit code (0 once the loop has ended; the handlers end
// the process themselves for a close during loading, 0, and a failed asset thread, 1).
int run_client(int argc, char** argv);

}  // namespace kavra::app
