#pragma once
// Bytes the allocator has handed out and not had back: the sanitizers' allocator's count in the
// sanitizer build, glibc's otherwise. For tests that show that a step takes little memory.

#include <malloc.h>

#include <cstddef>

// Defined by the sanitizers' run time when the program is linked with it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace kavra::test {

inline std::size_t heap_bytes_in_use() {
  if (&__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace kavra::test
