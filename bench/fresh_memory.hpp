#pragma once
// use_fresh_memory makes every large allocation of the process a new mapping and hands freed memory
// back to the system, so that a reader timed in a loop pays for the first touches of its buffers and outputs
// on every pass, as a freshly started client does, instead of reusing pages a previous pass
// already faulted in.

#include <malloc.h>

namespace kavra::bench {

inline void use_fresh_memory() {
  mallopt(M_MMAP_MAX, 65536);
  mallopt(M_MMAP_THRESHOLD, 64 << 10);
  mallopt(M_TRIM_THRESHOLD, 128 << 10);
  mallopt(M_TOP_PAD, 0);
}

// The opposite: every allocation comes from the heap, which keeps what it has, so that a buffer
// or an output of a later pass lands on pages an earlier pass already faulted in.
inline void use_warm_memory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 0);
}

}  // namespace kavra::bench
