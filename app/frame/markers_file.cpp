#include "app/frame/markers_file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "app/shell/character_files.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view kLogTarget = "kavra_app";
namespace fs = std::filesystem;

// The whole file as it is when it is a regular file within the settings size, UTF-8 or not. The
// size is checked before reading, so a huge file is never read into memory.
std::optional<std::string> raw_settings_bytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  if (const std::uintmax_t size = fs::file_size(path, ec); ec || size > core::kMaxSettingsFileBytes) {
    return std::nullopt;
  }
  std::expected<std::string, std::string> bytes = core::read_file(path);
  if (!bytes || bytes->size() > core::kMaxSettingsFileBytes) return std::nullopt;
  return std::move(*bytes);
}
}  // namespace

LoadedMarkers load_minimap_markers(std::string_view character_name) {
  const fs::path path = markers_file_path(character_name);
  std::expected<std::optional<std::string>, std::string> text = read_settings_text(path);
  std::string usable;
  if (text) {
    if (!*text) return LoadedMarkers{};
    usable = std::move(**text);
  } else if (std::optional<std::string> bytes = raw_settings_bytes(path); bytes && !core::is_valid_utf8(*bytes)) {
    // Text that is not UTF-8 throughout still holds good lines; only a file that cannot be read at
    // all is kept away from the saves.
    usable = std::move(*bytes);
  } else {
    log::warn(kLogTarget, "couldn't load minimap markers: {}; it is left as it is", text.error());
    return LoadedMarkers{{}, true};
  }
  // The next save writes only the markers read, so the lines passed over are named now.
  UnusedLines unused;
  LoadedMarkers loaded{parse_markers(usable, &unused), false};
  warn_unused_lines(path, unused, kLogTarget);
  return loaded;
}

std::string write_markers(std::span<const MinimapMarker> markers) {
  std::string text;
  for (const MinimapMarker& marker : markers) {
    text += fmt::format("{},{},{}|{}|{}\n", marker.x, marker.y, marker.z, marker.icon, one_line(marker.description));
  }
  return text;
}

namespace {

// Calls `piece` for each part of `text` between the separators.
template <class F>
void for_each_field(std::string_view text, char separator, F piece) {
  while (true) {
    const std::size_t at = text.find(separator);
    piece(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<MinimapMarker> parse_marker_line(std::string_view line) {
  const std::size_t first_bar = line.find('|');
  if (first_bar == std::string_view::npos) return std::nullopt;
  const std::string_view rest = line.substr(first_bar + 1);
  const std::size_t second_bar = rest.find('|');
  const std::optional<std::uint8_t> icon = core::parse_u8(core::trim(rest.substr(0, second_bar)));
  if (!icon) return std::nullopt;

  std::array<std::optional<std::int32_t>, 3> fields{};
  std::size_t count = 0;
  for_each_field(line.substr(0, first_bar), ',', [&](std::string_view field) {
    if (count < fields.size()) fields[count] = core::parse_i32(core::trim(field));
    ++count;
  });
  if (count < fields.size() || !fields[0] || !fields[1] || !fields[2]) return std::nullopt;
  if (*fields[2] < -128 || *fields[2] > 127) return std::nullopt;

  MinimapMarker marker;
  marker.x = *fields[0];
  marker.y = *fields[1];
  marker.z = static_cast<std::int8_t>(*fields[2]);
  marker.icon = std::min<std::uint8_t>(*icon, 9);
  if (second_bar != std::string_view::npos) marker.description = std::string(rest.substr(second_bar + 1));
  return marker;
}

std::vector<MinimapMarker> parse_markers(std::string_view text, core::UnusedLines* unused) {
  std::vector<MinimapMarker> markers;
  std::size_t number = 0;
  for (std::string_view line : split_lines(text)) {
    ++number;
    if (!core::is_valid_utf8(line)) {
      if (unused != nullptr) unused->note(number, "not UTF-8 text");
    } else if (std::optional<MinimapMarker> marker = parse_marker_line(line)) {
      markers.push_back(std::move(*marker));
    } else if (unused != nullptr && !core::trim(line).empty()) {
      unused->note(number, "not a marker");
    }
  }
  return markers;
}

MarkersSave save_minimap_markers(std::span<const MinimapMarker> markers, std::string_view character_name,
                                 bool file_unreadable) {
  if (character_name.empty()) return MarkersSave::NoCharacter;
  const fs::path path = markers_file_path(character_name);
  if (file_unreadable) {
    log::warn(kLogTarget, "couldn't save minimap markers to {}: it could not be read and is kept", path.string());
    return MarkersSave::FileKept;
  }
  if (!create_layout_dir(layout_dir(), kLogTarget)) return MarkersSave::NoFolder;
  // The load read this file (dropping lines it could not use), so it is replaced even when some of
  // its bytes are not UTF-8; a symbolic link is followed to the file it names.
  std::error_code ec;
  fs::path target = path;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    target = fs::canonical(path, ec);
  } else {
    ec.clear();  // a missing file is simply made
  }
  std::expected<void, std::string> written =
      ec ? std::unexpected(ec.message()) : core::write_file_atomic(target, write_markers(markers));
  if (!written) {
    log::warn(kLogTarget, "couldn't save minimap markers to {}: {}", path.string(), written.error());
    return MarkersSave::WriteFailed;
  }
  return MarkersSave::Written;
}

}  // namespace kavra::app
