/*
 * Checks three stages of the client's settings: which folders it uses, how the text of client.cfg
 * becomes a ClientConfig, and how environment variables, that config and built-in defaults combine
 * into the update, site and login addresses. The stages build on each other, so several address
 * tests feed the result of parse_client_cfg straight into a resolve function. Environment
 * variables are process-wide state, so tests that depend on them first set or unset them through a
 * ScopedEnv. An empty variable does not mean the same everywhere: it counts as set for folders,
 * the site and the login host, but falls back to the file for the update address.
 */
#include "app/shell/config.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "app/shell/dirs.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // caller reads them. Opening truncates, so a second write replaces the file, and binary mode
  // keeps line feeds and sizes exact on Windows.
  std::ofstream(path, std::ios::binary) << bytes;
}

// [SECTION] Folders

TEST(Dirs, without_a_data_folder_next_to_the_executable_user_files_are_bare_names) {
  // The test program's folder holds no "data" folder.
  ScopedEnv env;
  // Without this, variables set in the shell that runs the tests would decide the results below.
  env.unset("KAVRA_ASSETS_DIR").unset("PELMORA_DATA_DIR").unset("KAVRA_LAYOUT_DIR");
  EXPECT_EQ(portable_data_dir(), std::nullopt);
  EXPECT_EQ(app_data_dir(), std::nullopt);
  EXPECT_EQ(user_file_path("window.cfg"), "window.cfg");
  EXPECT_EQ(layout_dir(), "layouts");
  EXPECT_EQ(data_dir(), ".");
  EXPECT_EQ(assets_dir(), std::nullopt);
  EXPECT_EQ(read_client_cfg(), ClientConfig{});

  env.set("KAVRA_ASSETS_DIR", "/srv/assets");
  EXPECT_EQ(assets_dir(), "/srv/assets");
}

TEST(Dirs, set_variables_are_taken_as_paths_even_when_empty) {
  ScopedEnv env;
  env.set("KAVRA_LAYOUT_DIR", "").set("PELMORA_DATA_DIR", "").set("KAVRA_ASSETS_DIR", "");
  // Joining onto an empty path adds no separator, so the file lands in the working directory and
  // not in "layouts", which is the answer only when the variable is unset.
  EXPECT_EQ(layout_dir() / "window.cfg", "window.cfg");
  EXPECT_EQ(data_dir(), "");
  EXPECT_EQ(assets_dir(), "");
}

TEST(Dirs, only_a_folder_named_data_marks_an_installed_client) {
  TempDir plain;
  // A regular file with the right name shows that existence alone is not enough.
  write_file(plain.path() / "data", "not a folder");
  EXPECT_EQ(portable_data_dir_beside(plain.path()), std::nullopt);

  TempDir installed;
  std::filesystem::create_directory(installed.path() / "data");
  EXPECT_EQ(portable_data_dir_beside(installed.path()), installed.path() / "data");
  // An empty folder must not turn into the relative path "data".
  EXPECT_EQ(portable_data_dir_beside(""), std::nullopt);
}

// [SECTION] client.cfg

TEST(ClientCfg, port_takes_an_optional_plus_and_digits_up_to_65535) {
  struct Case {
    std::string_view value;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"+7172", 7172},         {"7172", 7172},          {"65535", 65535},     {"0", 0},
      {"70000", std::nullopt}, {"65536", std::nullopt}, {"-1", std::nullopt}, {"1 2", std::nullopt},
      {"", std::nullopt},      {"+", std::nullopt},     {"-", std::nullopt},  {"++1", std::nullopt},
      {"0x10", std::nullopt},
  };
  // 65535 is the largest value that fits; 65536 and 70000 must give nothing, where a plain
  // conversion to 16 bits would wrap them to 0 and 4464. Zero is accepted, and one plus at most
  // may come before the digits.
  for (const Case& c : cases) {
    EXPECT_EQ(parse_client_cfg("port=" + std::string(c.value)).port, c.port) << c.value;
  }
}

