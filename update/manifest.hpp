#pragma once
// The update manifest: the signed text that describes the newest release.
//
// Lines "key = value"; a carriage return before the line feed is dropped and lines without
// "=" are ignored. Keys: version, file, size, sha256 (the last occurrence counts) and patch
// (accumulating, "path|size|sha256|url|gz size|gz sha256").

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "update/digest.hpp"

namespace kavra::update {

// One installed file of the new release, with its gzip-compressed copy.
struct PatchEntry {
  std::string path;  // relative to the installation folder, "/" between folders
  std::uint64_t size = 0;
  Sha256Digest sha256{};
  std::string url;  // relative to the manifest's folder, ends in ".gz"
  std::uint64_t gz_size = 0;
  Sha256Digest gz_sha256{};

  bool operator==(const PatchEntry&) const = default;
};

struct UpdateManifest {
  std::string version;
  std::string file;  // the full installer's name, beside the manifest
  std::uint64_t size = 0;
  Sha256Digest sha256{};
  std::vector<PatchEntry> patches;

  bool operator==(const UpdateManifest&) const = default;
};

// 1 to 256 bytes of ASCII letters, digits, ".", "_", "-" and "/", with no empty part and
// no part "." or ".." between the slashes.
bool is_allowed_update_path(std::string_view path);

// Letters, digits, ".", "_" and "-" only, not beginning with "." and ending in ".exe".
bool is_allowed_installer_name(std::string_view name);

// Reads and checks a manifest whose signature has already been verified; the error is the
// text callers log or show.
std::expected<UpdateManifest, std::string> parse_manifest(std::string_view text);

}  // namespace kavra::update
