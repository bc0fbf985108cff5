// The generator is deterministic: two runs write the same bytes, and those are the bytes the build
// embedded.

#include "render/builtin_images.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"

namespace kavra::render {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The generator's exit code; -1 when it could not be started or did not exit normally.
int run_generator(const fs::path& out) {
  const fs::path tool = fs::path(KAVRA_BINARY_DIR) / "tools" / "kavra_gen_images";
  const fs::path font = fs::path(KAVRA_BINARY_DIR) / "tools" / "fonts" / "Oldenburg-Regular.ttf";
  const auto pid = platform::spawn_process(tool, {font.string(), out.string()});
  if (!pid) return -1;
  int status = 0;
  while (waitpid(*pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BuiltinImageGenerator, two_runs_write_identical_files_equal_to_the_embedded_ones) {
  const fs::path root = fs::path(KAVRA_BINARY_DIR) / "test-output" / "generator-determinism";
  fs::remove_all(root);
  const fs::path first = root / "first", second = root / "second";
  int rc_first = -1, rc_second = -1;
  {
    std::jthread a([&] { rc_first = run_generator(first); });
    std::jthread b([&] { rc_second = run_generator(second); });
  }
  ASSERT_EQ(rc_first, 0);
  ASSERT_EQ(rc_second, 0);

  std::vector<std::string> names;
  std::ifstream index(first / "index.txt");
  for (std::string line; std::getline(index, line);)
    if (!line.empty()) names.push_back(line);
  ASSERT_EQ(names.size(), builtin_images().size());
  EXPECT_EQ(slurp(first / "index.txt"), slurp(second / "index.txt"));

  for (std::size_t i = 0; i < names.size(); ++i) {
    auto a = slurp(first / names[i]);
    auto b = slurp(second / names[i]);
    ASSERT_FALSE(a.empty()) << names[i];
    EXPECT_EQ(a, b) << names[i] << " differs between two runs";
    const BuiltinImage& embedded = builtin_images()[i];
    EXPECT_EQ(embedded.name, names[i]);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), embedded.bytes.begin(), embedded.bytes.end()))
        << names[i] << " differs from the embedded picture";
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kavra::render
