// The patch update's inflate: any bytes as a downloaded gzip file. It fails or stops with its
// output bounded by the limit (and one transfer buffer), whatever the file claims.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "update/http_agent.hpp"
#include "update/inflate.hpp"

namespace fs = std::filesystem;

namespace {

// Files in memory when the system has a memory-backed folder.
fs::path update_inflate_work_folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path own = base / ("kavra-inflate-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(own);
    return own;
  }();
  return folder;
}

constexpr std::uint64_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path source = update_inflate_work_folder() / "download.gz";
  const fs::path target = update_inflate_work_folder() / "inflated";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::error_code ignored;
  fs::remove(target, ignored);
  const auto inflated = kavra::update::inflate_file(source, target, kLimit);
  if (inflated && inflated->bytes > kLimit + kavra::update::k_transfer_buffer) __builtin_trap();
  fs::remove(target, ignored);
  return 0;
}
