#pragma once
// Fatal errors: the one way to stop on a broken invariant or a start-up failure that the
// program cannot go on from.
//
// fatal(text) logs where it was raised at debug level (target kavra_core::fatal), hands the
// text to the process-wide fatal hook and then ends the thread that raised it. On the main
// thread that ends the process with exit code 101; on any other thread only that thread ends
// (its destructors run) and the rest of the program goes on. The hook sees the text alone: it
// is what the player reads, and a source location means nothing to them.
//
// The application installs a hook that logs "crashed: " + text and shows the crash box
// (app/shell/crash). Until then the default hook writes the text to standard error.

#include <functional>
#include <source_location>
#include <string>

namespace kavra::core {

inline constexpr int k_fatal_exit_code = 101;

using FatalHook = std::function<void(const std::string& text)>;

// Installs `hook` as the process-wide fatal hook and returns the one it replaces.
// A null hook brings back the default one.
FatalHook replace_fatal_hook(FatalHook hook);

// The hook of a process that installed none: writes "fatal error: " + text to standard error, the
// text as a log record carries it (log::record_message_text).
void default_fatal_hook(const std::string& text);

[[noreturn]] void fatal(std::string text, std::source_location where = std::source_location::current());

// True on the process's first thread.
bool is_main_thread();

// Runs a thread's body so that an exception escaping it becomes a fatal error of that
// thread, and a fatal error raised inside it ends only this thread. Every thread body the
// program starts goes through here.
void run_thread_body(const std::function<void()>& body);

// For the program's test variant, which is told to fail a thread to show how the program takes a
// worker's fatal error: from now on a body that run_thread_body starts on a thread named `name` (as
// the system keeps a thread's name) raises the fatal error "the <name> thread failed on request"
// before it runs. An empty name fails no thread.
void fail_threads_named(std::string name);

}  // namespace kavra::core
