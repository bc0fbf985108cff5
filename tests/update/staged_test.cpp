/*
 * Applies a staged update folder to a scratch installation and checks the resulting files,
 * permissions and log lines. The fixture prepares one file to replace, one to leave alone and one
 * in a folder that does not exist yet, and the tests compare whole directory trees as sorted text.
 * The later cases cover folders that must be refused, links inside the staged tree and a move that
 * cannot succeed.
 */
#include "update/staged.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "tests/update/update_env.hpp"

namespace kavra::update {
namespace {

namespace fs = std::filesystem;
using testing::UpdateEnv;

class ApplyStaged : public ::testing::Test {
 protected:
  // env_ is already built when this body runs, so the installation also holds the executable with
  // the contents "old client".
  ApplyStaged() {
    UpdateEnv::write(inst() / "pelmora.old", "previous client");
    UpdateEnv::write(inst() / "data" / "Kavra.spr", "old sprites");
    UpdateEnv::write(inst() / "data" / "Kavra.dat", "untouched");
    UpdateEnv::write(staging() / "data" / "Kavra.spr", "new sprites");
    UpdateEnv::write(staging() / "maps" / "deep" / "world.kvxw", "new map");
  }

  fs::path inst() const { return env_.inst(); }
  fs::path staging() const { return inst() / ".update-0.9.6"; }

  // Every file below `dir` with its contents, as "relative=contents".
  static std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      // is_regular_file looks through links, so links are ruled out separately. Folders leave no
      // entry, which means an empty one does not show in the result.
      if (e.is_regular_file() && !e.is_symlink()) {
        files.push_back(e.path().lexically_relative(dir).generic_string() + "=" + UpdateEnv::read(e.path()));
      }
    }
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::sort(files.begin(), files.end());
    return files;
  }

  UpdateEnv env_;
};

TEST_F(ApplyStaged, MovesTheStagedTreeIntoPlaceAndCleansUp) {
  log::CaptureLog log;
  apply_staged_update(staging(), env_.exe());
  EXPECT_EQ(tree(inst()), (std::vector<std::string>{"data/Kavra.dat=untouched", "data/Kavra.spr=new sprites",
                                                    "maps/deep/world.kvxw=new map", "pelmora=old client"}));
  // Checked on its own because tree() would not show a staging folder left behind empty.
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_FALSE(fs::exists(inst() / "pelmora.old"));
  // A run without trouble logs exactly this one line, so an extra warning would fail the test.
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].message, "staged update applied from " + staging().string());
}

TEST_F(ApplyStaged, AReplacedFileKeepsItsPermissionsAndANewFileKeepsTheStagedOnes) {
  UpdateEnv::write(inst() / "tools" / "helper", "old helper");
  UpdateEnv::write(staging() / "tools" / "helper", "new helper");
  UpdateEnv::write(staging() / "tools" / "notes", "new notes");
  // The modes differ on purpose: helper is 0750 in place and 0644 in staging, and 0750 must
  // survive. notes has no predecessor and keeps its staged 0640.
  fs::permissions(inst() / "tools" / "helper", fs::perms(0750), fs::perm_options::replace);
  fs::permissions(staging() / "tools" / "helper", fs::perms(0644), fs::perm_options::replace);
  fs::permissions(staging() / "tools" / "notes", fs::perms(0640), fs::perm_options::replace);
  apply_staged_update(staging(), env_.exe());
  EXPECT_EQ(UpdateEnv::read(inst() / "tools" / "helper"), "new helper");
  EXPECT_EQ(fs::status(inst() / "tools" / "helper").permissions(), fs::perms(0750));
  EXPECT_EQ(fs::status(inst() / "tools" / "notes").permissions(), fs::perms(0640));
}

TEST_F(ApplyStaged, RefusesEverythingButAStagingFolderDirectlyInsideTheInstallation) {
  // Has an acceptable name but sits beside the installation instead of inside it.
  const fs::path outside = env_.root / ".update-0.9.6";
  UpdateEnv::write(outside / "pelmora", "planted");
  fs::create_directories(inst() / "other");
  UpdateEnv::write(inst() / ".update-x" / "f", "x");
  // Acceptable by name and place, yet it is a link that leads out of the installation.
  fs::create_directory_symlink(outside, inst() / ".update-0.9.7");
  // The last path starts inside the installation, but its two ".." steps climb out of it and end
  // at the folder in `outside`.
  for (const fs::path& given :
       {outside, inst(), inst() / "..", inst() / ".." / "x", inst() / "other", inst() / ".update-x",
        inst() / ".update-0.9.7", inst() / "data" / ".." / ".." / ".update-0.9.6"}) {
    // Taken over the whole scratch root, so a change outside the installation is noticed too.
    const std::vector<std::string> before = tree(env_.root);
    // A new capture for each path, so the count of one below belongs to this call only.
    log::CaptureLog log;
    apply_staged_update(given, env_.exe());
    EXPECT_EQ(tree(env_.root), before) << given;
    ASSERT_EQ(log.records().size(), 1u) << given;
    EXPECT_EQ(log.records()[0].message,
              "--apply-staged ignored: " + given.string() + " is not inside " + inst().string());
  }
}

TEST_F(ApplyStaged, LinksInTheStagedTreeAreNotFollowedAndAFailedMoveLeavesTheRest) {
  const fs::path secret = env_.root / "secret";
  UpdateEnv::write(secret / "key", "private");
  fs::create_directory_symlink(secret, staging() / "linked");
  // The target is a folder with a file in it, so the staged file of the same name cannot be moved
  // over it.
  fs::create_directories(inst() / "busy" / "in-use");
  UpdateEnv::write(inst() / "busy" / "in-use" / "keep", "x");
  UpdateEnv::write(staging() / "busy" / "in-use", "cannot replace a folder");

  log::CaptureLog log;
  apply_staged_update(staging(), env_.exe());
  EXPECT_TRUE(log.contains("could not apply busy/in-use: "));
  // The failed entry does not stop the others from being moved.
  EXPECT_EQ(UpdateEnv::read(inst() / "data" / "Kavra.spr"), "new sprites");
  EXPECT_EQ(UpdateEnv::read(inst() / "maps" / "deep" / "world.kvxw"), "new map");
  EXPECT_FALSE(fs::exists(inst() / "linked"));
  EXPECT_FALSE(fs::exists(inst() / "linked" / "key"));
  // Clearing the staging folder has to remove the link itself and not what it points to.
  EXPECT_EQ(UpdateEnv::read(secret / "key"), "private");
  EXPECT_FALSE(fs::exists(staging()));
}

}  // namespace
}  // namespace kavra::update
