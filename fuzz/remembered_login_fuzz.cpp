// The remembered login: any bytes as login.dat (its two text lines, the hexadecimal and the sealed
// blob inside it) and as the key file beside it, split at the first NUL byte. The first input byte
// picks whether the key file is the fuzzer's or a real one made by sealing a password, so that the
// sealed blob's own checks are reached as well. Whatever loads has an e-mail and a password of one
// line each.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/screens/remembered_login.hpp"
#include "platform/protect.hpp"

namespace fs = std::filesystem;

namespace {

fs::path remembered_login_work_folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path own = base / ("kavra-login-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(own / "fuzzed");
    fs::create_directories(own / "real");
    fs::permissions(own / "fuzzed", fs::perms::owner_all);
    return own;
  }();
  return folder;
}

// A key folder whose key was made by sealing: its key file passes every check.
const fs::path& real_key_folder() {
  static const fs::path folder = [] {
    const fs::path real = remembered_login_work_folder() / "real";
    const std::uint8_t plain[] = {'p', 'w'};
    (void)kavra::platform::protect_data(plain, real);
    return real;
  }();
  return folder;
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool one_line(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool real_key = (data[0] & 1) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = input.find('\0');
  const std::string_view login_dat = input.substr(0, split);
  const fs::path key_dir = real_key ? real_key_folder() : remembered_login_work_folder() / "fuzzed";
  if (!real_key) {
    const std::string_view key = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const fs::path key_file = key_dir / kavra::platform::k_protection_key_file;
    write_file(key_file, key);
    fs::permissions(key_file, fs::perms::owner_read | fs::perms::owner_write);
  }
  const fs::path file = remembered_login_work_folder() / "login.dat";
  write_file(file, login_dat);
  if (const auto login = kavra::app::load_remembered_login(file, key_dir)) {
    if (!one_line(login->email) || !one_line(login->password.view())) __builtin_trap();
  }
  return 0;
}
