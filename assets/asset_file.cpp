/*
 * Reads data files in two ways: read_asset_file collects a whole file through stdio, and
 * OpenAssetFile keeps a descriptor for positioned reads. Both turn down a folder before opening,
 * and both report failures through io_error, which pairs the path with an errno value.
 */
#include "assets/asset_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace kavra::assets {
namespace {

// Lets unique_ptr close the stream on every return path; it skips the call when fopen gave null.
struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

std::unexpected<AssetError> io_error(const std::string& path, int error) {
  return std::unexpected<AssetError>(AssetError::Io{path, std::error_code(error, std::generic_category())});
}

std::unexpected<AssetError> io_error(const std::filesystem::path& path, int error) {
  return io_error(path.string(), error);
}

}  // namespace

AssetResult<std::vector<std::uint8_t>> read_asset_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Opening a folder for reading can succeed on POSIX systems and fail only at the first read. A
  // missing path gives false here, so the open below reports the real cause.
  if (std::filesystem::is_directory(path, ec)) return io_error(path, EISDIR);
  // Cleared so that a stale value is not reported; if the call fails without setting errno, EIO
  // stands in, because code 0 would mean success.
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
    // A short count means end of file or an error, and ferror tells which. A 70000-byte file gives
    // 65536 and then 4464 bytes; one of exactly 65536 needs a second read that returns 0.
    if (got < sizeof chunk) {
      if (std::ferror(file.get())) return io_error(path, errno != 0 ? errno : EIO);
      break;
    }
  }
  return bytes;
}

AssetResult<std::shared_ptr<const OpenAssetFile>> OpenAssetFile::open(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return io_error(path, EISDIR);
  errno = 0;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return io_error(path, errno != 0 ? errno : EIO);
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    // Saved before close, which may overwrite errno.
    const int error = errno != 0 ? errno : EIO;
    ::close(descriptor);
    return io_error(path, error);
  }
  // The constructor is private, so make_shared cannot call it. A negative size is raised to 0
  // first, as the cast would wrap it to a huge value.
  return std::shared_ptr<const OpenAssetFile>(
      new OpenAssetFile(descriptor, path.string(), static_cast<std::size_t>(std::max<off_t>(status.st_size, 0))));
}

OpenAssetFile::~OpenAssetFile() { ::close(descriptor_); }

AssetResult<std::size_t> OpenAssetFile::read_at(std::size_t offset, std::span<std::uint8_t> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    // pread may return less than asked, so the loop goes on from done. Asking for 100 bytes at
    // offset 50 of a 120-byte file gives 70, then 0, and the result is 70.
    const ::ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      // A signal interrupted the call before any data arrived; done is unchanged, so the same
      // range is tried again.
      if (errno == EINTR) continue;
      return io_error(path_, errno);
    }
    if (got == 0) break;  // the file ends here now
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace kavra::assets
