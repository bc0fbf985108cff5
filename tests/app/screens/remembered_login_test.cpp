/*
 * Checks how a login is kept between runs and put back into the login form. Saving writes two
 * lines, the trimmed e-mail and then the password sealed under a key folder and spelled as hex;
 * loading reverses this and gives nothing when a check fails. The fixture's tests pass file and
 * key paths explicitly, except the one that sets environment variables and uses the overloads
 * without paths. The last test leaves the disk out and passes a counting loader to the form
 * filling instead.
 */
#include "app/screens/remembered_login.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/screens/screen.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "platform/protect.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, with the login file and the key folder side by side in
// it, so a test can spoil one and keep the other.
class LoginDat : public ::testing::Test {
 protected:
  fs::path file() const { return dir_.path() / "login.dat"; }
  fs::path keys() const { return dir_.path() / "keys"; }

  // The file must exist, because the result of the read is dereferenced without a check.
  std::string contents() const { return *core::read_file(file()); }
  void put(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

  // The sealed form of `plain` under the test's key, as the file's second line.
  std::string sealed_hex(std::string_view plain, const fs::path& key_dir) const {
    // Sealing here with the platform call itself lets a test build a file whose seal is valid and
    // whose other parts are wrong.
    const auto sealed =
        platform::protect_data(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), key_dir);
    EXPECT_TRUE(sealed.has_value());
    std::string hex;
    // The zero padding keeps two digits per byte: 10 becomes "0a", so the length stays even.
    for (const std::uint8_t byte : *sealed) hex += fmt::format("{:02x}", byte);
    return hex;
  }

  testing::TempDir dir_;
};

