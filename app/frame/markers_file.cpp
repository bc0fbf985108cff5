#include "app/frame/markers_file.hpp"

#include <fmt/format.h>

#include "app/shell/character_files.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view kLogTarget = "kavra_app";
}  // namespace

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
