/*
 * Turns the manifest's "key = value" lines into an UpdateManifest, or into the text of the first
 * problem found. The loop in parse_manifest collects the fields in any order and sends patch lines
 * to parse_patch; required fields are checked once the loop is done. File names and paths pass
 * through a narrow set of allowed characters, because they later become local paths and addresses.
 * The pieces of text handled on the way are views into the input, which must outlive the parsing.
 */
#include "update/manifest.hpp"

#include <optional>

#include "core/text.hpp"
#include "update/version.hpp"

namespace kavra::update {

namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

// Keeps empty parts, so n separators give n + 1 parts: "a||b" yields "a", "" and "b", and an empty
// text yields one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The fields are path, size, sha256, url, gz size and gz sha256, separated by '|'. The count is
// checked first because the code below indexes up to fields[5].
std::expected<PatchEntry, std::string> parse_patch(std::string_view value) {
  std::vector<std::string_view> fields = split(value, '|');
  if (fields.size() != 6) return std::unexpected("patch line needs 6 fields: " + std::string(value));
  for (std::string_view& field : fields) field = core::trim(field);
  PatchEntry entry;
  std::optional<std::uint64_t> size = core::parse_u64(fields[1]);
  if (!size) return std::unexpected("bad patch size: " + std::string(fields[1]));
  std::optional<Sha256Digest> sha = decode_digest(fields[2]);
  if (!sha) return std::unexpected("bad patch sha256: " + std::string(fields[2]));
  std::optional<std::uint64_t> gz_size = core::parse_u64(fields[4]);
  if (!gz_size) return std::unexpected("bad patch gz size: " + std::string(fields[4]));
  std::optional<Sha256Digest> gz_sha = decode_digest(fields[5]);
  if (!gz_sha) return std::unexpected("bad patch gz sha256: " + std::string(fields[5]));
  if (!is_allowed_update_path(fields[0])) {
    return std::unexpected("patch path not allowed: " + std::string(fields[0]));
  }
  // The url follows the same rule as a local path. As ':' is not an allowed character and empty
  // parts are refused, it can name neither a scheme nor, with "//", a host.
  if (!is_allowed_update_path(fields[3]) || !fields[3].ends_with(".gz")) {
    return std::unexpected("patch url not allowed: " + std::string(fields[3]));
  }
  entry.path = fields[0];
  entry.size = *size;
  entry.sha256 = *sha;
  entry.url = fields[3];
  entry.gz_size = *gz_size;
  entry.gz_sha256 = *gz_sha;
  return entry;
}

}  // namespace

bool is_allowed_update_path(std::string_view path) {
  if (path.empty() || path.size() > 256) return false;
  for (char c : path) {
    if (!is_name_char(c) && c != '/') return false;
  }
  // An empty part means a leading, trailing or doubled slash, as in "/a", "a/" or "a//b". Whole
  // parts are compared, so "a..b" passes while "a/../b" does not; an accepted path cannot climb
  // out of the folder it is joined to.
  for (std::string_view part : split(path, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  return true;
}

// With '/' not allowed, the name is a single path part. The suffix test is case-sensitive, and a
// bare ".exe" is refused for its leading dot.
bool is_allowed_installer_name(std::string_view name) {
  if (!name.ends_with(".exe") || name.starts_with('.')) return false;
  for (char c : name) {
    if (!is_name_char(c)) return false;
  }
  return true;
}

std::expected<UpdateManifest, std::string> parse_manifest(std::string_view text) {
  UpdateManifest manifest;
  std::optional<std::string> version;
  std::optional<std::string> file;
  std::optional<std::uint64_t> size;
  std::optional<Sha256Digest> sha256;
  for (std::string_view line : split(text, '\n')) {
    // Accepts Windows line ends as well.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The first '=' divides the line, so a value may contain more of them. Lines without one are
    // skipped, and so are unknown keys.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = core::trim(line.substr(0, eq));
    const std::string_view value = core::trim(line.substr(eq + 1));
    if (key == "version") {
      version = std::string(value);
    } else if (key == "file") {
      file = std::string(value);
    } else if (key == "size") {
      // For a repeated key the last line counts, even if its value does not parse: "size=5"
      // followed by "size=x" leaves size empty. Patch lines add up instead.
      size = core::parse_u64(value);
    } else if (key == "sha256") {
      sha256 = decode_digest(value);
    } else if (key == "patch") {
      std::expected<PatchEntry, std::string> entry = parse_patch(value);
      // One bad patch line rejects the whole manifest, even if the installer's fields are
      // complete.
      if (!entry) return std::unexpected(std::move(entry.error()));
      manifest.patches.push_back(std::move(*entry));
    }
  }
  if (!version) return std::unexpected(std::string("manifest has no version"));
  if (!file) return std::unexpected(std::string("manifest has no file"));
  if (!size) return std::unexpected(std::string("manifest has no size"));
  if (!sha256) return std::unexpected(std::string("manifest has no valid sha256"));
  if (!is_allowed_installer_name(*file)) return std::unexpected("manifest file name not allowed: " + *file);
  // The parsed version is used only as a check; the manifest keeps the text as written, without
  // the outer spaces.
  if (!parse_version(*version)) return std::unexpected("manifest version not understood: " + *version);
  manifest.version = std::move(*version);
  manifest.file = std::move(*file);
  manifest.size = *size;
  manifest.sha256 = *sha256;
  return manifest;
}

}  // namespace kavra::update
