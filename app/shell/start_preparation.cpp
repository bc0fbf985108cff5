#include "app/shell/start_preparation.hpp"

#include <pthread.h>
#include <sched.h>

#include <mutex>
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

void set_policy(pthread_t thread, int policy) {
  const sched_param parameters{};
  // A system that refuses leaves the thread as it was; only the timing differs.
  ::pthread_setschedparam(thread, policy, &parameters);
}

}  // namespace

StartPreparationJob StartPreparationJob::start(const assets::DatFile& things, AssetThread::Watch map) {
  StartPreparationJob job;
  job.priority_ = std::make_shared<Priority>();
  job.result_ = std::async(std::launch::async, [&things, map = std::move(map), priority = job.priority_] {
    {
      std::lock_guard lock(priority->mutex);
      if (!priority->wanted) {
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
