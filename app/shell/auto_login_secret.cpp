/*
 * Keeps the password in one mutex-guarded slot for the whole process. Seizing, taking and
 * discarding each lock it and first move in whatever the environment holds, so a variable set
 * again replaces the older value.
 */
#include "app/shell/auto_login_secret.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/text.hpp"

namespace kavra::app {

namespace {

struct SeizedPassword {
  std::mutex mutex;
  std::optional<platform::SecretText> value;
};

// Allocated once and never destroyed, so the slot stays usable while other static objects are
// being torn down.
SeizedPassword& seized() {
  static SeizedPassword* slot = new SeizedPassword;
  return *slot;
}

// Moves the variable's value into `slot` (replacing and wiping what was there) and wipes the
// environment's copy. The caller holds the lock.
void seize_locked(std::optional<platform::SecretText>& slot) {
  if (char* value = std::getenv(k_auto_login_password_var)) {
    slot.emplace(value);
    explicit_bzero(value, std::strlen(value));
  }
  ::unsetenv(k_auto_login_password_var);
}

}  // namespace

void seize_auto_login_password() {
  SeizedPassword& slot = seized();
  std::lock_guard lock(slot.mutex);
  seize_locked(slot.value);
}

std::optional<platform::SecretText> take_auto_login_password() {
  SeizedPassword& slot = seized();
  std::lock_guard lock(slot.mutex);
  seize_locked(slot.value);
  std::optional<platform::SecretText> taken = std::move(slot.value);
  // A moved-from optional stays engaged; without the reset a later call would return a hollow
  // value.
  slot.value.reset();
  if (taken && !core::is_valid_utf8(taken->view())) return std::nullopt;
  return taken;
}

void discard_auto_login_password() {
  SeizedPassword& slot = seized();
  std::lock_guard lock(slot.mutex);
  seize_locked(slot.value);
  slot.value.reset();
}

}  // namespace kavra::app
