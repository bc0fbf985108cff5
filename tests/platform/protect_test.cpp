/*
 * Checks the sealing of byte strings under a key kept in a folder the caller names. The fixture
 * gives each test its own root under /tmp, protect_data makes the key file on first use, and
 * unprotect_data has to find that same file to open the result. The refusal tests first seal
 * something valid and then damage the sealed bytes, change the key file or turn to another folder.
 */
#include "platform/protect.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kavra::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// An empty needle is found in any haystack that has bytes, so callers pass real text.
bool contains(const std::vector<std::uint8_t>& haystack, std::string_view needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Protection : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavra-protect-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The folder is named but not made, which leaves protect_data to create it together with the
    // key.
    dir_ = root_ / "user";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path key_file() const { return dir_ / k_protection_key_file; }
  fs::path root_;
  fs::path dir_;
};

TEST_F(Protection, RoundTripsAndCreatesAPrivateKeyFile) {
  for (const std::string_view secret : {"hunter2", "", "p\u00E4ssw\u00F6rd with spaces and \"quotes\""}) {
    const auto sealed = protect_data(bytes(secret), dir_);
    ASSERT_TRUE(sealed) << sealed.error();
    const auto opened = unprotect_data(*sealed, dir_);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(*opened, bytes(secret));
  }
  struct stat info {};
  ASSERT_EQ(::stat(key_file().c_str(), &info), 0);
  // Masking with 0777 drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
}

TEST_F(Protection, NothingIsWrittenInClear) {
  const std::string_view secret = "correct horse battery staple";
  const auto first = protect_data(bytes(secret), dir_);
  const auto second = protect_data(bytes(secret), dir_);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(contains(*first, secret));
  EXPECT_FALSE(contains(*first, "horse"));
  EXPECT_NE(*first, *second) << "each sealing uses a fresh nonce";
  // The walk starts at root_, so it takes in the key file and anything else the calls left behind.
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_regular_file()) {
      EXPECT_FALSE(contains(file_bytes(entry.path()), "horse")) << entry.path();
    }
  }
}

TEST_F(Protection, AnyChangedByteMakesUnprotectFail) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  for (std::size_t i = 0; i < sealed->size(); ++i) {
    auto damaged = *sealed;
    // Flipping one bit guarantees that the byte differs, whatever it held.
    damaged[i] ^= 0x01;
    EXPECT_FALSE(unprotect_data(damaged, dir_)) << "byte " << i;
  }
  auto shorter = *sealed;
  shorter.pop_back();
  EXPECT_FALSE(unprotect_data(shorter, dir_));
  auto longer = *sealed;
  longer.push_back(0);
  EXPECT_FALSE(unprotect_data(longer, dir_));
  EXPECT_FALSE(unprotect_data(std::vector<std::uint8_t>{}, dir_));
}

TEST_F(Protection, AnotherKeyCannotOpenTheData) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  const fs::path other = root_ / "other";
  // Sealing anything in the second folder gives it a key of its own, so the failure below comes
  // from a wrong key and not a missing one.
  ASSERT_TRUE(protect_data(bytes("x"), other));
  const auto opened = unprotect_data(*sealed, other);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "the protected data is damaged or was protected under another key");
}

TEST_F(Protection, UnprotectWithoutAKeyFailsAndCreatesNone) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  const fs::path empty = root_ / "empty";
  // The folder exists, so the missing key file is the only thing wrong.
  fs::create_directory(empty);
  EXPECT_FALSE(unprotect_data(*sealed, empty));
  EXPECT_FALSE(fs::exists(empty / k_protection_key_file));
}

TEST_F(Protection, KeyFileOpenToOthersIsRefused) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  // This turns mode 0600 into 0640.
  fs::permissions(key_file(), fs::perms::group_read, fs::perm_options::add);
  const auto opened = unprotect_data(*sealed, dir_);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("open to other users"), std::string::npos) << opened.error();
  EXPECT_FALSE(protect_data(bytes("x"), dir_)) << "nor is it used to protect";
}

TEST_F(Protection, KeyFileOfAnotherUserIsRefused) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  // Handing the file to another user needs the right to change owners.
  if (::chown(key_file().c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot change file owners here";
  const auto opened = unprotect_data(*sealed, dir_);
  ASSERT_FALSE(opened);
  // A process allowed to change the owner can usually still read the file, so the refusal has to
  // come from comparing owners, as the message shows.
  EXPECT_NE(opened.error().find("belongs to another user"), std::string::npos) << opened.error();
}

TEST_F(Protection, KeyFileReplacedBySymlinkIsRefused) {
  const auto sealed = protect_data(bytes("hunter2"), dir_);
  ASSERT_TRUE(sealed);
  // The link leads to the right key with its owner and mode unchanged, so the link itself is the
  // reason to refuse.
  fs::rename(key_file(), dir_ / "moved.key");
  fs::create_symlink(dir_ / "moved.key", key_file());
  EXPECT_FALSE(unprotect_data(*sealed, dir_));
}

}  // namespace
}  // namespace kavra::platform
