// Feeds hostile text to every reader of the client's settings files. The first byte picks the reader
// ("0" client.cfg, "1" window.cfg, "2" preferences.cfg, "3" key bindings, "4" presets, "5" a window
// layout, "6" hotkeys, "7" VIP icons, "8" markers, and on around); the rest is the file's text. Where the client
// rewrites a file from what it read, the rewrite must read back as the same settings.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/markers_file.hpp"
#include "app/shell/character_files.hpp"
#include "app/shell/config.hpp"
#include "app/shell/preferences.hpp"
#include "app/shell/window_restore.hpp"
#include "app/shell/window_state.hpp"
#include "core/settings_file.hpp"
#include "fuzz/session_fuzz_support.hpp"
#include "ui/keybindings.hpp"
#include "ui/layouts_menu.hpp"
#include "ui/window_layout.hpp"

using namespace kavra;

namespace {

// Settings files are short; longer inputs only slow the search down.
constexpr std::size_t kMaxSettingsInput = 1024;

enum class Reader : std::uint8_t {
  ClientCfg,
  WindowCfg,
  Preferences,
  KeyBindings,
  Presets,
  WindowLayout,
  Hotkeys,
  VipIcons,
  Markers,
  Count,
};

void read_window_cfg(std::string_view text, core::UnusedLines& unused) {
  const app::WindowState state = app::parse_window_state(text, &unused);
  if (app::parse_window_state(app::rewrite_window_state(text, state)) != state) std::abort();
  const std::vector<app::MonitorRect> monitors = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
  const app::WindowAttributes attributes = app::apply_window_state({}, state, monitors);
  if (attributes.inner_size.width > app::k_max_window_side || attributes.inner_size.height > app::k_max_window_side) {
    std::abort();
  }
}

void read_preferences(std::string_view text, core::UnusedLines& unused) {
  const auto language = app::parse_preferences_language(text, &unused);
  const auto chosen = language.value_or(ui::ReleaseNotesLanguage::English);
  if (app::parse_preferences_language(app::rewrite_preferences(text, chosen)) != chosen) std::abort();
}

void read_key_bindings(std::string_view text, core::UnusedLines& unused) {
  const ui::KeyBindings bindings = ui::parse_key_bindings(text, &unused);
  if (ui::parse_key_bindings(ui::serialize_key_bindings(bindings)) != bindings) std::abort();
}

void read_markers(std::string_view text, core::UnusedLines& unused) {
  for (const app::MinimapMarker& marker : app::parse_markers(text, &unused)) {
    if (marker.icon > 9) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::discard_logs();
  if (size == 0) return 0;
  const auto reader =
      static_cast<Reader>(static_cast<std::uint8_t>(data[0] - '0') % static_cast<std::uint8_t>(Reader::Count));
  const std::string_view text(reinterpret_cast<const char*>(data + 1), std::min(size, kMaxSettingsInput) - 1);
  core::UnusedLines unused;
  switch (reader) {
    case Reader::ClientCfg:
      (void)app::parse_client_cfg(text, &unused);
      break;
    case Reader::WindowCfg:
      read_window_cfg(text, unused);
      break;
    case Reader::Preferences:
      read_preferences(text, unused);
      break;
    case Reader::KeyBindings:
      read_key_bindings(text, unused);
      break;
    case Reader::Presets:
      (void)ui::parse_layout_presets(text, &unused);
      break;
    case Reader::WindowLayout:
      (void)ui::parse_window_layout(text, &unused);
      break;
    case Reader::Hotkeys:
      (void)app::parse_hotkeys(text, &unused);
      break;
    case Reader::VipIcons:
      (void)app::parse_vip_icons(text, &unused);
      break;
    case Reader::Markers:
      read_markers(text, unused);
      break;
    case Reader::Count:
      break;
  }
  if (!unused.empty()) (void)core::unused_lines_text("fuzz.cfg", unused);
  return 0;
}
