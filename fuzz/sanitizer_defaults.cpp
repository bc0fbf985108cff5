// The address sanitizer's settings every fuzz target starts with; ASAN_OPTIONS still overrides
// them.
//
// Returned stack frames are still caught, from a fake stack of 64 KiB per frame size (the least
// the sanitizer gives any thread) instead of 1 MiB. Every exception and longjmp makes the sanitizer
// sweep the whole fake stack on the next call, and the pack and manifest readers meet one with most
// inputs (the TOML parser's errors and the PNG decoder's are thrown or jumped): the sweep of the
// large stack took a fifth of such a target's time, and walking it round-robin missed the cache
// on every frame. A fuzz input's calls never come near 64 KiB of live frames of one size.
extern "C" const char* __asan_default_options() { return "max_uar_stack_size_log=16"; }
