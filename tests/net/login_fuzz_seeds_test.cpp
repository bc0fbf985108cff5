// Writes the seeds of the login reply and first game message fuzz targets from the fake servers'
// builders; the normal test run replays the committed seeds through the harnesses (fuzz_replay_*).
//   make fuzz-seeds

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::test {
namespace {

namespace fs = std::filesystem;

// Each file is truncated before writing, so a rerun replaces seeds of the same name, but files
// under other names stay in the directory.
void write_seeds(const std::string& target, const std::map<std::string, ByteVec>& seeds) {
  const fs::path dir = fs::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / target;
  fs::create_directories(dir);
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// GoogleTest skips tests with the DISABLED_ prefix unless asked to run them, which keeps a normal
// run from writing into the source tree.
TEST(LoginFuzzSeeds, DISABLED_write_login_fuzz_seeds) {
  // payload() gives the reply records in clear, before any sealing, so these seeds exercise the
  // record reader and not the cipher.
  write_seeds("login_reply",
              {
                  {"characters", LoginReplyBuilder()
                                     .motd("1\nWelcome")
                                     .account_id(7)
                                     .characters({{"Ana", "Aurora"}, {"Bo", "Borea", {10, 0, 0, 2}, 7173}}, 30)
                                     .payload()},
                  {"details", LoginReplyBuilder()
                                  .characters({{"Ana", "Aurora"}})
                                  .details({{"Ana", 42, "Knight", 130, 1, 2, 3, 4}})
                                  .payload()},
                  {"error", LoginReplyBuilder().error("Account name or password is not correct.").payload()},
                  {"empty", LoginReplyBuilder().account_id(1).characters({}).payload()},
              });

  // No client connects to this server; it is built for the bytes of its default burst.
  FakeGameServer::Options options;
  FakeGameServer server(options);
  // Three of the bursts are written by hand: a 0x14 message with its text, a 0x0A message followed
  // by a bare 0x65, and a lone 0x1E.
  write_seeds("login_burst", {
                                 {"self_and_map", server.default_burst()},
                                 {"rejected", WireBuilder().u8(0x14).str("Too many players online.")},
                                 {"self_without_map", WireBuilder().u8(0x0A).u32(42).u8(0).u8(0).u8(0).u8(0x65)},
                                 {"other_opcode", ByteVec{0x1E}},
                             });
}

}  // namespace
}  // namespace kavra::test
