/*
 * Fetches the installer into a new private folder and accepts it only if its length and SHA-256
 * match the manifest. Each chunk passes through a sink that hashes it, writes it and publishes the
 * progress, so the file need not be read again for the check. Once the folder exists, a reported
 * failure removes it. On success the folder stays until remove_installer is called with the
 * returned path.
 */
#include "update/installer.hpp"

#include "update/address.hpp"
#include "update/files.hpp"

namespace kavra::update {

namespace fs = std::filesystem;

namespace {
// Creation and removal both rely on this prefix: remove_installer recognises its folder by it.
constexpr const char* k_installer_folder_prefix = "pelmora-installer-";
}  // namespace

std::expected<fs::path, std::string> download_to_file(const HttpAgent& agent, const std::string& address,
                                                      const UpdateManifest& manifest, SharedStatus& status,
                                                      const UpdateServices& services) {
  std::expected<std::string, std::string> source = resolve_address(address, manifest.file);
  if (!source) return std::unexpected("Download failed: " + source.error());
  std::expected<fs::path, std::string> folder = make_private_dir(services.temp_dir(), k_installer_folder_prefix);
  if (!folder) return std::unexpected("Could not save the update: " + folder.error());
  // parse_manifest admits no file name with a slash, so the target lies directly in the new
  // folder.
  const fs::path target = *folder / manifest.file;
  // The owner's execute bit lets the file be started later.
  std::expected<NewFile, std::string> file = NewFile::create(target, 0700);
  if (!file) {
    remove_tree(*folder);
    return std::unexpected("Could not save the update: " + file.error());
  }
  Sha256 sha;
  std::uint64_t received = 0;
  const ChunkSink sink = [&](std::span<const std::uint8_t> chunk) -> std::expected<void, std::string> {
    sha.update(chunk);
    if (std::expected<void, std::string> w = file->write(chunk); !w) {
      // Already the player's full message, since the Sink case below passes it on without a
      // prefix.
      return std::unexpected("Could not save the update: " + w.error());
    }
    received += chunk.size();
    status.set(status::Downloading{received, manifest.size, manifest.version});
    return {};
  };
  // One byte more than expected reveals an oversized body: for size 1000 the limit is 1001, so a
  // 5000-byte body stops at 1001 and fails the comparison. UINT64_MAX is kept as it is, because
  // adding 1 would wrap to 0.
  const std::uint64_t limit = manifest.size == UINT64_MAX ? manifest.size : manifest.size + 1;
  std::expected<void, TransferError> fetched = agent.download(*source, limit, sink);
  // Closed before the outcome is judged, so an error at closing is noticed and the file is no
  // longer open when its folder is removed.
  std::expected<void, std::string> closed = file->close();
  std::string failure;
  if (!fetched) {
    switch (fetched.error().kind) {
      case TransferError::Kind::Request:
        failure = "Download failed: " + fetched.error().text;
        break;
      case TransferError::Kind::Read:
        failure = "Download interrupted: " + fetched.error().text;
        break;
      case TransferError::Kind::Sink:
        failure = fetched.error().text;
        break;
    }
  } else if (!closed) {
    failure = "Could not save the update: " + closed.error();
  } else if (received != manifest.size || sha.finish() != manifest.sha256) {
    failure = "The downloaded file is damaged. Try again.";
  }
  if (!failure.empty()) {
    remove_tree(*folder);
    return std::unexpected(failure);
  }
  return target;
}

// Works from the parent folder's name: a file in a folder with the prefix takes the whole folder
// with it, while for another path nothing is deleted.
void remove_installer(const fs::path& installer) {
  const fs::path folder = installer.parent_path();
  // Only ever the private folder made above.
  if (folder.filename().string().starts_with(k_installer_folder_prefix)) remove_tree(folder);
}

}  // namespace kavra::update
