/*
 * Small helpers that filter or convert lists for the frame, keeping the order of their input and
 * holding no state of their own.
 */
#include "app/frame/frame_collections.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Windows
// ---------------------------------------------------------------------------------------------

std::vector<ui::Rect> collect_container_windows(std::span<const net::OpenContainer> open_containers,
                                                const ContainerIndexSet& shown, const ui::WindowAreas& areas) {
  std::vector<ui::Rect> rects;
  for (const net::OpenContainer& container : open_containers) {
    // Skipped containers leave no gap: with three open and the second not shown, the result has
    // two rects, so its positions do not match those in open_containers.
    if (!shown.test(container.index)) continue;
    if (const std::optional<ui::Rect> rect = container_window_rect(areas, container.index)) rects.push_back(*rect);
  }
  return rects;
}

std::vector<VisibleWindowRect> collect_visible_window_rects(std::span<const VisibleWindow> visible,
                                                            const ui::WindowAreas& areas) {
  std::vector<VisibleWindowRect> rects;
  for (const VisibleWindow& window : visible) {
    // Windows on other layers are left out, as are those for which areas has no rect. The id stays
    // with the rect so that collect_entries_except can tell the windows apart.
    if (window.layer != WindowLayer::Middle) continue;
    if (const std::optional<ui::Rect> rect = areas.area(window.id)) rects.push_back({window.id, *rect});
  }
  return rects;
}

std::vector<ui::Rect> collect_entries_except(std::span<const VisibleWindowRect> windows, ui::WindowId moved) {
  std::vector<ui::Rect> rects;
  for (const VisibleWindowRect& window : windows) {
    // If the moved window is not in the list, every rect is returned.
    if (window.id != moved) rects.push_back(window.rect);
  }
  return rects;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Minimap markers and squares
// ---------------------------------------------------------------------------------------------

render::FlatInstance render_record(const MinimapTileColour& tile) {
  // Tile to pixel corner at 32 pixels a tile: tile (100, 50) becomes (3200, 1600). The colour is
  // passed on unchanged and fully opaque.
  return {{static_cast<float>(tile.x) * 32.0f, static_cast<float>(tile.y) * 32.0f},
          {tile.red, tile.green, tile.blue, 1.0f}};
}

std::vector<render::FlatInstance> collect_render_records(std::vector<MinimapTileColour> tiles) {
  std::vector<render::FlatInstance> records;
  records.reserve(tiles.size());
  for (const MinimapTileColour& tile : tiles) records.push_back(render_record(tile));
  return records;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Icon frames and digits
// ---------------------------------------------------------------------------------------------

std::vector<TextureWithRect> collect_textures_with_rect(std::vector<UiTextureHandle> textures, const ui::Rect& rect) {
  std::vector<TextureWithRect> pairs;
  pairs.reserve(textures.size());
  // The handles are moved out of the by-value vector, which is why the loop takes them by
  // non-const reference. Every pair gets the same rect.
  for (UiTextureHandle& texture : textures) pairs.push_back({std::move(texture), rect});
  return pairs;
}

// Signs, separators and spaces are dropped, so "-1,250" gives "1250"; text without digits gives an
// empty string, which callers must expect before parsing a number.
std::string digits_only(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

}  // namespace kavra::app
