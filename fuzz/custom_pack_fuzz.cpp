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

// One file of the pack folder, kept open for the whole run: an input's bytes are written over it
// in place and the file cut to their length, without a flush to disk (the reader under test only
// reads). A file whose bytes are those of the previous input is left as it is: successive inputs
// often differ in one part only.
class PackFile {
 public:
  explicit PackFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) length_ = 0;
  }
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;
  ~PackFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  bool put(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (length_ && bytes == held_) return true;
    const std::optional<std::size_t> before = length_;
    length_.reset();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    // A file the bytes reach to its end or beyond needs no cut.
    if (!(before && *before <= bytes.size()) && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) != 0) return false;
    held_.assign(bytes);
    length_ = bytes.size();
    return true;
  }

 private:
  int fd_;
  // The file's length and bytes when known: none after a failed write.
  std::optional<std::size_t> length_;
  std::string held_;
};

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
  static PackFile manifest_file(dir / "items.toml");
  static PackFile sheet_file(dir / "a.png");
  if (!manifest_file.put(manifest) || !sheet_file.put(sheet)) return 0;
  auto pack = assets::load_custom_pack(dir);
  if (pack && *pack) {
    for (const auto& batch : (*pack)->sprite_batches) (void)batch.size();
  }
  return 0;
}
