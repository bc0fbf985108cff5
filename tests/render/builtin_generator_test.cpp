// The generator is deterministic: a run now writes the bytes that the build's own run of the same
// generator wrote and embedded.

#include "render/builtin_images.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
  // The build ran this generator once to make the embedded pictures: this run is the second.
  const fs::path root = fs::path(KAVRA_BINARY_DIR) / "test-output" / "generator-determinism";
  fs::remove_all(root);
  ASSERT_EQ(run_generator(root), 0);

  std::vector<std::string> names;
  std::ifstream index(root / "index.txt");
  for (std::string line; std::getline(index, line);)
    if (!line.empty()) names.push_back(line);
  ASSERT_EQ(names.size(), builtin_images().size());

  for (std::size_t i = 0; i < names.size(); ++i) {
    auto a = slurp(root / names[i]);
    ASSERT_FALSE(a.empty()) << names[i];
    const BuiltinImage& embedded = builtin_images()[i];
    EXPECT_EQ(embedded.name, names[i]);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), embedded.bytes.begin(), embedded.bytes.end()))
        << names[i] << " differs from the embedded picture";
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace kavra::render
