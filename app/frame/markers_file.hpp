#pragma once
// The character's minimap markers file, layout_dir()/<stem>.markers: one marker a line,
// "x,y,floor|icon|description", the description kept on its line (line breaks become blanks).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::app {

// One minimap marker: an icon with a description that the player placed on a map position.
struct MinimapMarker {
  std::string description;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int8_t z = 0;
  std::uint8_t icon = 0;  // index into the minimap's marker icons, at most 9
  friend bool operator==(const MinimapMarker&, const MinimapMarker&) = default;
};

// The markers read when the character entered the world.
struct LoadedMarkers {
  std::vector<MinimapMarker> markers;
  // The file is there but could not be read: the saves of this session leave it as it is, so that
  // markers it may still hold are not replaced by the few added since.
  bool file_unreadable = false;
};

// The character's markers file. A missing file holds no markers; lines that are not UTF-8 or not
// markers are passed over and named in one warning; a file that cannot be read at all (or is larger
// than a settings file may be) gives no markers and is marked.
LoadedMarkers load_minimap_markers(std::string_view character_name);

// The file's text for these markers, in list order.
std::string write_markers(std::span<const MinimapMarker> markers);

// One line of the file: "x,y,z|icon|description". The position's first three ","-separated fields,
// each trimmed, are x and y (32-bit) and z (-128 to 127), each with an optional sign; further fields
// are ignored. The icon runs to the second "|" or the line's end, trimmed, 0 to 255 with one optional
// "+", and is stored as at most 9. The description is the rest after the second "|", untrimmed.
std::optional<MinimapMarker> parse_marker_line(std::string_view line);
// The markers of a file's text in line order (a "\r" before a line feed dropped); lines that are not
// UTF-8 or not markers are passed over and noted in `unused` when given.
std::vector<MinimapMarker> parse_markers(std::string_view text, core::UnusedLines* unused = nullptr);

enum class MarkersSave {
  Written,
  // No character is set (the map preview): there is no file of anyone's to write.
  NoCharacter,
  // The layout folder could not be made; logged.
  NoFolder,
  // The file could not be written; logged.
  WriteFailed,
  // The file could not be read when the character entered the world and is left as it is.
  FileKept,
};

// Rewrites the character's markers file, making the layout folder first, unless the file was found
// unreadable (`file_unreadable` of the load). Failures are logged as warnings; the markers in
// memory are the caller's and stay as they are.
MarkersSave save_minimap_markers(std::span<const MinimapMarker> markers, std::string_view character_name,
                                 bool file_unreadable = false);

}  // namespace kavra::app
