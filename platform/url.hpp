#pragma once
// Opening web links in the user's browser.

#include <expected>
#include <string>
#include <string_view>

namespace kavra::platform {

// True for an address that may be handed to the browser: it starts with
// "http://" or "https://" (in any letter case), names something after the scheme
// and holds no spaces or control characters.
bool is_openable_url(std::string_view url);

// Opens the address through SDL (no shell is involved). Anything that is not an
// openable http(s) address is refused without being passed on.
std::expected<void, std::string> open_url(std::string_view url);

}  // namespace kavra::platform
