#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

CyclopediaPictures no_cyclopedia_pictures() {
  CyclopediaPictures pictures;
  pictures.item_icons = [](std::uint16_t) { return std::optional<ui::IconTexture>{}; };
  pictures.portraits = [](const net::CyclopediaLook&) { return std::optional<PortraitPicture>{}; };
  return pictures;
}

}  // namespace kavra::app
