/*
 * The parts share one trust setup: publish signs with `key` and serves under a certificate from
 * `ca`, and services() hands out the matching public key and CA certificate. A test normally calls
 * publish for the manifest URL, passes services() to the updater, then reads launches and ended.
 * The callbacks hold a pointer to the environment, which therefore has to outlive every copy of
 * the services.
 */
#pragma once
// A scratch world for updater tests: a test CA and release key, a local HTTPS server that
// serves a signed release, a scratch installation and temporary folder, and services that
// record launches instead of starting programs.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/local_https_server.hpp"
#include "tests/support/test_ca.hpp"
#include "tests/support/test_release_key.hpp"
#include "tests/support/update_fixtures.hpp"
#include "update/services.hpp"

namespace kavra::update::testing {

namespace fs = std::filesystem;

struct Launch {
  fs::path exe;
  std::vector<std::string> args;
};

class UpdateEnv {
 public:
  // Members are built in declaration order; the server's certificate comes from ca, so ca must
  // stay declared before server.
  UpdateEnv()
      : ca(test::TestCa::generate()),
        key(test::TestReleaseKey::generate()),
        server(ca.issue_server({}, {"127.0.0.1"})) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a literal.
    char pattern[] = "/tmp/kavra-update-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root / "inst");
    fs::create_directories(root / "tmp");
    write(exe(), "old client");
    fs::permissions(exe(), fs::perms(0755));
  }
  ~UpdateEnv() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  fs::path exe() const { return root / "inst" / "pelmora"; }
  fs::path inst() const { return root / "inst"; }
  fs::path temp() const { return root / "tmp"; }

  static void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes can be read back as
    // soon as write returns. Earlier contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Serves `manifest` (signed) at /rel/manifest.txt, the installer and every patch's gzip.
  std::string publish(const std::string& manifest, const std::string& installer_name = "",
                      const std::string& installer = "", const std::vector<test::PatchFile>& patches = {}) {
    // The signature is made over the same string that is served; changing one without the other
    // breaks verification.
    server.route("/rel/manifest.txt", test::HttpReply::ok(manifest));
    server.route("/rel/manifest.txt.sig", test::HttpReply::ok(key.signature_text(manifest) + "\n"));
    if (!installer_name.empty()) server.route("/rel/" + installer_name, test::HttpReply::ok(installer));
    for (const test::PatchFile& file : patches) {
      // A patch without its own URL is served under its path, so data/a.spr is found at
      // /rel/data/a.spr.gz.
      const std::string url = file.url.empty() ? file.path + ".gz" : file.url;
      server.route("/rel/" + url, test::HttpReply::ok(test::gzip_bytes(file.contents)));
    }
    return server.url("/rel/manifest.txt");
  }

  UpdateServices services() {
    UpdateServices s;
    s.trust.release_key = key.public_key();
    s.trust.anchors_pem = ca.cert_pem();
    s.current_exe = [this]() -> std::expected<fs::path, std::string> { return exe(); };
    s.temp_dir = [this] { return temp(); };
    s.launch = [this](const fs::path& program,
                      const std::vector<std::string>& args) -> std::expected<void, std::string> {
      // The updater may call this from another thread, so the records are changed under the mutex.
      std::lock_guard guard(mutex);
      launches.push_back({program, args});
      // The attempt is recorded before the error is returned, so a test can also see launches that
      // were made to fail.
      if (launch_error) return std::unexpected(*launch_error);
      return {};
    };
    s.end_process = [this] {
      std::lock_guard guard(mutex);
      ++ended;
    };
    return s;
  }

  test::TestCa ca;
  test::TestReleaseKey key;
  test::LocalHttpsServer server;
  fs::path root;
  // Guards launches and ended; launch_error is also read while it is held.
  std::mutex mutex;
  std::vector<Launch> launches;
  std::optional<std::string> launch_error;
  int ended = 0;
};

}  // namespace kavra::update::testing
