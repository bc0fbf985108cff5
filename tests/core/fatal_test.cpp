/*
 * Tests how fatal() ends either a thread or the whole process, and what the installed hook gets to
 * see. Most tests swap in a recording hook, fail on a worker thread and look at the record after
 * join. The main thread case needs a death test, since there the process itself exits.
 */
#include "core/fatal.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/log.hpp"

namespace kavra::core {
namespace {

// Installs a hook for one scope and puts the previous one back. Declare it after the variables its
// hook captures by reference, so that it is destroyed before them.
struct HookGuard {
  explicit HookGuard(FatalHook hook) : previous(replace_fatal_hook(std::move(hook))) {}
  ~HookGuard() { replace_fatal_hook(std::move(previous)); }
  FatalHook previous;
};

TEST(Fatal, hook_sees_the_text_alone_and_the_place_goes_to_a_debug_line) {
  log::CaptureLog log(log::Level::Debug);
  std::string seen;
  HookGuard guard([&](const std::string& text) { seen = text; });
  std::source_location where;
  // fatal() needs a thread of its own here, because on the main thread it would end the test
  // process.
  std::thread([&] {
    where = std::source_location::current();
    fatal("failed to parse the item file\nat offset 12", where);
  }).join();
  EXPECT_EQ(seen, "failed to parse the item file\nat offset 12");
  EXPECT_TRUE(log.contains(std::string(where.file_name()) + ":" + std::to_string(where.line())));
}

TEST(Fatal, on_a_worker_thread_ends_only_that_thread_after_running_the_hook) {
  std::vector<std::string> seen;
  std::mutex mutex;
  HookGuard guard([&](const std::string& d) {
    // The hook runs on the failing thread, not on the one that installed it.
    std::lock_guard lock(mutex);
    seen.push_back(d);
  });
  std::atomic<bool> went_on{false};
  std::atomic<bool> destructor_ran{false};
  struct Flag {
    std::atomic<bool>* f;
    // Shows that the stack of the ended thread is unwound, so its locals are cleaned up.
    ~Flag() { *f = true; }
  };
  std::thread worker([&] {
    run_thread_body([&] {
      Flag flag{&destructor_ran};
      fatal("worker gave up");
      went_on = true;
    });
  });
  worker.join();
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(destructor_ran);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "worker gave up");
}

TEST(Fatal, ends_a_plain_thread_too) {
  std::string seen;
  HookGuard guard([&](const std::string& d) { seen = d; });
  std::atomic<bool> went_on{false};
  std::thread worker([&] {
    fatal("plain thread gave up");
    went_on = true;
  });
  worker.join();
  EXPECT_FALSE(went_on);
  EXPECT_EQ(seen, "plain thread gave up");
}

TEST(Fatal, an_exception_escaping_a_thread_body_becomes_a_fatal_error_of_that_thread) {
  std::string seen;
  HookGuard guard([&](const std::string& d) { seen = d; });
  // An exception leaving a std::thread function directly would call std::terminate;
  // run_thread_body turns it into a fatal error with what() after the prefix.
  std::thread worker([] { run_thread_body([] { throw std::runtime_error("bad input"); }); });
  worker.join();
  EXPECT_EQ(seen, "uncaught exception: bad input");
}

TEST(Fatal, a_thread_of_the_name_told_to_fail_fails_before_its_body_and_others_run_theirs) {
  std::vector<std::string> seen;
  std::mutex mutex;
  HookGuard guard([&](const std::string& d) {
    std::lock_guard lock(mutex);
    seen.push_back(d);
  });
  fail_threads_named("updater");
  std::atomic<int> bodies_run{0};
  const auto run_named = [&](const char* name) {
    std::thread worker([&, name] {
      // The name has to be set before run_thread_body, which compares it before running the body.
      pthread_setname_np(pthread_self(), name);
      run_thread_body([&] { ++bodies_run; });
    });
    worker.join();
  };
  run_named("updater");
  run_named("assets");
  fail_threads_named("");
  run_named("updater");
  // The two bodies are those of "assets" and the second "updater"; the first "updater" failed
  // before reaching its own.
  EXPECT_EQ(bodies_run, 2);
  EXPECT_EQ(seen, std::vector<std::string>{"the updater thread failed on request"});
}

TEST(FatalDeathTest, on_the_main_thread_ends_the_process_with_code_101) {
  // The threadsafe style runs the test binary afresh for the child, rather than going on from a
  // bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fatal("main gave up"), testing::ExitedWithCode(101), "fatal error: main gave up");
}

}  // namespace
}  // namespace kavra::core
