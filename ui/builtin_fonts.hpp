#pragma once
// The two fonts built into the program, as TrueType file bytes embedded at build time, with their
// licence texts (both SIL Open Font License; the texts also ship beside the executable as
// LICENSE-Oldenburg.txt and LICENSE-Lato.txt).
//
// Hand the bytes to the font atlas without giving it ownership (ImFontConfig::FontDataOwnedByAtlas
// = false): they are constant data of the program.

#include <cstdint>
#include <span>
#include <string_view>

namespace kavra::ui {

struct BuiltinFont {
  std::string_view name;  // font-data name: "Oldenburg" or "Lato"
  std::span<const std::uint8_t> ttf;
  std::string_view licence;
};

// Oldenburg Regular, the display face.
BuiltinFont oldenburg_font();
// Lato Regular, the body face.
BuiltinFont lato_font();

}  // namespace kavra::ui
