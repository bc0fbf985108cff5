#pragma once
// Addresses of the update service: references relative to the manifest, and texts that
// must never show a user name or password written into an address.

#include <expected>
#include <string>
#include <string_view>

namespace kavra::update {

// Resolves `reference` against `base` as an RFC 3986 relative reference
// ("https://h/dir/manifest.txt" + "x.gz" -> "https://h/dir/x.gz").
std::expected<std::string, std::string> resolve_address(std::string_view base, std::string_view reference);

// The address without its user information ("https://u:p@h/x" -> "https://h/x").
std::string address_for_display(std::string_view address);

// `text` with every "user:password@" of the address removed.
std::string without_userinfo(std::string text, std::string_view address);

}  // namespace kavra::update
