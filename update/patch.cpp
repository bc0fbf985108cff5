/*
 * Prepares a release by fetching only the files whose installed copy no longer matches the
 * manifest. stage_patch_update locates the running executable, collects the changed entries and
 * hands them one at a time to stage_entry, which downloads, checks, inflates and checks again. One
 * byte count runs through all entries by reference and feeds the shared status. Installed files
 * are only read here; the new ones wait in the staging folder for a later step.
 */
#include "update/patch.hpp"

#include <zlib.h>

#include <fstream>
#include <limits>
#include <vector>

#include "core/log.hpp"
#include "core/text.hpp"
#include "update/address.hpp"
#include "update/files.hpp"

namespace kavra::update {

namespace fs = std::filesystem;

namespace {

// Comparing b with the room left above a cannot overflow itself: with a at the maximum minus 1 and
// b = 3 the room is 1, so the result is the maximum and not a wrapped 1.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Downloads one entry's compressed file into `compressed` and inflates it to `target`.
std::expected<void, std::string> stage_entry(const HttpAgent& agent, const std::string& base, const PatchEntry& entry,
                                             const fs::path& compressed, const fs::path& target, std::uint64_t& done,
                                             std::uint64_t total, const std::string& version, SharedStatus& status) {
  std::expected<std::string, std::string> address = resolve_address(base, entry.url);
  if (!address) return std::unexpected("download failed: " + address.error());
  std::expected<NewFile, std::string> file = NewFile::create(compressed, 0600);
  if (!file) return std::unexpected("could not save: " + file.error());
  Sha256 sha;
  std::uint64_t received = 0;
  // Hash, file and count take in the same chunk, so the download needs no second pass to be
  // checked. `done` belongs to the caller and carries on between entries: after a first entry of
  // 100 bytes, a 10-byte chunk of the second reports 110.
  const ChunkSink sink = [&](std::span<const std::uint8_t> chunk) -> std::expected<void, std::string> {
    sha.update(chunk);
    if (std::expected<void, std::string> w = file->write(chunk); !w)
      return std::unexpected("could not save: " + w.error());
    received += chunk.size();
    done = saturating_add(done, chunk.size());
    status.set(status::Downloading{done, total, version});
    return {};
  };
  // The limit is one above the declared size; the saturating sum keeps a size at the maximum from
  // becoming a limit of 0.
  std::expected<void, TransferError> fetched = agent.download(*address, saturating_add(entry.gz_size, 1), sink);
  if (!fetched) {
    switch (fetched.error().kind) {
      case TransferError::Kind::Request:
        return std::unexpected("download failed: " + fetched.error().text);
      case TransferError::Kind::Read:
        return std::unexpected("download interrupted: " + fetched.error().text);
      // The sink's errors already begin with "could not save", so this text goes on without
      // another prefix.
      case TransferError::Kind::Sink:
        return std::unexpected(fetched.error().text);
    }
  }
  if (std::expected<void, std::string> closed = file->close(); !closed) {
    return std::unexpected("could not save: " + closed.error());
  }
  // Size and digest of the compressed copy must both match before inflate_file gets to work on it.
  if (received != entry.gz_size || sha.finish() != entry.gz_sha256) {
    return std::unexpected(std::string("the downloaded file is damaged"));
  }
  std::expected<ByteCount, std::string> inflated = inflate_file(compressed, target, entry.size);
  std::error_code ignored;
  // Removed before the result is examined, so the compressed copy goes whether inflating worked or
  // not.
  fs::remove(compressed, ignored);
  if (!inflated) return std::unexpected(std::move(inflated.error()));
  if (inflated->bytes != entry.size || inflated->digest != entry.sha256) {
    return std::unexpected(std::string("the inflated file does not match the manifest"));
  }
  return {};
}

}  // namespace

bool installed_file_differs(const fs::path& install_dir, const PatchEntry& entry) {
  std::ifstream in(install_dir / entry.path, std::ios::binary);
  if (!in) return true;
  std::vector<char> buffer(k_transfer_buffer);
  Sha256 sha;
  std::uint64_t bytes = 0;
  // The last read normally comes up short and sets the fail bit, but gcount still tells how many
  // bytes arrived; they are hashed before the condition ends the loop.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.bad()) return true;
    const auto n = static_cast<std::size_t>(in.gcount());
    sha.update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()), n));
    bytes += n;
  }
  return !(bytes == entry.size && sha.finish() == entry.sha256);
}

