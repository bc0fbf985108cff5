/*
 * Puts a staged release in place when the client starts again. apply_staged_update first has
 * checked_staging confirm that the argument names a real staging folder of this very installation,
 * then move_staged_files walks it recursively, and the folder is removed last. Problems with
 * single files are logged and do not end the walk.
 */
#include "update/staged.hpp"

#include "core/log.hpp"
#include "core/text.hpp"
#include "platform/paths.hpp"
#include "update/files.hpp"
#include "update/version.hpp"

namespace kavra::update {

namespace fs = std::filesystem;

namespace {

constexpr const char* k_target = "kavra_app::updater";
constexpr std::string_view k_prefix = ".update-";

// The staging folder as a checked, link-free path directly inside `install_dir`; none when
// the argument names anything else.
std::optional<fs::path> checked_staging(const fs::path& staging, const fs::path& install_dir) {
  std::error_code ec;
  fs::path given = staging.is_absolute() ? staging : fs::absolute(staging, ec);
  if (ec) return std::nullopt;
  given = given.lexically_normal();
  // A trailing slash leaves an empty file name after normalizing: "/opt/app/.update-1.2.0/" must
  // lose it before ".update-1.2.0" can be read as the name.
  if (!given.has_filename()) given = given.parent_path();
  const std::string name = given.filename().string();
  if (!name.starts_with(k_prefix) || !parse_version(std::string_view(name).substr(k_prefix.size())) ||
      core::trim(name) != name) {
    return std::nullopt;
  }
  // Only the parent is resolved. Resolving the whole path would follow a link in the last part and
  // hide it from the symlink_status test below.
  const fs::path parent = fs::canonical(given.parent_path(), ec);
  if (ec) return std::nullopt;
  const fs::path install = fs::canonical(install_dir, ec);
  if (ec || parent != install) return std::nullopt;
  const fs::path checked = parent / name;
  if (fs::symlink_status(checked, ec).type() != fs::file_type::directory || ec) return std::nullopt;
  return checked;
}

}  // namespace

void move_staged_files(const fs::path& root, const fs::path& folder, const fs::path& install_dir) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    // Always relative to `root`, which stays the same through the recursion: "<root>/data/a.bin"
    // gives "data/a.bin" at any depth.
    const fs::path relative = entry.path().lexically_relative(root);
    const fs::file_type type = entry.symlink_status(ec).type();
    if (type == fs::file_type::directory) {
      move_staged_files(root, entry.path(), install_dir);
      continue;
    }
    if (type != fs::file_type::regular) {
      log::warn(k_target, "could not apply {}: not a regular file", relative.generic_string());
      continue;
    }
    const fs::path target = install_dir / relative;
    std::error_code ignored;
    fs::create_directories(target.parent_path(), ignored);
    // A replaced file keeps its permissions (a program stays runnable); a new one keeps the staged
    // file's.
    const fs::file_status old = fs::symlink_status(target, ignored);
    // One rename replaces the old file atomically: nothing is deleted first.
    fs::rename(entry.path(), target, ec);
    if (ec) {
      log::warn(k_target, "could not apply {}: {}", relative.generic_string(), ec.message());
      continue;
    }
    // `old` had to be read before the rename, as the path now names the new file. A missing target
    // or a link is not a regular file there, so nothing is copied from it.
    if (fs::is_regular_file(old)) fs::permissions(target, old.permissions(), fs::perm_options::replace, ignored);
  }
}

void apply_staged_update(const fs::path& staging, const fs::path& exe) {
  const fs::path install_dir = exe.parent_path();
  if (exe.empty() || install_dir.empty()) return;
  std::optional<fs::path> checked = checked_staging(staging, install_dir);
  if (!checked) {
    log::warn(k_target, "--apply-staged ignored: {} is not inside {}", staging.string(), install_dir.string());
    return;
  }
  // The walk uses the resolved paths from checked_staging, not the argument as given.
  move_staged_files(*checked, *checked, checked->parent_path());
  // By now the tree holds emptied folders and whatever could not be moved; all of it goes.
  remove_tree(*checked);
  const std::string exe_name = exe.filename().string();
  if (core::is_valid_utf8(exe_name)) {
    std::error_code ignored;
    fs::remove(install_dir / (exe_name + ".old"), ignored);
  }
  log::info(k_target, "staged update applied from {}", staging.string());
}

void apply_staged_update(const fs::path& staging) {
  std::expected<fs::path, std::string> exe = platform::executable_path();
  if (!exe) return;
  apply_staged_update(staging, *exe);
}

}  // namespace kavra::update