TEST_F(LoginDat, SavesTheTrimmedEMailAndTheSealedPasswordAsLowerCaseHexPrivately) {
  save_remembered_login(file(), keys(), " ann@x.com ", " pass word ");

  const std::string text = contents();
  ASSERT_TRUE(text.starts_with("ann@x.com\n") && text.ends_with("\n")) << text;
  const std::string hex = text.substr(10, text.size() - 11);
  EXPECT_TRUE(!hex.empty() && hex.size() % 2 == 0 && hex.find_first_not_of("0123456789abcdef") == std::string::npos)
      << text;
  EXPECT_EQ(contents().find("pass word"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(file().c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The spaces around the password must survive, as they can be part of it; only the e-mail is
  // trimmed.
  EXPECT_EQ(load_remembered_login(file(), keys()), (RememberedLogin{"ann@x.com", " pass word "}));

  // Carriage returns before the line feeds read alike.
  put("ann@x.com\r\n" + hex + "\r\n");
  EXPECT_EQ(load_remembered_login(file(), keys()), (RememberedLogin{"ann@x.com", " pass word "}));
}

TEST_F(LoginDat, FilesThatFailACheckGiveNothing) {
  // One valid sealed password serves most rows, so each differs from a loadable file in one
  // respect. Dropping one digit makes the length odd, while "zz" and the two-byte character
  // replace two digits and keep it even, leaving only the digit check to fail.
  const std::string good = sealed_hex("pw", keys());
  testing::TempDir other_user;
  const std::vector<std::pair<const char*, std::string>> files = {
      {"one line", "ann@x.com\n"},
      {"no line feed at all", "ann@x.com"},
      {"empty first line", "\n" + good + "\n"},
      {"odd length", "ann@x.com\n" + good.substr(1) + "\n"},
      {"not hex", "ann@x.com\nzz" + good.substr(2) + "\n"},
      {"non-ASCII digit", "ann@x.com\n\xc3\xa9" + good.substr(2) + "\n"},
      {"sealed under another key", "ann@x.com\n" + sealed_hex("pw", other_user.path()) + "\n"},
      {"password not UTF-8", "ann@x.com\n" + sealed_hex("\xff\xfe", keys()) + "\n"},
      {"file not UTF-8", "ann\xff@x.com\n" + good + "\n"},
      {"missing", ""},
  };
  for (const auto& [what, text] : files) {
    if (std::string_view(what) == "missing") {
      fs::remove(file());
    } else {
      put(text);
    }
    EXPECT_FALSE(load_remembered_login(file(), keys()).has_value()) << what;
  }
  // The same sealed text loads once the file around it is whole, so the refusals above came from
  // the changes. Without a key folder even this file gives nothing.
  put("ann@x.com\n" + good + "\n");
  EXPECT_TRUE(load_remembered_login(file(), keys()).has_value());
  EXPECT_FALSE(load_remembered_login(file(), std::nullopt).has_value());
}

TEST_F(LoginDat, APasswordThatCannotBeSealedDeletesTheFile) {
  save_remembered_login(file(), keys(), "ann@x.com", "pw");
  ASSERT_TRUE(fs::exists(file()));
  // A key folder that is a file: nothing can be sealed there.
  std::ofstream(dir_.path() / "not-a-folder") << "x";
  // The file still holds Ann's login at this point. It must go, or the next start would offer her
  // login after Bob's was meant to replace it.
  save_remembered_login(file(), dir_.path() / "not-a-folder", "bob@x.com", "pw2");
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(LoginDat, AFailedWriteIsLoggedWithoutThePasswordOrTheSealedBytes) {
  std::ofstream(dir_.path() / "blocker") << "x";
  // A path below a regular file cannot be created, so this save fails at the write, after a
  // sealing that works.
  const fs::path unwritable = dir_.path() / "blocker" / "login.dat";
  log::CaptureLog log;
  save_remembered_login(unwritable, keys(), "ann@x.com", "hunter2");
  // This save succeeds and adds no record, which keeps the count at one, and it gives the test
  // sealed text to search the log for.
  save_remembered_login(file(), keys(), "ann@x.com", "hunter2");
  const std::string sealed_line = contents().substr(contents().find('\n') + 1, 16);
  (void)load_remembered_login(file(), keys());

  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app::credentials");
  EXPECT_TRUE(records[0].message.starts_with("couldn't save the remembered login: ")) << records[0].message;
  for (const log::Record& record : records) {
    EXPECT_EQ(record.message.find("hunter2"), std::string::npos);
    EXPECT_EQ(record.message.find(sealed_line), std::string::npos);
  }
}

TEST_F(LoginDat, TheLayoutFolderVariableMovesTheFileAndItsFolderIsMadeOnTheFirstSave) {
  testing::ScopedEnv env;
  env.set("XDG_DATA_HOME", (dir_.path() / "data").string());
  // Neither "new" nor "layouts" exists yet, so the first load finds nothing and the save has to
  // make both levels.
  const fs::path layouts = dir_.path() / "new" / "layouts";
  env.set("KAVRA_LAYOUT_DIR", layouts.string());
  EXPECT_EQ(login_dat_path(), layouts / "login.dat");
  EXPECT_FALSE(load_remembered_login().has_value());

  save_remembered_login("ann@x.com", "pw");
  EXPECT_TRUE(fs::exists(layouts / "login.dat"));
  EXPECT_EQ(load_remembered_login(), (RememberedLogin{"ann@x.com", "pw"}));
  // The key stays in the per-user folder.
  EXPECT_FALSE(fs::exists(layouts / platform::k_protection_key_file));

  forget_remembered_login();
  EXPECT_FALSE(fs::exists(layouts / "login.dat"));
  forget_remembered_login();  // a missing file is no error
}

TEST(FillLoginFormOnce, EachFormReadsTheRememberedLoginOnce) {
  int loads = 0;
  const auto loader = [&] {
    ++loads;
    return std::optional<RememberedLogin>(RememberedLogin{"ann@x.com", "pw"});
  };
  Screen screen = new_login_form("");
  // Three frames on one form must cost one load; the form has to remember that it was filled.
  for (int frame = 0; frame < 3; ++frame) fill_login_form_once(screen, loader);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(std::get<LoginForm>(screen).password, "pw");

  screen = GameScreen{};
  fill_login_form_once(screen, loader);
  EXPECT_EQ(loads, 1);

  screen = new_login_form("bob@x.com");
  for (int frame = 0; frame < 3; ++frame) fill_login_form_once(screen, loader);
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(std::get<LoginForm>(screen).remember);
  EXPECT_EQ(std::get<LoginForm>(screen).password, "");
}

}  // namespace
}  // namespace kavra::app
