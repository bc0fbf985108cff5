#pragma once
// What the update window shows, copied from the status once a frame, and the window's answers
// (the game-view layer carries them out on the handle).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "update/updater.hpp"

namespace kavra::update {

namespace prompt {
struct Checking {};
struct Available {
  std::string version;
};
struct Needed {
  std::string version;
};
struct Downloading {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  std::string version;
};
struct Installing {
  std::string version;
};
struct Failed {
  std::string version;
  std::string message;
};
}  // namespace prompt

using UpdatePrompt = std::variant<prompt::Checking, prompt::Available, prompt::Needed, prompt::Downloading,
                                  prompt::Installing, prompt::Failed>;

// None for UpToDate and for a broken status. Only the shown fields are copied, under the lock.
std::optional<UpdatePrompt> update_prompt(const UpdaterHandle& handle);

// The window's answer for one frame.
enum class UpdateAction : std::uint8_t { None = 0, TryAgain = 1, Download = 2, Decline = 3, Quit = 4 };

// The progress bar: done / total, at most 1, and 0 when total is 0.
float download_fraction(std::uint64_t done, std::uint64_t total);
// "0.0 of 12.3 MB", or "0.0 MB" when total is 0 (units of 1,048,576 bytes).
std::string download_amount_text(std::uint64_t done, std::uint64_t total);

}  // namespace kavra::update
