/*
 * Searches the process's own memory for a text: the writable private mappings are listed once,
 * then each is read in overlapping chunks through /proc/self/mem. Reading through the file and not
 * through pointers turns an unreadable page into a failed read instead of a crash.
 */
#include "tests/support/process_memory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

#include <fmt/format.h>

namespace kavra::test {

namespace {

struct Mapping {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  std::string name;
};

// The private mappings the process may read and write, as /proc/self/maps lists them.
std::vector<Mapping> writable_mappings() {
  constexpr std::uintptr_t k_largest = std::uintptr_t{1} << 30;
  std::vector<Mapping> found;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, name;
    fields >> range >> perms >> offset >> device >> inode;
    // Takes the rest of the line, so a mapped path with spaces stays whole. It stays empty for a
    // mapping without a name.
    std::getline(fields >> std::ws, name);
    if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
    if (name == "[vvar]" || name == "[vsyscall]") continue;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    // A range such as "1000-3000" is hexadecimal without a prefix, and its end is exclusive.
    Mapping m{std::stoull(range.substr(0, dash), nullptr, 16), std::stoull(range.substr(dash + 1), nullptr, 16),
              name.empty() ? "anonymous" : name};
    if (m.end <= m.begin || m.end - m.begin >= k_largest) continue;
    found.push_back(std::move(m));
  }
  return found;
}

}  // namespace

std::vector<std::string> writable_places_of(std::string_view text) {
  std::vector<std::string> places;
  // An empty text would match everywhere, and text.size() - 1 below would wrap around.
  if (text.empty()) return places;
  const std::vector<Mapping> mappings = writable_mappings();
  const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (memory < 0) {
    // Reported as a place, so a caller that expects an empty list does not mistake a failed search
    // for a clean one.
    places.emplace_back("/proc/self/mem could not be opened");
    return places;
  }
  constexpr std::size_t k_chunk = std::size_t{1} << 20;
  // A chunk starts the text's length less one before the last one's end, so that a text across
  // their border is found.
  std::vector<char> buffer(k_chunk + text.size());
  const std::boyer_moore_horspool_searcher searcher(text.begin(), text.end());
  for (const Mapping& m : mappings) {
    for (std::uintptr_t at = m.begin; at < m.end;) {
      const std::size_t wanted = std::min<std::uintptr_t>(buffer.size(), m.end - at);
      // The offset in this file is the address itself. A failed read skips the chunk and the scan
      // goes on.
      const ssize_t got = ::pread(memory, buffer.data(), wanted, static_cast<off_t>(at));
      if (got > 0) {
        const auto end = buffer.begin() + got;
        // Each search resumes one byte after the last hit, so overlapping occurrences are found
        // too.
        for (auto hit = std::search(buffer.begin(), end, searcher); hit != end;
             hit = std::search(hit + 1, end, searcher)) {
          places.push_back(fmt::format("{} 0x{:x}", m.name, at + static_cast<std::uintptr_t>(hit - buffer.begin())));
        }
      }
      // A text of 10 bytes gives chunks of 1048586 bytes and steps of 1048577, an overlap of 9.
      // Without this break the scan would go on 9 bytes before the mapping's end, read 9 and then
      // step by 0 for ever.
      if (wanted <= text.size() || at + wanted >= m.end) break;
      at += wanted - (text.size() - 1);
    }
  }
  ::close(memory);
  std::ranges::sort(places);
  places.erase(std::unique(places.begin(), places.end()), places.end());
  return places;
}

}  // namespace kavra::test
