#include "app/frame/markers_file.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "app/shell/character_files.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view kLogTarget = "kavra_app";
}  // namespace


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
  marker.floor = static_cast<std::int8_t>(*fields[2]);
  marker.icon = std::min<std::uint8_t>(*icon, 9);
  if (second_bar != std::string_view::npos) marker.description = std::string(rest.substr(second_bar + 1));
  return marker;
}

std::vector<MinimapMarker> parse_markers(std::string_view text, core::UnusedLines* unused) {
  std::vector<MinimapMarker> markers;
  std::size_t number = 0;
  for (std::string_view line : settings_lines(text)) {
    ++number;
    if (std::optional<MinimapMarker> marker = parse_marker_line(line)) {
      markers.push_back(std::move(*marker));
    } else if (unused != nullptr && !core::trim(line).empty()) {
      unused->note(number, "not a marker");
    }
  }
  return markers;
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
