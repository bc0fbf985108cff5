// gen_update_test_trust <folder>
//
// Makes the trust of the program's test variant at build time: a test root certificate
// and an Ed25519 release key, written as PEM files (private halves included, for the tests
// that play the update server) and the release key as four 64-bit constants for the build.
// Nothing it writes is ever committed.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_ca.hpp"
#include "tests/support/test_release_key.hpp"

namespace {

bool write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_update_test_trust <folder>\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const kavra::test::TestCa ca = kavra::test::TestCa::generate("Kavra Test Variant Root");
  const kavra::test::TestReleaseKey key = kavra::test::TestReleaseKey::generate();
  const auto pub = key.public_key();
  std::string words;
  for (int w = 0; w < 4; ++w) {
    words += "        0x" + kavra::test::hex_text(pub.data() + w * 8, 8) + "ULL,\n";
  }
  const bool ok = write(dir / "ca_cert.pem", ca.cert_pem()) && write(dir / "ca_key.pem", ca.key_pem()) &&
                  write(dir / "release_key.pem", key.private_pem()) && write(dir / "release_key_words.inc", words);
  return ok ? 0 : 1;
}
