// The command line's scan, on its own so that the fuzz build takes it without the start-up.

#include "app/shell/boot.hpp"

namespace kavra::app {

CommandLine scan_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--apply-staged") {
      if (i + 1 < args.size()) line.staged_update_folder = args[i + 1];
      break;
    }
  }
  for (const std::string& arg : args) {
    if (arg == "--check-update") line.check_update = true;
  }
  return line;
}

}  // namespace kavra::app
