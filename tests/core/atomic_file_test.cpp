/*
 * Exercises write_file_atomic and read_file against the real file system: contents, permissions,
 * error texts and what stays behind in the folder. Each test gets its own folder under /tmp from
 * the fixture, which removes it with all its contents afterwards. Most checks write through one
 * function and read back through the other, while stat and a count of folder entries show what
 * neither reports.
 */
#include "core/atomic_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kavra::core {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kavra-atomic-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Deleting entries needs write and search permission on the folder; add keeps the other bits
    // as they are.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  static mode_t mode_of(const fs::path& p) {
    // ASSERT_EQ needs a void function, hence EXPECT_EQ. The zeroed struct makes a failed stat
    // yield mode 0.
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return info.st_mode & 0777;
  }
  // Counts direct children only, so one written file gives 1 and a temporary file left beside it
  // would give 2.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(AtomicFile, WritesAndReplacesContentsLeavingNoTemporaryFile) {
  const fs::path file = dir_ / "window.cfg";
  ASSERT_TRUE(write_file_atomic(file, "first"));
  EXPECT_EQ(read_file(file), "first");
  // The explicit length carries the NUL: three bytes, the NUL, then three more. Without it the
  // string would end at "sec".
  ASSERT_TRUE(write_file_atomic(file, std::string("sec\0ond", 7)));
  EXPECT_EQ(read_file(file), std::string("sec\0ond", 7));
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, PrivateModeGivesOwnerOnlyPermissions) {
  const fs::path file = dir_ / "login.dat";
  ASSERT_TRUE(write_file_atomic(file, "secret", FileMode::Private));
  EXPECT_EQ(mode_of(file), 0600u);
  // Even when the file existed before with wider permissions.
  const fs::path wide = dir_ / "wide.dat";
  ASSERT_TRUE(write_file_atomic(wide, "x"));
  fs::permissions(wide, fs::perms::all);
  ASSERT_TRUE(write_file_atomic(wide, "secret", FileMode::Private));
  EXPECT_EQ(mode_of(wide), 0600u);
}

TEST_F(AtomicFile, AReplacedFileKeepsItsPermissions) {
  // A settings file the user made private stays private when the client rewrites it.
  for (const mode_t mode : {0600u, 0640u, 0644u}) {
    // Every pass reuses this path, so the file still has the previous pass's mode until chmod sets
    // the new one.
    const fs::path file = dir_ / "vip_icons.cfg";
    ASSERT_TRUE(write_file_atomic(file, "old"));
    // chmod is not subject to the umask, so the starting mode is exact on any machine.
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    ASSERT_TRUE(write_file_atomic(file, "new"));
    EXPECT_EQ(mode_of(file), mode) << std::oct << mode;
    EXPECT_EQ(read_file(file), "new");
  }
}

TEST_F(AtomicFile, FailedRenameIsReportedAndKeepsTheOldFile) {
  // A folder in the target's place makes the rename fail.
  const fs::path target = dir_ / "taken";
  fs::create_directory(target);
  // A folder with something in it also can't be cleared away by a plain rmdir.
  fs::create_directory(target / "inner");
  const auto result = write_file_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("rename"), std::string::npos) << result.error();
  EXPECT_NE(result.error().find("taken"), std::string::npos) << result.error();
  EXPECT_TRUE(fs::is_directory(target));
  // Only "taken" counts here, as "inner" lies one level deeper.
  EXPECT_EQ(entries(), 1u) << "the temporary file is removed";
}

TEST_F(AtomicFile, MissingFolderIsReportedWithItsName) {
  const auto result = write_file_atomic(dir_ / "nowhere" / "a.cfg", "x");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("nowhere"), std::string::npos) << result.error();
}

TEST_F(AtomicFile, ReadErrorNamesTheFile) {
  const auto missing = read_file(dir_ / "absent.cfg");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("absent.cfg"), std::string::npos) << missing.error();
  // A folder exists and can be opened for reading on Linux, so this failure is a different one
  // from the missing file above.
  const auto folder = read_file(dir_);
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find(dir_.string()), std::string::npos) << folder.error();
}

TEST_F(AtomicFile, ANameAsLongAsTheFileSystemAllowsIsWritten) {
  // The temporary file beside it must not need a longer name than the target.
  const fs::path file = dir_ / std::string(255, 'k');
  ASSERT_TRUE(write_file_atomic(file, "first")) << "new file";
  ASSERT_TRUE(write_file_atomic(file, "second")) << "replaced file";
  EXPECT_EQ(read_file(file), "second");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, ReadRefusesWhatIsNotARegularFile) {
  // A pipe without a writer would stall the reader, a device would feed it without end.
  const fs::path pipe = dir_ / "login.dat";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path device = dir_ / "last_version.txt";
  fs::create_symlink("/dev/zero", device);
  // The second path is a symlink, so the type check has to look at what it points to, while the
  // message names the link itself.
  for (const fs::path& path : {pipe, device}) {
    const auto read = read_file(path);
    ASSERT_FALSE(read) << path;
    EXPECT_NE(read.error().find(path.string()), std::string::npos) << read.error();
    EXPECT_NE(read.error().find("not a regular file"), std::string::npos) << read.error();
  }
}

TEST_F(AtomicFile, EmptyContentsMakeAnEmptyFile) {
  const fs::path file = dir_ / "empty";
  ASSERT_TRUE(write_file_atomic(file, ""));
  EXPECT_EQ(read_file(file), "");
}

}  // namespace
}  // namespace kavra::core
