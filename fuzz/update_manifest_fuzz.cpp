// The update manifest: any bytes through the reader and its path, name and version checks.
// The reader only ever sees text whose signature verified, but it must hold up regardless.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/manifest.hpp"
#include "update/version.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavra::update;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = kavra::update::parse_manifest(text);
  if (!manifest) return 0;
  // Whatever passed must hold what the checks promise.
  if (!is_allowed_installer_name(manifest->file) || !parse_version(manifest->version)) __builtin_trap();
  for (const PatchEntry& entry : manifest->patches) {
    if (!is_allowed_update_path(entry.path) || !is_allowed_update_path(entry.url)) __builtin_trap();
  }
  (void)is_newer_version(manifest->version);
  return 0;
}
