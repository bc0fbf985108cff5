#pragma once
// The start preparation (app_start.hpp) made on a worker while the main thread builds the sprite
// atlas: it waits for the asset thread's map, then loads the item augment and works out the start
// view and the start floor's minimap squares, so that none of it waits for the atlas.
//
// The worker runs at idle priority: where the atlas, its page workers and the map keep every core
// busy it yields to them instead of slowing them down, and it runs on any core they leave idle.
// Taking the result lifts it back to normal priority, so that a busy system never leaves the main
// thread waiting on an idle-priority thread; where the system would refuse that (an unprivileged
// user with the usual nice limit), the worker keeps normal priority throughout.

#include <sys/resource.h>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "app/shell/app_start.hpp"
#include "app/shell/workers.hpp"

namespace kavra::app {

// Whether a thread of nice value `nice` that went to idle priority may go back to normal priority:
// with CAP_SYS_NICE among the effective `capabilities` (a bit mask, none when unknown), or a nice
// limit (RLIMIT_NICE, none when unknown) that allows its nice value.
bool may_leave_idle_priority(int nice, std::optional<rlim_t> nice_limit, std::optional<std::uint64_t> capabilities);

class StartPreparationJob {
 public:
  // No job: valid() is false.
  StartPreparationJob() = default;

  // Starts the worker. `things` stays in place until the result is taken, and the asset thread
  // is joined only after that.
  static StartPreparationJob start(const assets::DatFile& things, AssetThread::Watch map);

  bool valid() const { return result_.valid(); }
  // Waits for the worker at normal priority; none when the asset thread failed. Once only.
  std::optional<StartPreparation> take();

 private:
  struct Priority;
  std::shared_ptr<Priority> priority_;
  std::future<std::optional<StartPreparation>> result_;
};

}  // namespace kavra::app
