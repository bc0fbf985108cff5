// The last-run version record: any bytes as last_version.txt, read as the what's-new check reads it
// at start, then the release-notes filter between that version and the running one, which never
// gives more notes than it was given.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/screens/last_version.hpp"
#include "app/screens/whats_new_check.hpp"
#include "ui/release_notes_language.hpp"

namespace fs = std::filesystem;

namespace {

fs::path last_version_work_folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path own = base / ("kavra-version-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(own);
    return own;
  }();
  return folder;
}

std::vector<kavra::ui::ReleaseNote> notes() {
  std::vector<kavra::ui::ReleaseNote> list;
  for (const char* version : {"0.9.5", "0.9.0", "0.3.1", "0.2.0"}) {
    kavra::ui::ReleaseNote note;
    note.version = version;
    note.lines = {"a change"};
    list.push_back(note);
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = last_version_work_folder();
  {
    std::ofstream out(folder / kavra::app::k_last_version_file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  static const std::vector<kavra::ui::ReleaseNote> list = notes();
  const std::optional<std::string> previous = kavra::app::previous_version(folder);
  if (!previous) return 0;
  const auto between = kavra::ui::notes_between_versions(list, *previous, "0.9.5");
  if (between.size() > list.size()) __builtin_trap();
  return 0;
}
