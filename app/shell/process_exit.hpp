#pragma once
// Ending the process on purpose, without a crash: the event loop's exit codes and the automatic
// frame dump's "exit after the dump".

namespace kavra::app {

// Ends the process at once with `code`: the log is flushed, nothing else is saved or torn down.
[[noreturn]] void end_process_now(int code);

}  // namespace kavra::app
