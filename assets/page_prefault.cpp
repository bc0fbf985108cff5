#include "assets/page_prefault.hpp"

#include <algorithm>

#include "assets/prefault.hpp"

namespace kavra::assets {

void PagePrefault::request(std::uintptr_t base, std::size_t used, std::size_t capacity) noexcept {
  const std::size_t from = std::max(done_, used);
  const std::size_t want = std::min(capacity, from + k_stretch);
  done_ = want;
  // Only whole pages of the stretch are asked for: the partly owned pages at either end are left
  // to the writes.
  if (want > from && !prefault_for_write(reinterpret_cast<void*>(base + from), want - from)) off_ = true;
}

}  // namespace kavra::assets
