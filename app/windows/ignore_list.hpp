#pragma once
// The ignore list: a side-panel window with the names whose speech and private messages the chat
// drops, each with a "Remove" button. The names live in the chat state; the body only shows them
// and reports the one to take off, which the game-view layer does right after the window.

#include <optional>
#include <span>
#include <string>

namespace kavra::app {

struct IgnoreListOutputs {
  bool closed = false;
  std::optional<std::string> remove;
};

// Title bar "Ignored Players", then the names in the order given ("No ignored players" without).
void ignore_list_window_body(float& opacity, std::span<const std::string> names, IgnoreListOutputs& out);

}  // namespace kavra::app
