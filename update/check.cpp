/*
 * Fetches a manifest with its signature and turns the outcome into the status that the updater
 * shares. Each step of the fetch stops at the first failure and passes its error text up;
 * run_update_check ends that chain by logging the text and setting a status.
 */
#include "update/check.hpp"

#include "core/log.hpp"
#include "core/version.hpp"
#include "update/version.hpp"

namespace kavra::update {

std::expected<UpdateManifest, std::string> fetch_update_manifest(const HttpAgent& agent, std::string_view address,
                                                                 const ReleaseKey& key) {
  std::expected<std::string, std::string> text = agent.get_text(address);
  if (!text) return std::unexpected(std::move(text.error()));
  std::expected<std::string, std::string> signature = agent.get_text(std::string(address) + ".sig");
  if (!signature) return std::unexpected(std::move(signature.error()));
  std::expected<void, std::string> verified = verify_manifest_signature(*text, *signature, key);
  if (!verified) return std::unexpected(std::move(verified.error()));
  return parse_manifest(*text);
}

void run_update_check(const std::string& address, SharedStatus& status, const UpdateServices& services) {
  // The deadline is one point in time, not an allowance per request: of 10 seconds, a first fetch
  // that takes 4 leaves 6 for the second.
  const HttpAgent agent(agent_settings(services, std::chrono::steady_clock::now() + services.check_deadline));
  std::expected<UpdateManifest, std::string> manifest =
      fetch_update_manifest(agent, address, services.trust.release_key);
  if (!manifest) {
    log::warn("kavra_app::updater", "update check skipped: {}", manifest.error());
    status.set(status::UpToDate{});
    return;
  }
  if (is_newer_version(manifest->version)) {
    // The version is logged before the next line moves the manifest away.
    log::info("kavra_app::updater", "client {} is outdated (latest {}), asking", core::k_version, manifest->version);
    status.set(status::Available{std::move(*manifest)});
  } else {
    log::info("kavra_app::updater", "client {} is up to date (latest {})", core::k_version, manifest->version);
    status.set(status::UpToDate{});
  }
}

}  // namespace kavra::update
