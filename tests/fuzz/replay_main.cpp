// Replays files through the fuzz harnesses, as libFuzzer would run them, in the normal test build (with
// its sanitizers): every committed seed and every input a fuzzer found (kept as a named seed) goes
// through its target's harness on every test run. Arguments: the target's name, then folders of
// inputs; an unknown target or a missing folder is an error, so that a renamed target cannot silently
// replay nothing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

// Each harness's entry point, renamed as the test build compiles it (tests/CMakeLists.txt lists them).
#define KAVRA_REPLAY_TARGET(name) extern "C" int kavra_replay_##name(const std::uint8_t* data, std::size_t size);
#include "replay_targets.inc"
#undef KAVRA_REPLAY_TARGET

namespace {

struct ReplayTarget {
  std::string_view name;
  int (*one_input)(const std::uint8_t* data, std::size_t size);
};

constexpr ReplayTarget replay_targets[] = {
#define KAVRA_REPLAY_TARGET(name) {#name, kavra_replay_##name},
#include "replay_targets.inc"
#undef KAVRA_REPLAY_TARGET
};

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <fuzz target> <input folder>...\n", argv[0]);
    return 1;
  }
  const std::string_view wanted = argv[1];
  const auto target = std::find_if(std::begin(replay_targets), std::end(replay_targets),
                                   [&](const ReplayTarget& t) { return t.name == wanted; });
  if (target == std::end(replay_targets)) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 1;
  }
  std::size_t replayed = 0;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    if (!fs::is_directory(argv[i], ec)) {
      std::fprintf(stderr, "no input folder %s\n", argv[i]);
      return 1;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(argv[i])) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::fprintf(stderr, "replaying %s\n", file.c_str());
      // An empty vector's data() may be null; the harnesses expect a valid pointer even for no bytes.
      static const std::uint8_t none = 0;
      target->one_input(bytes.empty() ? &none : bytes.data(), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %zu inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
