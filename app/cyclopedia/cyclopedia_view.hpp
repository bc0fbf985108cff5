#pragma once
// What the cyclopedia window draws with besides its state: the pictures the HUD lends it (item
// icons, creature portraits, the house preview) and the frame record its tabs share while drawing.
//
// Portraits come through PortraitProvider, a callback the caller supplies: given a creature's look
// it returns a texture with its size in points, or nothing. A provider that has no picture leaves
// the portrait's place empty.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"
#include "net/cyclopedia.hpp"
#include "ui/icon_texture.hpp"
#include "ui/widgets.hpp"

namespace kavra::app {

// A creature's portrait: a whole texture and its size in points.
struct PortraitPicture {
  ImTextureID texture = nullptr;
  float width = 0.0f;
  float height = 0.0f;
};

using PortraitProvider = std::function<std::optional<PortraitPicture>(const net::CyclopediaLook& look)>;
using ItemIconLookup = std::function<std::optional<ui::IconTexture>(std::uint16_t item_id)>;

// The house preview's picture: the house and floor it shows, and its size in points.
struct HousePreviewImage {
  ImTextureID texture = nullptr;
  std::uint32_t house_id = 0;
  std::uint8_t floor = 0;
  float width = 0.0f;
  float height = 0.0f;
};

struct CyclopediaPictures {
  ItemIconLookup item_icons;
  PortraitProvider portraits;
  std::optional<HousePreviewImage> house_preview;
};

// Providers that never have a picture.
CyclopediaPictures no_cyclopedia_pictures();

// Where an item's picture goes in a box: the whole box, or, for an item the custom pack draws
// smaller, that part of it about the box's centre, as the item slots draw it.
std::pair<ImVec2, ImVec2> item_icon_rect(std::uint16_t item_id, ImVec2 min, ImVec2 max);

// One frame of the window's body, as its tabs see it.
struct CyclopediaFrame {
  CyclopediaState& state;
  const CyclopediaPictures& pictures;
  std::vector<CyclopediaRequest>& requests;
  // The body under the window's title row: the tab strip at its top, then the tab area from min y + 36.
  ui::WidgetRect body;
  // Auction times count down from the house list's arrival to this instant.
  CyclopediaClock::time_point now;

  float top() const { return body.min_y + 36.0f; }
};

}  // namespace kavra::app
