#pragma once
// Random bytes from the system's cryptographic source.

#include <cstdint>
#include <span>

namespace kavra::platform {

// Fills the buffer from getrandom(); false when the system source failed.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out);

}  // namespace kavra::platform
