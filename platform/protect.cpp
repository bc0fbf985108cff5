/*
 * Seals and opens small blobs with AES-256-GCM under a key file that is read again for each call.
 * Sealing creates the key file if it doesn't exist yet; opening never does. Both directions go
 * through load_key, so a new key is also read back from disk and passes the same owner, mode and
 * size checks. The blob layout and the order of the cipher calls must stay the same in both
 * directions, or existing blobs no longer open.
 */
#include "platform/protect.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/random.hpp"

namespace kavra::platform {

namespace {

constexpr std::size_t k_key_size = 32;
constexpr std::size_t k_nonce_size = 12;
constexpr std::size_t k_tag_size = 16;
// Marks the blob's format, and is also authenticated by the cipher as additional data.
constexpr std::array<std::uint8_t, 4> k_magic = {'K', 'V', 'P', '1'};

// The key lives only as long as one call, and is wiped afterwards.
struct Key {
  std::array<std::uint8_t, k_key_size> bytes{};
  // OPENSSL_cleanse is used because a plain memset on an object about to die may be optimised
  // away.
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Closes the descriptor on every return path. Keep it a local that isn't copied, since each copy
// would close the same number.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads errno, so it must run before another call can overwrite it.
std::string errno_text() { return std::strerror(errno); }

// write may accept only part of the data, so the loop carries on with the rest and repeats a call
// that a signal interrupted.
bool write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads the key, refusing a file that anyone but its owner, the current user,
// could have read or replaced.
std::expected<void, std::string> read_key(const std::filesystem::path& path, Key& key) {
  // O_NOFOLLOW makes the open fail when the key's name is a symbolic link.
  FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (file.fd < 0)
    return std::unexpected(fmt::format("couldn't open the protection key {}: {}", path.string(), errno_text()));
  struct stat info {};
  // The checks use the open descriptor, not the path, so they describe the very file that is read
  // below, even if the name is replaced meanwhile.
  if (::fstat(file.fd, &info) != 0) {
    return std::unexpected(fmt::format("couldn't read the protection key {}: {}", path.string(), errno_text()));
  }
  if (!S_ISREG(info.st_mode)) return std::unexpected(fmt::format("the protection key {} is not a file", path.string()));
  if (info.st_uid != ::geteuid()) {
    return std::unexpected(fmt::format("the protection key {} belongs to another user", path.string()));
  }
  // Any group or other permission bit refuses the key: 0640 & 077 leaves 040, while 0600 leaves 0.
  if ((info.st_mode & 077) != 0) {
    return std::unexpected(fmt::format("the protection key {} is open to other users", path.string()));
  }
  if (info.st_size != static_cast<off_t>(k_key_size)) {
    return std::unexpected(fmt::format("the protection key {} is damaged", path.string()));
  }
  std::size_t got = 0;
  while (got < k_key_size) {
    const ssize_t n = ::read(file.fd, key.bytes.data() + got, k_key_size - got);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 means the file ended early, which is a failure here because a partly filled
    // key must not be used.
    if (n <= 0) return std::unexpected(fmt::format("couldn't read the protection key {}", path.string()));
    got += static_cast<std::size_t>(n);
  }
  return {};
}

// Writes a fresh key under a temporary name and links it into place, so that two
// processes creating the key at once end up sharing the first one.
std::expected<void, std::string> create_key(const std::filesystem::path& dir, const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(dir, error)) {
    std::filesystem::create_directories(dir, error);
    if (error) return std::unexpected(fmt::format("couldn't create the folder {}: {}", dir.string(), error.message()));
    // Only a folder made here is narrowed to its owner; an existing one keeps its mode.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, error);
  }
  Key key;
  if (!fill_random(key.bytes)) return std::unexpected(std::string("couldn't get random bytes for the protection key"));

