#include "app/shell/start_preparation.hpp"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>

#include "app/shell/dirs.hpp"

namespace kavra::app {

// The worker's thread while it runs at idle priority.
struct StartPreparationJob::Priority {
  std::mutex mutex;
  std::optional<pthread_t> idle_thread;
  bool wanted = false;  // the result was asked for: the worker keeps (or gets back) normal priority
};

namespace {

// Whether the calling thread, once at idle priority, may be given normal priority again.
bool calling_thread_may_leave_idle() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, 0);  // the calling thread's own on Linux
  if (errno != 0) return false;
  rlimit limit{};
  const std::optional<rlim_t> nice_limit =
      ::getrlimit(RLIMIT_NICE, &limit) == 0 ? std::optional<rlim_t>(limit.rlim_cur) : std::nullopt;
  std::optional<std::uint64_t> capabilities;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("CapEff:")) {
      try {
        capabilities = std::stoull(line.substr(7), nullptr, 16);
      } catch (const std::exception&) {
      }
      break;
    }
  }
  return may_leave_idle_priority(nice, nice_limit, capabilities);
}

void set_policy(pthread_t thread, int policy) {
  const sched_param parameters{};
  // A system that refuses leaves the thread as it was; only the timing differs.
  ::pthread_setschedparam(thread, policy, &parameters);
}

}  // namespace

bool may_leave_idle_priority(int nice, std::optional<rlim_t> nice_limit, std::optional<std::uint64_t> capabilities) {
  constexpr std::uint64_t k_cap_sys_nice = std::uint64_t{1} << 23;
  if (capabilities && (*capabilities & k_cap_sys_nice) != 0) return true;
  // The kernel allows a nice value `n` where 20 - n is within the limit.
  return nice_limit && (*nice_limit == RLIM_INFINITY || *nice_limit >= static_cast<rlim_t>(20 - nice));
}

StartPreparationJob StartPreparationJob::start(const assets::DatFile& things, AssetThread::Watch map) {
  StartPreparationJob job;
  job.priority_ = std::make_shared<Priority>();
  job.result_ = std::async(std::launch::async, [&things, map = std::move(map), priority = job.priority_] {
    {
      std::lock_guard lock(priority->mutex);
      if (!priority->wanted && calling_thread_may_leave_idle()) {
        set_policy(::pthread_self(), SCHED_IDLE);
        priority->idle_thread = ::pthread_self();
      }
    }
    std::optional<StartPreparation> prepared;
    if (const LoadedAssets* loaded = map.wait()) {
      prepared = prepare_start(loaded->map.tiles, things, load_start_augment(data_dir() / "items" / "items.kvx"));
    }
    std::lock_guard lock(priority->mutex);
    priority->idle_thread.reset();
    return prepared;
  });
  return job;
}

std::optional<StartPreparation> StartPreparationJob::take() {
  {
    std::lock_guard lock(priority_->mutex);
    priority_->wanted = true;
    if (priority_->idle_thread) set_policy(*priority_->idle_thread, SCHED_OTHER);
  }
  return result_.get();
}

}  // namespace kavra::app
