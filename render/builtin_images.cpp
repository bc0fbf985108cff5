/*
 * Looks up images embedded in the program, by exact name or as a family sharing a name prefix.
 * Both kinds of lookup walk one generated table and hand out spans instead of copies. A fixed
 * image or family that is not there aborts the program; find_builtin_image() instead reports a
 * missing name to its caller.
 */
#include "render/builtin_images.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kavra::render {

namespace detail {
// Defined by the generated source (tools/CMakeLists.txt).
extern const kavra::embedded::File builtin_image_files[];
extern const std::size_t builtin_image_files_count;
}  // namespace detail

namespace {

struct FamilyRange {
  std::string_view prefix;
  std::size_t expected;
};

// Indexed by the value of IconFamily, so the rows must keep the order of its enumerators.
constexpr std::array<FamilyRange, 6> families{{
    {"slot_placeholder_", 10},
    {"condition_", 8},
    {"minimap_flag_", 10},
    {"combat_control_", 12},
    {"vip_", 10},
    {"creature_marker_", 15},
}};

std::span<const BuiltinImage> all() { return {detail::builtin_image_files, detail::builtin_image_files_count}; }

std::span<const std::uint8_t> required(std::string_view name) {
  if (auto bytes = find_builtin_image(name)) return *bytes;
  // The generator and this table are built together; a missing entry is a broken build.
  std::fprintf(stderr, "built-in image %.*s is missing from the generated table\n", int(name.size()), name.data());
  std::abort();
}

}  // namespace

std::span<const std::uint8_t> title_art_jpeg() { return required("title_art.jpg"); }
std::span<const std::uint8_t> window_icon_png() { return required("window_icon.png"); }
std::span<const std::uint8_t> background_tile_png() { return required("background_tile.png"); }
std::span<const std::uint8_t> scratch_sheet_png() { return required("scratch_sheet.png"); }

// Finds the first name with the prefix and extends the run while names still match, so a family
// must lie together in the table. An absent family gives an empty run, which fails the count check
// below.
std::span<const BuiltinImage> icon_family(IconFamily family) {
  const FamilyRange& want = families[std::size_t(family)];
  auto images = all();
  std::size_t first = 0;
  while (first < images.size() && !images[first].name.starts_with(want.prefix)) ++first;
  std::size_t last = first;
  while (last < images.size() && images[last].name.starts_with(want.prefix)) ++last;
  if (last - first != want.expected) {
    std::fprintf(stderr, "built-in icon family %.*s holds %zu images instead of %zu\n", int(want.prefix.size()),
                 want.prefix.data(), last - first, want.expected);
    std::abort();
  }
  return images.subspan(first, last - first);
}

// Relies on table order: of the 15 markers, the first 4 are skulls and the other 11 are shields.
std::span<const BuiltinImage> skull_icons() { return icon_family(IconFamily::CreatureMarker).first(4); }

std::span<const BuiltinImage> shield_icons() { return icon_family(IconFamily::CreatureMarker).subspan(4); }

std::span<const BuiltinImage> builtin_images() { return all(); }

std::optional<std::span<const std::uint8_t>> find_builtin_image(std::string_view name) {
  for (const BuiltinImage& image : all())
    if (image.name == name) return image.bytes;
  return std::nullopt;
}

}  // namespace kavra::render
