/*
 * Wraps POSIX file calls so that a failure comes back as the errno text in a std::expected.
 * NewFile owns one descriptor, obtained by create and released by close or the destructor. A
 * caller that needs to know about errors at closing must call close itself, since the destructor
 * drops that result.
 */
#include "update/files.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace kavra::update {

std::string errno_text(int error) { return std::system_category().message(error); }

std::expected<std::filesystem::path, std::string> make_private_dir(const std::filesystem::path& parent,
                                                                   std::string_view prefix) {
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp writes the random suffix over the X's, so it needs a writable, null-terminated buffer;
  // the final name is read back from it.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) return std::unexpected(errno_text(errno));
  return std::filesystem::path(buffer.data());
}

void remove_tree(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::expected<NewFile, std::string> NewFile::create(const std::filesystem::path& path, unsigned mode) {
  // The process umask can still take bits away from mode.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(errno_text(errno));
  return NewFile(fd);
}

// The source is left with -1, so just one object closes the descriptor.
NewFile::NewFile(NewFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> NewFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_text(errno));
    }
    // write may accept fewer bytes than offered: 60 taken out of 100 leaves 40 for the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> NewFile::close() {
  const int fd = fd_;
  // Cleared before ::close, so the destructor does not close the number again after a failure,
  // when it may already belong to another file. A second call finds -1 and succeeds.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return std::unexpected(errno_text(errno));
  return {};
}

}  // namespace kavra::update
