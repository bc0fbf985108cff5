#include "app/shell/process_exit.hpp"

#include <cstdio>
#include <cstdlib>

#include "core/log.hpp"

namespace kavra::app {

void end_process_now(int code) {
  log::flush();
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still run: leave without running static destructors under them.
  std::_Exit(code);
}

}  // namespace kavra::app
