// Feeds hostile pack folders to the pack reader: the input, split at its first NUL byte, is the
// manifest (items.toml) and one sheet (a.png) of a pack folder; the reader takes it from there as it
// would at start-up, checks every definition and cuts the sheets.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "assets/custom_pack.hpp"

using namespace kavra;

namespace {

// Plain writes: the reader under test only reads, and a flush to disk per input would dominate the
// run. A file whose bytes are those of the previous input is left as it is: successive inputs often
// differ in one part only.
bool put(const std::filesystem::path& path, std::string_view bytes, std::optional<std::string>& written) {
  if (written && *written == bytes) return true;
  written.reset();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool complete = ::close(fd) == 0 && done == bytes.size();
  if (complete) written.emplace(bytes);
  return complete;
}

constexpr std::size_t kMaxInput = 8192;

const std::filesystem::path& pack_dir() {
  static const std::filesystem::path dir = [] {
    // A memory-backed folder when there is one: the run is mostly file writes and reads.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path made = base / ("kavra-pack-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  // A run that ends normally takes its folder with it; one that crashed leaves it for a look.
  static const bool removed_at_exit = std::atexit([] {
                                        std::error_code ignored;
                                        std::filesystem::remove_all(dir, ignored);
                                      }) == 0;
  (void)removed_at_exit;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
  const std::size_t split = input.find('\0');
  const std::string_view manifest = input.substr(0, split);
  const std::string_view sheet = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  const std::filesystem::path& dir = pack_dir();
  // What each file holds now; none before the first write and after a failed one.
  static std::optional<std::string> manifest_written;
  static std::optional<std::string> sheet_written;
  static const std::filesystem::path manifest_path = dir / "items.toml";
  static const std::filesystem::path sheet_path = dir / "a.png";
  if (!put(manifest_path, manifest, manifest_written) || !put(sheet_path, sheet, sheet_written)) return 0;
  auto pack = assets::load_custom_pack(dir);
  if (pack && *pack) {
    for (const auto& batch : (*pack)->sprite_batches) (void)batch.size();
  }
  return 0;
}
