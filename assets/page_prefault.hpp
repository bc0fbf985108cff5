#pragma once
// Faults in the pages a growing output is about to fill, a stretch at a time. A reader that fills
// tens of megabytes of new memory otherwise takes one page fault per page as it writes, and on
// virtual machines a fault can cost as much as reading the page from the file; one request for
// the next stretch is about half as dear per page. Only memory the output already owns (its
// reserved capacity) is touched, and the pages are the fresh zeroed pages the writes would have
// faulted in anyway.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavra::assets {

class PagePrefault {
 public:
  // How far ahead of the write position pages are asked for.
  static constexpr std::size_t k_stretch = std::size_t{1} << 20;

  // Call as `out` grows (cheap when nothing is due); `out` must not move between calls.
  template <class T>
  void ahead_of(const std::vector<T>& out) noexcept {
    const std::size_t used = out.size() * sizeof(T);
    if (used + k_stretch / 2 <= done_ || off_) [[likely]]
      return;
    request(reinterpret_cast<std::uintptr_t>(out.data()), used, out.capacity() * sizeof(T));
  }

 private:
  void request(std::uintptr_t base, std::size_t used, std::size_t capacity) noexcept;

  std::size_t done_ = 0;  // bytes from the start known to be faulted in
  bool off_ = false;      // the system does not take such requests
};

}  // namespace kavra::assets