TEST(ClientCfg, crlf_comments_blanks_and_spaces_around_key_and_value) {
  // The decoys come after the real lines, so they would win if they were read: "#port=1" follows
  // port, and "Host" follows host and differs only in case.
  ClientConfig cfg = parse_client_cfg(
      "# login server\r\n"
      "\r\n"
      "   host =  login.example  \r\n"
      "port\t= 7200\r\n"
      "#port=1\r\n"
      "no equals sign here\r\n"
      "Host=ignored\r\n"
      "update = https://u.example/manifest\r\n"
      "\xC2\xA0site=https://a.example/\xE3\x80\x80");  // NBSP and ideographic space, no final LF
  EXPECT_EQ(cfg.host, "login.example");
  EXPECT_EQ(cfg.port, 7200);
  EXPECT_EQ(cfg.update, "https://u.example/manifest");
  // The slash at the end goes during parsing, once the ideographic space behind it has been
  // trimmed.
  EXPECT_EQ(cfg.site, "https://a.example");
}

TEST(ClientCfg, later_lines_win_and_bad_or_empty_values_cancel_earlier_ones) {
  ClientConfig cfg = parse_client_cfg(
      "port=7172\nport=70000\n"
      "update=https://u.example\nupdate=\n"
      "host=a\nhost=\n"
      "site=https://a.example///\n");
  // The bad second port does not leave 7172 standing: the last line for a key decides, even when
  // its value is unusable.
  EXPECT_EQ(cfg.port, std::nullopt);
  EXPECT_EQ(cfg.update, std::nullopt);
  // An emptied host is an empty string, while an emptied update is no value at all.
  EXPECT_EQ(cfg.host, "");
  EXPECT_EQ(cfg.site, "https://a.example");
}

TEST(ClientCfg, unreadable_or_invalid_utf8_file_gives_no_fields) {
  TempDir dir;
  EXPECT_EQ(read_client_cfg_in(dir.path()), ClientConfig{});
  write_file(dir.path() / "client.cfg", "host=a\xff\nport=7172\n");
  EXPECT_EQ(read_client_cfg_in(dir.path()), ClientConfig{});
  write_file(dir.path() / "client.cfg", "host=a\nport=+7172\n");
  EXPECT_EQ(read_client_cfg_in(dir.path()).port, 7172);
}

TEST(ClientCfg, a_file_it_cannot_use_or_lines_it_cannot_use_give_one_warning) {
  TempDir dir;
  const std::string path = (dir.path() / "client.cfg").string();
  struct Case {
    std::string text;
    std::string warning;  // empty: none
  };
  // An unknown key such as "future" is silent. With two bad lines the first is described and the
  // rest are only counted. The last text is 1048577 bytes, one over the limit, and is a single
  // comment, so nothing but its size can cause the warning.
  const Case cases[] = {
      {"# comment\n\nhost=a\nport=7172\nfuture=1\n", ""},
      {"host=a\nport=70000\nnonsense\n", path + ": line 2: not a port number; ignored, and 1 more line"},
      {"host=a\xff\n", path + ": line 1 is not UTF-8 text; using the defaults"},
      {std::string(1024 * 1024 + 1, '#'), path + " is larger than 1048576 bytes; using the defaults"},
  };
  for (const Case& c : cases) {
    write_file(dir.path() / "client.cfg", c.text);
    // A new capture for each case, made just before the read, keeps records of earlier cases out
    // of the count.
    log::CaptureLog log;
    read_client_cfg_in(dir.path());
    const auto records = log.records();
    if (c.warning.empty()) {
      EXPECT_TRUE(records.empty());
      continue;
    }
    ASSERT_EQ(records.size(), 1u) << c.warning;
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].message, c.warning);
  }
}

// [SECTION] Addresses

