#pragma once
// Fatal errors: the one way to stop on a broken invariant or a start-up failure that the
// program cannot go on from.
//
// fatal(text) builds a description (where it was raised, then the text on the next line),
// hands it to the process-wide fatal hook and then ends the thread that raised it. On the
// main thread that ends the process with exit code 101; on any other thread only that
// thread ends (its destructors run) and the rest of the program goes on.
//
// The application installs a hook that logs "crashed: " + description and shows the crash
// box (app/crash). Until then the default hook writes the description to standard error.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace kavra::core {

inline constexpr int k_fatal_exit_code = 101;

using FatalHook = std::function<void(const std::string& description)>;

// Installs `hook` as the process-wide fatal hook and returns the one it replaces.
// A null hook brings back the default one.
FatalHook replace_fatal_hook(FatalHook hook);

// The hook of a process that installed none: writes the description to standard error.
void default_fatal_hook(const std::string& description);

// "<file>:<line>:<column>:\n<text>"
std::string fatal_description(std::string_view text, const std::source_location& where);

[[noreturn]] void fatal(std::string text,
                        std::source_location where = std::source_location::current());

// True on the process's first thread.
bool is_main_thread();

// Runs a thread's body so that an exception escaping it becomes a fatal error of that
// thread, and a fatal error raised inside it ends only this thread. Every thread body the
// program starts goes through here.
void run_thread_body(const std::function<void()>& body);

}  // namespace kavra::core
