#pragma once

namespace kavra::core {

// The client's own version; the updater and the release notes compare against it.
inline constexpr const char* k_version = KAVRA_VERSION;

}  // namespace kavra::core
