#pragma once
// The character's minimap markers file, layout_dir()/<stem>.markers: one marker a line,
// "x,y,floor|icon|description", the description kept on its line (line breaks become blanks).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <string>
#include <string_view>

namespace kavra::app {

// FIXME: the minimap's marker record replaces this when the game windows exist.
// One minimap marker of the character's markers file.
struct MinimapMarker {
  std::string description;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t floor = 0;
  std::uint8_t icon = 0;
  friend bool operator==(const MinimapMarker&, const MinimapMarker&) = default;
};

// One line of the file: "x,y,z|icon|description" with x and y signed 32-bit, z a signed byte (each
// trimmed, an optional sign), the icon 0 to 255 (trimmed, an optional "+"; kept as at most 9) and the
// description untrimmed after the second "|" (empty without one). Nothing when the line does not read.
std::optional<MinimapMarker> parse_marker_line(std::string_view line);
// The markers of a file's text in line order; lines that do not read are passed over.
std::vector<MinimapMarker> parse_markers(std::string_view text);
// The character's markers file, or no markers when it cannot be read.
std::vector<MinimapMarker> load_minimap_markers(std::string_view character_name);

// The file's text for these markers, in list order.
std::string write_markers(std::span<const MinimapMarker> markers);

enum class MarkersSave {
  Written,
  // No character is set (the map preview): there is no file of anyone's to write.
  NoCharacter,
  // The layout folder could not be made; logged.
  NoFolder,
  // The file could not be written; logged.
  WriteFailed,
};

// Rewrites the character's markers file, making the layout folder first. Failures are logged as
// warnings; the markers in memory are the caller's and stay as they are.
MarkersSave save_minimap_markers(std::span<const MinimapMarker> markers, std::string_view character_name);

}  // namespace kavra::app