TEST(UpdateUrl, only_https_addresses_are_used_and_a_bad_variable_hides_the_file) {
  ScopedEnv env;
  ClientConfig cfg;
  cfg.update = "https://u.example/manifest";

  env.unset("PELMORA_UPDATE_URL");
  EXPECT_EQ(resolve_update_url(cfg), "https://u.example/manifest");
  env.set("PELMORA_UPDATE_URL", "");
  EXPECT_EQ(resolve_update_url(cfg), "https://u.example/manifest");
  // A variable that is not empty but unusable gives no address; it does not fall back to the
  // file's good one.
  env.set("PELMORA_UPDATE_URL", "http://x");
  EXPECT_EQ(resolve_update_url(cfg), std::nullopt);
  // The scheme is compared with its case, so capitals are refused here and in the file's value
  // below.
  env.set("PELMORA_UPDATE_URL", "HTTPS://x");
  EXPECT_EQ(resolve_update_url(cfg), std::nullopt);
  env.set("PELMORA_UPDATE_URL", "https://env.example/m");
  EXPECT_EQ(resolve_update_url(cfg), "https://env.example/m");

  env.unset("PELMORA_UPDATE_URL");
  cfg.update = "HTTPS://u.example/manifest";
  EXPECT_EQ(resolve_update_url(cfg), std::nullopt);
  EXPECT_EQ(resolve_update_url(ClientConfig{}), std::nullopt);
}

TEST(SiteUrl, trailing_slashes_go_and_the_account_page_is_appended) {
  ScopedEnv env;
  env.unset("PELMORA_SITE_URL");
  EXPECT_EQ(resolve_site_url(parse_client_cfg("site=https://a.example///")), "https://a.example/en/conta/criar");
  EXPECT_EQ(resolve_site_url(ClientConfig{}), std::string(k_default_site) + "/en/conta/criar");
  env.set("PELMORA_SITE_URL", "https://b.example//");
  EXPECT_EQ(resolve_site_url(parse_client_cfg("site=https://a.example")), "https://b.example/en/conta/criar");
  // An empty variable still beats the file, which leaves only the page's path.
  env.set("PELMORA_SITE_URL", "");
  EXPECT_EQ(resolve_site_url(parse_client_cfg("site=https://a.example")), "/en/conta/criar");
}

TEST(LoginEndpoint, environment_then_file_then_defaults) {
  ScopedEnv env;
  env.unset("PELMORA_LOGIN_HOST").unset("PELMORA_LOGIN_PORT");
  EXPECT_EQ(resolve_login_endpoint(ClientConfig{}), (LoginEndpoint{"127.0.0.1", 7171}));
  ClientConfig cfg = parse_client_cfg("host=login.example\nport=7300\n");
  EXPECT_EQ(resolve_login_endpoint(cfg), (LoginEndpoint{"login.example", 7300}));

  // The empty host is taken as it is, but the leading blank makes the port invalid, so the file's
  // 7300 stands. Blanks are trimmed around values in client.cfg, not here.
  env.set("PELMORA_LOGIN_HOST", "").set("PELMORA_LOGIN_PORT", " 7172");
  EXPECT_EQ(resolve_login_endpoint(cfg), (LoginEndpoint{"", 7300}));
  env.set("PELMORA_LOGIN_PORT", "+7172");
  EXPECT_EQ(resolve_login_endpoint(cfg), (LoginEndpoint{"", 7172}));
  env.set("PELMORA_LOGIN_PORT", "70000");
  // With an unusable variable and no port in the file, the default 7171 is what remains.
  EXPECT_EQ(resolve_login_endpoint(ClientConfig{}), (LoginEndpoint{"", 7171}));
  // A value that is not UTF-8 counts as unset.
  env.set("PELMORA_LOGIN_HOST", "caf\xe9");
  EXPECT_EQ(resolve_login_endpoint(cfg).host, "login.example");
}

}  // namespace
}  // namespace kavra::app
