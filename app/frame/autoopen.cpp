/*
 * Turns the keywords of one environment variable into window state and, for the forge, a request
 * to the server. The hints go straight into their panel, while the forge step only prepares its
 * preview and reports whether to ask; the last function sends that request if there is a
 * connection.
 */
#include "app/frame/autoopen.hpp"

#include <optional>
#include <string>

#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"

namespace kavra::app {

namespace {

bool has_word(std::string_view words, std::string_view word) { return words.find(word) != std::string_view::npos; }

}  // namespace

void autoopen_on_entered_world(std::string_view words, HintsPanel& hints) {
  if (!has_word(words, "hint")) return;
  core::upsert_hint(hints.hints, k_demo_hint_welcome, "Welcome to Pelmora",
                    "This is a test hint. Hints appear here when the server has something to tell you; press OK once "
                    "you have read one.");
  core::upsert_hint(hints.hints, k_demo_hint_looking, "Looking at things",
                    "Right-click a creature or an item to look at it.");
  // "hintwindow" also holds "hint", so it passes the test above by itself and stores both hints
  // too.
  hints.window_open = has_word(words, "hintwindow");
}

bool autoopen_forge(std::string_view words, std::optional<ForgeState>& forge) {
  // If both words are given, "forgeok" wins and the preview shows a success.
  const bool ok = has_word(words, "forgeok");
  if (ok || has_word(words, "forgefail")) {
    if (!forge) forge = new_forge_state();
    set_forge_preview(*forge, k_demo_forge_item, ok, k_demo_forge_tier, std::string(k_demo_forge_name),
                      std::string(k_demo_forge_bonus));
  }
  return has_word(words, "forge");
}

void apply_autoopen_on_entered_world(App& app) {
  const std::optional<std::string> words = env_text("PELMORA_AUTOOPEN");
  if (!words) return;
  autoopen_on_entered_world(*words, app.extra_windows.hints);
  // Action 0 with no items asks the server for the forge.
  if (autoopen_forge(*words, app.interaction.forge) && app.net) app.net->forge_request(0, 0, {}, 0, 0);
}

}  // namespace kavra::app
