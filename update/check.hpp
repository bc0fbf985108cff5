#pragma once
// Fetching the signed manifest, and the check thread's body.

#include <expected>
#include <string>
#include <string_view>

#include "update/http_agent.hpp"
#include "update/manifest.hpp"
#include "update/services.hpp"
#include "update/signature.hpp"
#include "update/status.hpp"

namespace kavra::update {

// Fetches the manifest and "<address>.sig", verifies the signature over the exact bytes
// received and only then parses the text.
std::expected<UpdateManifest, std::string> fetch_update_manifest(const HttpAgent& agent, std::string_view address,
                                                                 const ReleaseKey& key);

// The check: both fetches share the services' deadline. A failure logs
// "update check skipped: …" and leaves UpToDate; a newer release sets Available.
void run_update_check(const std::string& address, SharedStatus& status, const UpdateServices& services);

}  // namespace kavra::update
