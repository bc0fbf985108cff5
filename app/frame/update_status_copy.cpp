/*
 * Asks the updater for its prompt only when a handle exists and the screen holds the login form.
 */
#include "app/frame/update_status_copy.hpp"

namespace kavra::app {

std::optional<update::UpdatePrompt> update_status_copy(const Screen& screen, const update::UpdaterHandle* handle) {
  if (handle == nullptr || !std::holds_alternative<LoginForm>(screen)) return std::nullopt;
  return update::update_prompt(*handle);
}

}  // namespace kavra::app
