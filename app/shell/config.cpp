/*
 * Reads client.cfg into optional fields and turns them into the login endpoint, the update address
 * and the account-creation page. The parser leaves a field absent when its line is missing, and
 * the resolve functions then lay the environment over the file and the built-in defaults under it.
 * Those functions take the parsed record as an argument; the three short ones at the end read the
 * file and pass it on.
 */
#include "app/shell/config.hpp"

#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "app/shell/settings_file.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view kConfigLogTarget = "kavra_app";

// Removes the whole run: "a///" becomes "a", and "/" becomes empty.
std::string without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

ClientConfig parse_client_cfg(std::string_view text, UnusedLines* unused) {
  ClientConfig cfg;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break leaves nothing over, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    line = core::trim(line);
    if (line.starts_with('#')) continue;
    if (line.empty()) continue;
    // The first "=" splits, so a value may hold more of them: "update=x=y" gives the value "x=y".
    // A key other than the four below is passed over without a note.
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      if (unused != nullptr) unused->note(number, "no \"=\"");
      continue;
    }
    std::string_view key = core::trim(line.substr(0, eq));
    std::string_view value = core::trim(line.substr(eq + 1));

    if (key == "host") {
      cfg.host = std::string(value);
    } else if (key == "port") {
      // A bad port line cancels an earlier good one.
      cfg.port = core::parse_u16(value);
      if (!cfg.port && unused != nullptr) unused->note(number, "not a port number");
    } else if (key == "site") {
      cfg.site = without_trailing_slashes(value);
    } else if (key == "update") {
      // An empty value also clears an earlier update line, so the field is never present and
      // empty.
      cfg.update = value.empty() ? std::nullopt : std::optional<std::string>(value);
    }
  }
  return cfg;
}

ClientConfig read_client_cfg_in(const std::filesystem::path& data_folder) {
  const std::filesystem::path path = data_folder / "client.cfg";
  std::optional<std::string> text = settings_text_or_warn(path, kConfigLogTarget);
  if (!text) return {};
  UnusedLines unused;
  ClientConfig cfg = parse_client_cfg(*text, &unused);
  warn_unused_lines(path, unused, kConfigLogTarget);
  return cfg;
}

ClientConfig read_client_cfg() {
  std::optional<std::filesystem::path> data = portable_data_dir();
  if (!data) return {};
  return read_client_cfg_in(*data);
}

LoginEndpoint resolve_login_endpoint(const ClientConfig& cfg) {
  LoginEndpoint endpoint;
  if (std::optional<std::string> host = env_text("PELMORA_LOGIN_HOST")) {
    endpoint.host = *host;
  } else {
    endpoint.host = cfg.host.value_or(std::string(k_default_login_host));
  }
  std::optional<std::uint16_t> port;
  if (std::optional<std::string> text = env_text("PELMORA_LOGIN_PORT")) {
    port = core::parse_u16(*text);
  }
  // A port variable that does not parse counts as unset: with "abc" there and 7200 in the file the
  // result is 7200, and with neither it is 7171.
  endpoint.port = port.or_else([&] { return cfg.port; }).value_or(k_default_login_port);
  return endpoint;
}

std::optional<std::string> resolve_update_url(const ClientConfig& cfg) {
  std::optional<std::string> chosen = env_text("PELMORA_UPDATE_URL");
  if (!chosen || chosen->empty()) chosen = cfg.update;
  // Byte for byte: the updater only ever speaks HTTPS.
  if (!chosen || !chosen->starts_with("https://")) return std::nullopt;
  return chosen;
}

std::string resolve_site_url(const ClientConfig& cfg) {
  std::string site;
  if (std::optional<std::string> text = env_text("PELMORA_SITE_URL")) {
    site = *text;
  } else {
    site = cfg.site.value_or(std::string(k_default_site));
  }
  // The variable's text has not been through the parser, so the slashes are removed here too; the
  // path brings its own leading "/".
  return without_trailing_slashes(site) + std::string(k_account_creation_path);
}

LoginEndpoint login_endpoint() { return resolve_login_endpoint(read_client_cfg()); }
std::optional<std::string> update_url() { return resolve_update_url(read_client_cfg()); }
std::string site_url() { return resolve_site_url(read_client_cfg()); }

}  // namespace kavra::app
