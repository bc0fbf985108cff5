/*
 * Turns an e-mail and password into the two lines of login.dat and back. Loading goes from file
 * text through line splitting and hex decoding to unsealing, and gives up with no login at the
 * first step that fails. Saving runs the other way, with the sealing done before the file is
 * touched, so that a failure there leads to deletion and not to a partial write. The short
 * overloads supply the standard file and key folder to the longer ones, which do the work.
 */
#include "app/screens/remembered_login.hpp"

#include <openssl/crypto.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "app/frame/frame_dump.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "platform/paths.hpp"
#include "platform/protect.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view k_target = "kavra_app::credentials";

// Overwrites a buffer that held a secret before it is freed.
template <class Buffer>
void wipe(Buffer& buffer) {
  // An empty buffer may have a null data pointer, so it is skipped. OPENSSL_cleanse is used
  // because a plain memset just before the memory is freed may be optimised away.
  if (!buffer.empty()) OPENSSL_cleanse(buffer.data(), buffer.size());
}

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view hex) {
  // Two digits make a byte, so an odd count is refused. Empty input passes and yields an empty
  // vector, which is not the same as none.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto high = hex_digit(hex[i]);
    const auto low = hex_digit(hex[i + 1]);
    if (!high || !low) return std::nullopt;
    // The shift binds tighter than the or: "3f" gives 3 << 4 | 15, which is 63.
    bytes.push_back(static_cast<std::uint8_t>(*high << 4 | *low));
  }
  return bytes;
}

// The first two lines (split at line feeds, a carriage return before one dropped); none when
// there is no second line.
std::optional<std::pair<std::string_view, std::string_view>> first_two_lines(std::string_view text) {
  // Returns the line at `from` and the offset where the next one starts. With "a\r\nb\n" the first
  // call gives "a" and 3, the second "b" and 5. An unterminated last line returns text.size(), so
  // a further call finds nothing.
  const auto line_at = [&](std::size_t from) -> std::optional<std::pair<std::string_view, std::size_t>> {
    if (from >= text.size()) return std::nullopt;
    const std::size_t end = text.find('\n', from);
    std::string_view line = text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::pair{line, end == std::string_view::npos ? text.size() : end + 1};
  };
  const auto first = line_at(0);
  if (!first) return std::nullopt;
  const auto second = line_at(first->second);
  if (!second) return std::nullopt;
  return std::pair{first->first, second->first};
}

std::optional<fs::path> key_dir() { return platform::user_data_dir(); }

}  // namespace

fs::path login_dat_path() {
  if (std::optional<fs::path> dir = env_path("KAVRA_LAYOUT_DIR")) return *dir / "login.dat";
  return user_file_path("login.dat");
}

std::optional<RememberedLogin> load_remembered_login() { return load_remembered_login(login_dat_path(), key_dir()); }

void save_remembered_login(std::string_view email, std::string_view password) {
  save_remembered_login(login_dat_path(), key_dir(), email, password);
}

void forget_remembered_login() {
  std::error_code ignored;
  fs::remove(login_dat_path(), ignored);
}

std::optional<RememberedLogin> load_remembered_login(const fs::path& file, const std::optional<fs::path>& key_dir) {
  auto text = core::read_file(file);
  if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
  const auto lines = first_two_lines(*text);
  if (!lines) return std::nullopt;
  const std::string_view email = core::trim(lines->first);
  const std::string_view hex = core::trim(lines->second);
  if (email.empty()) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> sealed = decode_hex(hex);
  // Decoding needs no key, but the folder must be known to be present before it is dereferenced
  // below.
  if (!sealed || !key_dir) return std::nullopt;
  auto plain = platform::unprotect_data(*sealed, *key_dir);
  if (!plain) return std::nullopt;
  std::optional<RememberedLogin> remembered;
  const std::string_view password(reinterpret_cast<const char*>(plain->data()), plain->size());
  // `password` is a view into `plain`, so the check and the construction must both come before the
  // wipe. The wipe is reached whether or not the bytes are valid UTF-8.
  if (core::is_valid_utf8(password)) remembered = RememberedLogin{std::string(email), platform::SecretText(password)};
  wipe(*plain);
  return remembered;
}

void save_remembered_login(const fs::path& file, const std::optional<fs::path>& key_dir, std::string_view email,
                           std::string_view password) {
  const std::span<const std::uint8_t> plain(reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
  // A missing folder is turned into the same error type that sealing returns, so the one check
  // below covers both cases.
  auto sealed = key_dir ? platform::protect_data(plain, *key_dir)
                        : std::expected<std::vector<std::uint8_t>, std::string>(std::unexpected("no per-user folder"));
  if (!sealed) {
    // A login that cannot be sealed is not remembered, and no older one stays behind.
    std::error_code ignored;
    fs::remove(file, ignored);
    return;
  }
  // A bare file name has no parent to create. An error here is dropped because the write that
  // follows reports its own failure.
  if (file.has_parent_path()) {
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
  }
  std::string contents = std::string(core::trim(email)) + "\n";
  bytes_to_hex(contents, *sealed);
  contents += "\n";
  if (auto written = core::write_file_atomic(file, contents, core::FileMode::Private); !written) {
    log::warn(k_target, "couldn't save the remembered login: {}", written.error());
  }
}

}  // namespace kavra::app
