#pragma once
// What the game-view layer does with the answers of the windows that other parts of the client
// draw: the update window and the cyclopedia (the text and hint windows carry out their own).
// Each answer is handled right after its window, in the order the window gave them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/frame/frame_helpers.hpp"
#include "core/types.hpp"
#include "net/client.hpp"
#include "update/prompt.hpp"
#include "update/updater.hpp"

namespace kavra::app::windows {

// The updater's operations the update window's answers start.
class UpdateOperations {
 public:
  virtual ~UpdateOperations() = default;
  virtual void retry_check() = 0;
  virtual void start_download() = 0;
  virtual void decline() = 0;
  // Ends the process at once with exit code 0, without the orderly shutdown: nothing is saved.
  virtual void exit_now() = 0;
};

// The operations on the process's updater handle; without one they start nothing, but "Exit" still
// ends the process.
class HandleUpdater : public UpdateOperations {
 public:
  explicit HandleUpdater(const update::UpdaterHandle* handle) : handle_(handle) {}
  void retry_check() override;
  void start_download() override;
  void decline() override;
  void exit_now() override;

 private:
  const update::UpdaterHandle* handle_;
};

// 1 retries the check, 2 starts the download, 3 declines ("Cancel"), 4 ("Exit") ends the process
// at once.
void answer_update(UpdateOperations& updater, update::UpdateAction answer);

}  // namespace kavra::app::windows
