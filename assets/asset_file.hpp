#pragma once
// Reading a data file, whole into memory or piece by piece from a descriptor kept open, with
// failures as the Io variant of AssetError.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "assets/asset_error.hpp"

namespace kavra::assets {

// The file's bytes, or Io { path, the system's error }.
AssetResult<std::vector<std::uint8_t>> read_asset_file(const std::filesystem::path& path);

// A data file held open for reads at any offset. Reads keep no position, so any number of
// threads may read at once; the descriptor is closed with the object.
class OpenAssetFile {
 public:
  // Fails like read_asset_file when the file cannot be opened (a folder is Io with EISDIR).
  static AssetResult<std::shared_ptr<const OpenAssetFile>> open(const std::filesystem::path& path);
  ~OpenAssetFile();
  OpenAssetFile(const OpenAssetFile&) = delete;
  OpenAssetFile& operator=(const OpenAssetFile&) = delete;

  const std::string& path() const noexcept { return path_; }
  // The length when the file was opened; the file may have changed since.
  std::size_t size() const noexcept { return size_; }

  // Reads into `out` from `offset`: all of it, or fewer bytes where the file now ends. A failed
  // read is Io { path, the system's error }.
  AssetResult<std::size_t> read_at(std::size_t offset, std::span<std::uint8_t> out) const;

 private:
  OpenAssetFile(int descriptor, std::string path, std::size_t size)
      : descriptor_(descriptor), path_(std::move(path)), size_(size) {}

  int descriptor_;
  std::string path_;
  std::size_t size_;
};

}  // namespace kavra::assets
