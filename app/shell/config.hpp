#pragma once
// client.cfg and the addresses the client talks to.
//
// client.cfg ships with an installed client (in its "data" folder): lines of key "=" value,
// "#" comments, keys host, port, site and update. Every address is resolved anew on each call:
// the environment first, then client.cfg, then the built-in default.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::app {

struct ClientConfig {
  std::optional<std::string> host;
  std::optional<std::string> site;    // every trailing "/" removed
  std::optional<std::string> update;  // never empty when present
  std::optional<std::uint16_t> port;

  bool operator==(const ClientConfig&) const = default;
};

struct LoginEndpoint {
  std::string host;
  std::uint16_t port = 0;

  bool operator==(const LoginEndpoint&) const = default;
};

inline constexpr std::string_view k_default_login_host = "127.0.0.1";
inline constexpr std::uint16_t k_default_login_port = 7171;
inline constexpr std::string_view k_default_site = "https://pelmora.example";
inline constexpr std::string_view k_account_creation_path = "/en/conta/criar";

// The rules of the file's text; later lines overwrite earlier ones. Lines without "=" and bad ports
// are noted in `unused` when given.
ClientConfig parse_client_cfg(std::string_view text, core::UnusedLines* unused = nullptr);
// client.cfg in `data_folder`; every field absent when it cannot be read or is not UTF-8. A file
// that cannot be used, or lines of no use in it, give one warning (target kavra_app).
ClientConfig read_client_cfg_in(const std::filesystem::path& data_folder);
// client.cfg of an installed client; every field absent when the client is not installed.
ClientConfig read_client_cfg();

// The environment over `cfg`: PELMORA_LOGIN_HOST and PELMORA_LOGIN_PORT, then the file, then
// 127.0.0.1:7171.
LoginEndpoint resolve_login_endpoint(const ClientConfig& cfg);
// PELMORA_UPDATE_URL when not empty, else the file's; used only when it begins with "https://".
std::optional<std::string> resolve_update_url(const ClientConfig& cfg);
// The account-creation page: PELMORA_SITE_URL (even empty), else the file's site, else the
// built-in site; trailing "/" removed, then "/en/conta/criar".
std::string resolve_site_url(const ClientConfig& cfg);

LoginEndpoint login_endpoint();
std::optional<std::string> update_url();
std::string site_url();

}  // namespace kavra::app