  // The process id separates processes and the counter separates calls within one, so concurrent
  // creators get different temporary names.
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temp =
      dir / fmt::format(".{}.{}.{}.tmp", k_protection_key_file, ::getpid(), counter.fetch_add(1));
  FdCloser file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (file.fd < 0) {
    return std::unexpected(fmt::format("couldn't create the protection key in {}: {}", dir.string(), errno_text()));
  }
  // fchmod sets exactly 0600 whatever the umask removed at creation. fsync comes before the link
  // so that the final name doesn't appear before the key bytes are on disk.
  const bool written = ::fchmod(file.fd, 0600) == 0 && write_all(file.fd, key.bytes) && ::fsync(file.fd) == 0;
  // Taken before unlink, which may change errno.
  const std::string write_error = errno_text();
  if (!written) {
    ::unlink(temp.c_str());
    return std::unexpected(fmt::format("couldn't write the protection key {}: {}", temp.string(), write_error));
  }
  // link fails with EEXIST when the name is taken, where rename would replace the other process's
  // key and make blobs sealed under it unreadable. Losing that race therefore counts as success.
  const bool linked = ::link(temp.c_str(), path.c_str()) == 0;
  const int link_error = errno;
  ::unlink(temp.c_str());
  if (!linked && link_error != EEXIST) {
    return std::unexpected(
        fmt::format("couldn't store the protection key {}: {}", path.string(), std::strerror(link_error)));
  }
  // Syncing the folder makes the new name itself durable. This is best effort: a failure doesn't
  // undo the key.
  FdCloser folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return {};
}

std::expected<void, std::string> load_key(const std::filesystem::path& dir, bool create, Key& key) {
  const std::filesystem::path path = dir / k_protection_key_file;
  // Only a missing file leads to creation. Any other access problem falls through to read_key,
  // which reports it, so an existing key isn't replaced.
  if (create && ::access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
    if (auto made = create_key(dir, path); !made) return made;
  }
  return read_key(path, key);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> protect_data(std::span<const std::uint8_t> plain,
                                                                   const std::filesystem::path& key_dir) {
  // The limit of 1 GiB also keeps the size within the int that the cipher calls take.
  if (plain.size() > (1u << 30)) return std::unexpected(std::string("the data is too large to protect"));
  Key key;
  if (auto loaded = load_key(key_dir, true, key); !loaded) return std::unexpected(loaded.error());

  // Magic, nonce, ciphertext and tag lie back to back. For 5 plain bytes the blob has 4 + 12 + 5 +
  // 16 = 37, with the nonce at 4, the body at 16 and the tag at 21.
  std::vector<std::uint8_t> sealed(k_magic.size() + k_nonce_size + plain.size() + k_tag_size);
  std::copy(k_magic.begin(), k_magic.end(), sealed.begin());
  std::uint8_t* nonce = sealed.data() + k_magic.size();
  std::uint8_t* body = nonce + k_nonce_size;
  std::uint8_t* tag = body + plain.size();
  // Each call draws a new nonce, because repeating one under the same key breaks GCM.
  if (!fill_random({nonce, k_nonce_size}))
    return std::unexpected(std::string("couldn't get random bytes for protection"));

  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  int final_length = 0;
  // The update with a null output feeds the magic as additional data and must precede the
  // plaintext. The next update overwrites length with the body's count, and the tag exists only
  // after the final call.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &length, k_magic.data(), static_cast<int>(k_magic.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), body, &length, plain.data(), static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), body + length, &final_length) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(k_tag_size), tag) == 1;
  if (!ok || static_cast<std::size_t>(length + final_length) != plain.size()) {
    OPENSSL_cleanse(sealed.data(), sealed.size());
    return std::unexpected(std::string("couldn't protect the data"));
  }
  return sealed;
}

std::expected<std::vector<std::uint8_t>, std::string> unprotect_data(std::span<const std::uint8_t> sealed,
                                                                     const std::filesystem::path& key_dir) {
  const std::size_t overhead = k_magic.size() + k_nonce_size + k_tag_size;
  // The size is checked first, so comparing the magic and subtracting the overhead can't run past
  // the blob. Exactly 32 bytes is accepted as an empty body.
  if (sealed.size() < overhead || sealed.size() > (1u << 30) + overhead ||
      !std::equal(k_magic.begin(), k_magic.end(), sealed.begin())) {
    return std::unexpected(std::string("the protected data is damaged"));
  }
  Key key;
  // A missing key is an error here, as a fresh one couldn't open an existing blob.
  if (auto loaded = load_key(key_dir, false, key); !loaded) return std::unexpected(loaded.error());

  const std::uint8_t* nonce = sealed.data() + k_magic.size();
  const std::uint8_t* body = nonce + k_nonce_size;
  const std::size_t body_size = sealed.size() - overhead;
  // The tag is copied because the cipher interface takes a mutable pointer.
  std::array<std::uint8_t, k_tag_size> tag{};
  std::copy_n(body + body_size, k_tag_size, tag.begin());

  std::vector<std::uint8_t> plain(body_size);
  CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int length = 0;
  int final_length = 0;
  // The expected tag has to be set before the final call, which does the comparison. Until that
  // succeeds, the bytes in plain are unverified.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &length, k_magic.data(), static_cast<int>(k_magic.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), plain.data(), &length, body, static_cast<int>(body_size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(k_tag_size), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + length, &final_length) == 1;
  if (!ok) {
    // Nothing of a failed opening is handed out.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::unexpected(std::string("the protected data is damaged or was protected under another key"));
  }
  return plain;
}

}  // namespace kavra::platform
