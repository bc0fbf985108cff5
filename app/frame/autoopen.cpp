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
  hints.window_open = has_word(words, "hintwindow");
}

void apply_autoopen_on_entered_world(App& app) {
  if (const std::optional<std::string> words = env_text("PELMORA_AUTOOPEN")) {
    autoopen_on_entered_world(*words, app.extra_windows.hints);
  }
}

}  // namespace kavra::app
