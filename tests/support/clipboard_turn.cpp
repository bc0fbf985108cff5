#include "tests/support/clipboard_turn.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace kavra::test {

namespace {

// One lock file per display: tests on displays of their own never wait for each other.
std::filesystem::path lock_path() {
  const char* display = std::getenv("DISPLAY");
  std::string name = "kavra-test-clipboard";
  for (const char c : std::string(display != nullptr ? display : "")) {
    name += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
  }
  return std::filesystem::temp_directory_path() / (name + ".lock");
}

}  // namespace

ClipboardTurn::ClipboardTurn() {
  const std::filesystem::path path = lock_path();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
    return;
  }
  int rc = 0;
  do {
    rc = ::flock(fd_, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) ADD_FAILURE() << "cannot lock " << path << ": " << std::strerror(errno);
}

ClipboardTurn::~ClipboardTurn() {
  // Closing the file lets go of the lock, as the end of the process would.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kavra::test
