/*
 * Asks Linux to back the whole pages inside a span for writing with one madvise call, and returns
 * false where that request does not exist.
 */
#include "assets/prefault.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kavra::assets {

bool prefault_for_write([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Rounds inwards: with 4096-byte pages, 20000 bytes at 5000 give 8192 to 24576, four pages, just
  // enough for the call.
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = (begin + bytes) / page * page;
  // Smaller spans are not worth the call.
  if (last <= first || last - first < 4 * page) return true;
  return ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

}  // namespace kavra::assets
