// Feeds hostile pack folders to the pack reader: the input, split at its first NUL byte, is the
// manifest (items.toml) and one sheet (a.png) of a pack folder; the reader takes it from there as it
// would at start-up, checks every definition and cuts the sheets.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "assets/custom_pack.hpp"

using namespace kavra;

namespace {

// Plain writes: the reader under test only reads, and a flush to disk per input would dominate the run.
bool put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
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
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
  const std::size_t split = input.find('\0');
  const std::string_view manifest = input.substr(0, split);
  const std::string_view sheet = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  const std::filesystem::path& dir = pack_dir();
  if (!put(dir / "items.toml", manifest) || !put(dir / "a.png", sheet)) return 0;
  auto pack = assets::load_custom_pack(dir);
  if (pack && *pack) {
    for (const auto& batch : (*pack)->sprite_batches) (void)batch.size();
  }
  return 0;
}
