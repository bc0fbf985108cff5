#pragma once
// PELMORA_AUTOLOGIN_PASSWORD, taken out of the environment before the program does anything else.
//
// unsetenv alone only drops the pointer: the bytes stay in the process's environment block, which
// other processes of the user can read (/proc/<pid>/environ) for as long as the client runs. So the
// value is copied, overwritten in place, and only then removed.

#include <optional>

#include "platform/secret_text.hpp"

namespace kavra::app {

inline constexpr const char* k_auto_login_password_var = "PELMORA_AUTOLOGIN_PASSWORD";

// Copies the variable's value (when set) into the process's one slot, wipes it in the environment
// with explicit_bzero and removes the variable. First thing in main; harmless to call again.
void seize_auto_login_password();

// The seized password, once: later calls give none. Seizes first when main has not, so that callers
// that run without main (tests) see the same rules. None as well when the value is not UTF-8 text.
std::optional<platform::SecretText> take_auto_login_password();

// Wipes and forgets a seized password that will not be used, and wipes the variable if it is back.
void discard_auto_login_password();

}  // namespace kavra::app
