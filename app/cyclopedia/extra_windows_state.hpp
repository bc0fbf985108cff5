#pragma once
// The states of the lootbox, hint and text windows that the App keeps: the lootbox opening and the
// text window while their windows are shown, and the hints panel always.

#include <optional>

#include "app/commerce/lootbox_state.hpp"
#include "app/cyclopedia/hint_window.hpp"
#include "app/cyclopedia/text_window.hpp"

namespace kavra::app {

struct ExtraWindows {
  std::optional<LootboxOpening> lootbox;
  HintsPanel hints;
  std::optional<TextWindowState> text_window;
};

}  // namespace kavra::app
