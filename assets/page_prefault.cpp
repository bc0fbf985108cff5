#include "assets/page_prefault.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace kavra::assets {

void PagePrefault::request(std::uintptr_t base, std::size_t used, std::size_t capacity) noexcept {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t want = std::min(capacity, std::max(done_, used) + k_stretch);
  // Whole pages inside [base + done, base + want): the partly owned pages at either end are left to
  // the writes.
  const std::uintptr_t from = (base + std::max(done_, used) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (base + want) & ~(page - 1);
  done_ = want;
  if (to <= from) return;
#ifdef MADV_POPULATE_WRITE
  if (::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) != 0) off_ = true;
#else
  off_ = true;
#endif
}

}  // namespace kavra::assets