std::expected<StagedPatch, std::string> stage_patch_update(const HttpAgent& agent, const std::string& address,
                                                           const UpdateManifest& manifest, SharedStatus& status,
                                                           const UpdateServices& services) {
  StagedPatch staged;
  std::expected<fs::path, std::string> exe = services.current_exe();
  if (!exe) return std::unexpected("current exe: " + exe.error());
  staged.exe = *exe;
  const std::string name = staged.exe.filename().string();
  if (name.empty() || !core::is_valid_utf8(name)) return std::unexpected(std::string("current exe has no name"));
  staged.install_dir = staged.exe.parent_path();
  if (staged.install_dir.empty()) return std::unexpected(std::string("current exe has no folder"));

  const std::string lower_name = core::ascii_lower(name);
  const PatchEntry* exe_entry = nullptr;
  for (const PatchEntry& entry : manifest.patches) {
    if (core::ascii_lower(entry.path) == lower_name) {
      exe_entry = &entry;
      break;
    }
  }
  // A manifest without an entry for the running executable cannot be used as a patch;
  // run_update_download turns to the installer on this error.
  if (exe_entry == nullptr) return std::unexpected(name + " is not a file this manifest patches");
  staged.exe_entry = exe_entry->path;

  std::vector<const PatchEntry*> changed;
  std::uint64_t total = 0;
  for (const PatchEntry& entry : manifest.patches) {
    if (!installed_file_differs(staged.install_dir, entry)) continue;
    changed.push_back(&entry);
    total = saturating_add(total, entry.gz_size);
    // Comparing addresses works because both loops walk manifest.patches by reference.
    if (&entry == exe_entry) staged.exe_staged = true;
  }
  if (changed.empty()) return std::unexpected(std::string("every installed file already matches the new version"));
  log::info("kavra_app::updater", "patch update: {} of {} files changed ({} bytes compressed)", changed.size(),
            manifest.patches.size(), total);

  staged.staging = staged.install_dir / (".update-" + manifest.version);
  // Leftovers of an earlier attempt at the same version must go first, or they would be moved into
  // the installation along with the new files.
  remove_tree(staged.staging);
  std::error_code ec;
  fs::create_directories(staged.staging, ec);
  if (ec) return std::unexpected("could not stage under the install folder: " + ec.message());

  // The compressed copies wait in a private folder of their own, outside the staged tree.
  std::expected<fs::path, std::string> parts = make_private_dir(services.temp_dir(), "pelmora-patch-");
  if (!parts) {
    remove_tree(staged.staging);
    return std::unexpected("could not save: " + parts.error());
  }
  std::uint64_t done = 0;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    const PatchEntry& entry = *changed[i];
    const fs::path target = staged.staging / entry.path;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      remove_tree(*parts);
      return std::unexpected("stage " + entry.path + ": " + ec.message());
    }
    // Named by index, so entries such as "data/a.bin" and "maps/a.bin" cannot clash in this flat
    // folder.
    const fs::path compressed = *parts / (std::to_string(i) + ".part.gz");
    std::expected<void, std::string> ok =
        stage_entry(agent, address, entry, compressed, target, done, total, manifest.version, status);
    if (!ok) {
      remove_tree(*parts);
      remove_tree(staged.staging);
      return std::unexpected(entry.path + ": " + ok.error());
    }
  }
  remove_tree(*parts);
  return staged;
}

}  // namespace kavra::update
