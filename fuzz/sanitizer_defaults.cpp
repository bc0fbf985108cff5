// The address sanitizer's settings every fuzz target starts with; ASAN_OPTIONS still overrides
// them.
//
// Returned stack frames are still caught, from a fake stack of 64 KiB per frame size (the least
// the sanitizer gives any thread) instead of 1 MiB. Every exception and longjmp makes the sanitizer
// sweep the whole fake stack on the next call, and the pack and manifest readers meet one with most
// inputs (the TOML parser's errors and the PNG decoder's are thrown or jumped): the sweep of the
// large stack took a fifth of such a target's time, and walking it round-robin missed the cache
// on every frame. A fuzz input's calls never come near 64 KiB of live frames of one size.
//
// Freed blocks wait in a quarantine of 16 MiB instead of 256 MiB. An input frees what it allocates
// within its run, and its blocks stay in quarantine far longer than the run, so a use after free is
// still caught; but a large quarantine hands every input's allocations fresh, cold pages, and the
// page faults took half of the dispatch target's time.
extern "C" const char* __asan_default_options() { return "max_uar_stack_size_log=16:quarantine_size_mb=16"; }
