#include "assets/asset_file.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace kavra::assets {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

std::unexpected<AssetError> io_error(const std::filesystem::path& path, int error) {
  return std::unexpected<AssetError>(AssetError::Io{path.string(), std::error_code(error, std::generic_category())});
}

}  // namespace

AssetResult<std::vector<std::uint8_t>> read_asset_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return io_error(path, EISDIR);
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return io_error(path, errno != 0 ? errno : EIO);

  std::vector<std::uint8_t> bytes;
  // The size is only a hint: the file may change while it is read.
  if (const auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) {
      if (std::ferror(file.get())) return io_error(path, errno != 0 ? errno : EIO);
      break;
    }
  }
  return bytes;
}

}  // namespace kavra::assets
