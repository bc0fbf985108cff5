// The environment switches and the command line: the input is NUL-separated pieces; the first
// picks a variable by its first byte and the second is its value, and the pieces after them are the
// command line's arguments. Each switch reader takes its variable as the program would at start;
// colours stay colours and the numbers stay finite.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/boot.hpp"
#include "app/shell/switches.hpp"

namespace {

constexpr const char* kVariables[] = {
    "KAVRA_BG_COLOR",      "KAVRA_BG_SCRATCHES", "KAVRA_BLIT_FILTER",    "KAVRA_LIGHT",
    "KAVRA_LIGHT_AMBIENT", "KAVRA_AUTODUMP_MS",  "KAVRA_AUTO_DUMP_SECS", "PELMORA_MAP_PREVIEW_POS",
};

std::vector<std::string> pieces(std::string_view input) {
  std::vector<std::string> out;
  for (;;) {
    const std::size_t end = input.find('\0');
    out.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) return out;
    input.remove_prefix(end + 1);
  }
}

void read_every_switch() {
  using namespace kavra::app;
  if (const auto colour = bg_color_setting()) {
    for (const float c : {colour->red, colour->green, colour->blue}) {
      if (!(c >= 0.0f && c <= 1.0f)) __builtin_trap();
    }
  }
  const float scratches = bg_scratches_setting();
  if (!std::isfinite(scratches) || scratches < 0.0f) __builtin_trap();
  (void)blit_filter_setting();
  (void)light_setting();
  for (const float c : ambient_light_rgb(light_ambient_setting())) {
    if (!std::isfinite(c) || c < 0.0f) __builtin_trap();
  }
  (void)autodump_ms_setting();
  if (const auto period = auto_dump_period(); period && period->count() < 0) __builtin_trap();
  (void)map_preview_pos_setting();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> parts = pieces(std::string_view(reinterpret_cast<const char*>(data), size));
  const char* variable = kVariables[static_cast<unsigned char>(parts[0].empty() ? 0 : parts[0][0]) %
                                    (sizeof kVariables / sizeof kVariables[0])];
  if (parts.size() >= 2) {
    ::setenv(variable, parts[1].c_str(), 1);
  } else {
    ::unsetenv(variable);
  }
  read_every_switch();
  ::unsetenv(variable);

  const std::vector<std::string> args(parts.begin() + std::min<std::size_t>(parts.size(), 2), parts.end());
  const kavra::app::CommandLine line = kavra::app::scan_command_line(args);
  if (line.staged_update_folder) {
    bool after_flag = false;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) after_flag |= args[i] == "--apply-staged";
    if (!after_flag) __builtin_trap();
  }
  return 0;
}
