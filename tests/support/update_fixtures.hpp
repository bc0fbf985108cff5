#pragma once
// Writers of update-service fixtures: gzip bodies, digests and manifest texts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::test {

// The bytes compressed as one gzip member.
std::string gzip_bytes(std::string_view data);
// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view data);

// One changed file of a release: its installed path, its contents and where its gzip lies.
struct PatchFile {
  std::string path;
  std::string contents;
  std::string url;  // relative to the manifest; defaults to path + ".gz"
};

// A manifest text with valid fields for an installer of the given bytes and patch lines
// for the given files.
std::string manifest_text(std::string_view version, std::string_view installer_name, std::string_view installer,
                          const std::vector<PatchFile>& patches = {});
// One patch line's value.
std::string patch_value(const PatchFile& file);

}  // namespace kavra::test
