#pragma once
// Reading a data file whole into memory, with failures as the Io variant of AssetError.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "assets/asset_error.hpp"

namespace kavra::assets {

// The file's bytes, or Io { path, the system's error }.
AssetResult<std::vector<std::uint8_t>> read_asset_file(const std::filesystem::path& path);

}  // namespace kavra::assets
