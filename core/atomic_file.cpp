#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace kavra::core {

namespace {

std::string errno_text(int error) { return std::strerror(error); }

// Closes a descriptor on every path out of a function.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error, which for some file systems is where a
  // failed write-back first shows up.
  int close_checked() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::atomic<unsigned> g_temp_counter{0};

// A hidden name beside the target, unique to this process and call. The target's name is cut short
// where the whole would not fit in a folder entry, so that any name the target can have can be written.
std::filesystem::path temp_path_for(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::string suffix = fmt::format(".{}.{}.tmp", ::getpid(), g_temp_counter.fetch_add(1));
  std::string name = path.filename().string();
  const std::size_t room = NAME_MAX - 1 - suffix.size();
  if (name.size() > room) name.resize(room);
  return folder / ("." + name + suffix);
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view contents,
                                                   FileMode mode) {
  if (!path.has_filename()) return std::unexpected(fmt::format("{} names no file", path.string()));
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const mode_t permissions = mode == FileMode::Private ? 0600 : 0666;

  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = temp_path_for(folder, path);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    return std::unexpected(
        fmt::format("couldn't create a temporary file in {}: {}", folder.string(), errno_text(errno)));
  }
  Fd file(fd);
  const auto fail = [&](std::string_view step, int error) -> std::expected<void, std::string> {
    ::unlink(temp.c_str());
    return std::unexpected(fmt::format("couldn't {} {}: {}", step, temp.string(), errno_text(error)));
  };

  // The umask can only narrow the permissions; make a private file private regardless. Otherwise a
  // file that is replaced keeps its permissions, so that one the user made private stays private.
  if (mode == FileMode::Private) {
    if (::fchmod(file.get(), 0600) != 0) return fail("set permissions of", errno);
  } else if (struct stat old{}; ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::fchmod(file.get(), old.st_mode & 0777) != 0) return fail("set permissions of", errno);
  }
  if (const int error = write_all(file.get(), contents)) return fail("write", error);
  if (::fsync(file.get()) != 0) return fail("flush", errno);
  if (const int error = file.close_checked()) return fail("close", error);

  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(
        fmt::format("couldn't rename {} to {}: {}", temp.string(), path.string(), errno_text(error)));
  }

  // Make the rename itself durable. Some file systems cannot flush a folder (EINVAL);
  // the new contents are in place by then, so only real I/O errors count.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) {
    return std::unexpected(fmt::format("couldn't open folder {} to flush it: {}", folder.string(), errno_text(errno)));
  }
  if (::fsync(dir.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
    return std::unexpected(fmt::format("couldn't flush folder {}: {}", folder.string(), errno_text(errno)));
  }
  return {};
}

std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
  // Non-blocking, so that a named pipe in the file's place cannot stall the open.
  Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(fmt::format("couldn't open {}: {}", path.string(), errno_text(errno)));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    return std::unexpected(fmt::format("couldn't examine {}: {}", path.string(), errno_text(errno)));
  }
  // A pipe would stall the reads and a device could feed them without end.
  if (!S_ISREG(info.st_mode)) return std::unexpected(fmt::format("{} is not a regular file", path.string()));
  std::string contents;
  if (info.st_size > 0) contents.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(fmt::format("couldn't read {}: {}", path.string(), errno_text(errno)));
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  return contents;
}

}  // namespace kavra::core
