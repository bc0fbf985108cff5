#pragma once
// The frame's copy of the updater's status, taken once a frame before the UI pass.

#include <optional>

#include "app/screens/screen.hpp"
#include "update/prompt.hpp"

namespace kavra::app {

// What the update window shows in this frame: only on the login screen and while an updater
// runs; none otherwise, and none when the status cannot be read.
std::optional<update::UpdatePrompt> update_status_copy(const Screen& screen, const update::UpdaterHandle* handle);

}  // namespace kavra::app
