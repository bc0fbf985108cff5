#include "core/fatal.hpp"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "core/log.hpp"
#include "core/log_text.hpp"

namespace kavra::core {

namespace {

struct HookSlot {
  std::mutex mutex;
  std::shared_ptr<const FatalHook> hook;
};

HookSlot& hook_slot() {
  // Never destroyed: a worker may raise a fatal error while the process exits.
  static HookSlot* slot = new HookSlot;
  return *slot;
}

// The name of the threads that fail on request; none in the shipped program. Never freed: a thread
// may start while the process exits.
std::atomic<const std::string*> g_failing_thread{nullptr};

// Depth of fatal errors on this thread; a fatal error raised by the hook itself skips the hook.
thread_local int t_fatal_depth = 0;

[[noreturn]] void end_this_thread() {
  log::flush();
  if (is_main_thread()) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Other threads may still run: leave without running static destructors under them.
    std::_Exit(k_fatal_exit_code);
  }
  // Unwinds this thread's stack (destructors run) and ends it.
  pthread_exit(nullptr);
}

}  // namespace

FatalHook replace_fatal_hook(FatalHook hook) {
  auto next = hook ? std::make_shared<const FatalHook>(std::move(hook)) : nullptr;
  HookSlot& slot = hook_slot();
  std::lock_guard lock(slot.mutex);
  std::shared_ptr<const FatalHook> previous = std::exchange(slot.hook, std::move(next));
  if (!previous) return FatalHook(&default_fatal_hook);
  return *previous;
}

void default_fatal_hook(const std::string& text) {
  // The text may quote names from outside (a pack's file names): a terminal must not act on their
  // control characters, nor a carriage return or line feed let them pass for a record of the log.
  std::string line = fmt::format("fatal error: {}\n", log::record_message_text(text));
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void fatal(std::string text, std::source_location where) {
  log::debug("kavra_core::fatal", "fatal error raised at {}:{}:{}", where.file_name(), where.line(), where.column());
  if (++t_fatal_depth == 1) {
    std::shared_ptr<const FatalHook> hook;
    {
      HookSlot& slot = hook_slot();
      std::lock_guard lock(slot.mutex);
      hook = slot.hook;
    }
    if (hook) {
      (*hook)(text);
    } else {
      default_fatal_hook(text);
    }
  } else {
    default_fatal_hook(text);
  }
  end_this_thread();
}

bool is_main_thread() { return gettid() == getpid(); }

void run_thread_body(const std::function<void()>& body) {
  try {
    if (const std::string* failing = g_failing_thread.load(std::memory_order_acquire)) {
      char name[16] = {};
      if (pthread_getname_np(pthread_self(), name, sizeof name) == 0 && *failing == name) {
        fatal(fmt::format("the {} thread failed on request", *failing));
      }
    }
    body();
  } catch (const std::exception& e) {
    fatal(fmt::format("uncaught exception: {}", e.what()));
  } catch (...) {
    // A thread being ended (a fatal error) unwinds with an object that is no C++ exception, of which
    // the runtime gives no pointer; it must go on to the end of the stack.
    if (!std::current_exception()) throw;
    fatal("uncaught exception of unknown type");
  }
}

void fail_threads_named(std::string name) {
  g_failing_thread.store(name.empty() ? nullptr : new std::string(std::move(name)), std::memory_order_release);
}

}  // namespace kavra::core
