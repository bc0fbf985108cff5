#pragma once
// Fresh memory is backed page by page as it is first written, and each of those faults is costly
// (far more so under some hypervisors than the write itself). A reader that is about to fill a
// large output asks for its pages in one go instead.

#include <cstddef>

namespace kavra::assets {

// Backs the whole pages inside [data, data + bytes) for writing, as a write to each would, in one
// request. Contents are unchanged. Spans of a few pages are left to the writes. False when the
// system has no such request or refuses it (the writes then fault the pages in as usual).
bool prefault_for_write(void* data, std::size_t bytes) noexcept;

}  // namespace kavra::assets
