#include "app/frame/markers_file.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/shell/character_files.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view kLogTarget = "kavra_app";
}  // namespace

std::optional<MinimapMarker> parse_marker_line(std::string_view line) {
  const std::size_t first_bar = line.find('|');
  if (first_bar == std::string_view::npos) return std::nullopt;
  const std::string_view place = line.substr(0, first_bar);
  const std::string_view rest = line.substr(first_bar + 1);
  const std::size_t second_bar = rest.find('|');
  const std::optional<std::uint8_t> icon = core::parse_u8(core::trim(rest.substr(0, second_bar)));
  if (!icon) return std::nullopt;

  std::string_view fields[3];
  std::string_view left = place;
  for (std::string_view& field : fields) {
    const std::size_t comma = left.find(',');
    field = core::trim(left.substr(0, comma));
    if (comma == std::string_view::npos) {
      if (&field != &fields[2]) return std::nullopt;
      break;
    }
    left = left.substr(comma + 1);
  }
  const std::optional<std::int32_t> x = core::parse_i32(fields[0]);
  const std::optional<std::int32_t> y = core::parse_i32(fields[1]);
  const std::optional<std::int32_t> z = core::parse_i32(fields[2]);
  if (!x || !y || !z || *z < -128 || *z > 127) return std::nullopt;

  MinimapMarker marker;
  marker.x = *x;
  marker.y = *y;
  // Floors are 0 to 15; a negative floor keeps its byte.
  marker.floor = static_cast<std::uint8_t>(static_cast<std::int8_t>(*z));
  marker.icon = std::min<std::uint8_t>(*icon, 9);
  if (second_bar != std::string_view::npos) marker.description = std::string(rest.substr(second_bar + 1));
  return marker;
}

std::vector<MinimapMarker> parse_markers(std::string_view text) {
  std::vector<MinimapMarker> markers;
  for (std::string_view line : settings_lines(text)) {
    if (std::optional<MinimapMarker> marker = parse_marker_line(line)) markers.push_back(std::move(*marker));
  }
  return markers;
}

std::vector<MinimapMarker> load_minimap_markers(std::string_view character_name) {
  if (std::optional<std::string> text = settings_text_or_none(markers_file_path(character_name))) {
    return parse_markers(*text);
  }
  return {};
}

std::string write_markers(std::span<const MinimapMarker> markers) {
  std::string text;
  for (const MinimapMarker& marker : markers) {
    text += fmt::format("{},{},{}|{}|{}\n", marker.x, marker.y, marker.floor, marker.icon, one_line(marker.description));
  }
  return text;
}

MarkersSave save_minimap_markers(std::span<const MinimapMarker> markers, std::string_view character_name) {
  if (character_name.empty()) return MarkersSave::NoCharacter;
  if (!create_layout_dir(layout_dir(), kLogTarget)) return MarkersSave::NoFolder;
  const std::filesystem::path path = markers_file_path(character_name);
  if (auto written = replace_settings_file(path, write_markers(markers)); !written) {
    log::warn(kLogTarget, "couldn't save minimap markers to {}: {}", path.string(), written.error());
    return MarkersSave::WriteFailed;
  }
  return MarkersSave::Written;
}

}  // namespace kavra::app
