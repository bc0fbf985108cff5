#pragma once
// Decoder of WOFF 1.0 font files into the plain TrueType/OpenType (sfnt) file they wrap.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kavra::tools {

// Every table is inflated (zlib) or copied, then laid out behind a fresh sfnt table directory,
// four-byte aligned and in the order of the tables' offsets in the WOFF file.
std::expected<std::vector<std::uint8_t>, std::string> woff_to_sfnt(std::span<const std::uint8_t> woff);

}  // namespace kavra::tools
