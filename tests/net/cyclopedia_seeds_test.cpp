// The cyclopedia fuzz target's seeds: one file per example family message, the opcode byte followed
// by the body. Every committed seed (and every input a fuzzer found, once added there) is replayed
// through its reader in the normal test run. The disabled test rewrites the seeds:
//   make fuzz-seeds

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "net/cyclopedia_family.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

namespace fs = std::filesystem;

fs::path cyclopedia_seed_dir() { return fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / "cyclopedia"; }

TEST(CyclopediaFuzzSeeds, DISABLED_write_cyclopedia_fuzz_seeds) {
  fs::create_directories(cyclopedia_seed_dir());
  for (const auto& m : test::family_messages()) {
    std::ofstream out(cyclopedia_seed_dir() / m.name, std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(m.opcode));
    out.write(reinterpret_cast<const char*>(m.body.data()), static_cast<std::streamsize>(m.body.size()));
  }
}

TEST(CyclopediaFuzzSeeds, EverySeedIsAFamilyMessageThatReadsToItsEnd) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(cyclopedia_seed_dir())) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty());
    const FamilyReader read = family_reader(bytes[0]);
    ASSERT_NE(read, nullptr);
    MessageReader reader(std::span<const std::uint8_t>(bytes).subspan(1));
    EXPECT_TRUE(read(reader).has_value());
    EXPECT_FALSE(reader.has_remaining());
    ++count;
  }
  EXPECT_GT(count, 0u);
}

}  // namespace
}  // namespace kavra::net
