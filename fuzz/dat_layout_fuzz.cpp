// Feeds hostile thing-type files to the start-up's layout detection: the file is read in the older
// layout, else in the later one, as Kavra.dat is when no layout is forced.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/shell/asset_loading.hpp"
#include "fuzz/session_fuzz_support.hpp"

using namespace kavra;

namespace {

// A plain write: the reader under test only reads, and a flush to disk per input would dominate the run.
bool put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::discard_logs();
  // A memory-backed folder when there is one: the file is written and read twice per input.
  static const std::filesystem::path path =
      (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path()) /
      ("kavra-dat-layout-fuzz-" + std::to_string(::getpid()) + ".dat");
  if (!put(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  auto things = app::load_dat_detected(path);
  if (things) (void)things->item(100);
  return 0;
}
