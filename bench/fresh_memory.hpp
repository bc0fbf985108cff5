#pragma once
// Makes every large allocation of the process a new mapping and hands freed memory back to the
// system, so that a reader timed in a loop pays for the first touches of its buffers and outputs
// on every pass, as a freshly started client does, instead of reusing pages a previous pass
// already faulted in.

#include <malloc.h>

namespace kavra::bench {

inline void use_fresh_memory() {
  mallopt(M_MMAP_THRESHOLD, 64 << 10);
  mallopt(M_TRIM_THRESHOLD, 128 << 10);
  mallopt(M_TOP_PAD, 0);
}

}  // namespace kavra::bench
