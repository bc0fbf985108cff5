#pragma once
// FIXME: stand-ins for the context menu values the UI pass hands to the frame, until the context
// menu exists: the code that builds them replaces this file, keeping the names ContextAction,
// ContextMenuEntry and ContextMenu. The frame only stores, drops and counts them.

#include <optional>
#include <string>
#include <vector>

#include "app/frame/ui_intent.hpp"

namespace kavra::app {

// What a chosen entry of a context menu does.
struct ContextAction {
  std::string what;
  friend bool operator==(const ContextAction&, const ContextAction&) = default;
};

struct ContextMenuEntry {
  std::string label;
  std::optional<ContextAction> action;
  friend bool operator==(const ContextMenuEntry&, const ContextMenuEntry&) = default;
};

// A context menu with the screen point at which it opens.
struct ContextMenu {
  std::vector<ContextMenuEntry> entries;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ContextMenu&, const ContextMenu&) = default;
};

}  // namespace kavra::app
