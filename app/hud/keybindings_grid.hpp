#pragma once
// The body of the Keyboard Shortcuts window: the explanation, the grid of the 33 actions in six
// blocks with a primary and a secondary button each, the capture's message and "Reset to defaults".

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/hud_state.hpp"
#include "ui/keybindings.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

struct KeyBindingSection {
  std::string_view heading;
  ui::KeyAction first;
  std::size_t count;
};

inline constexpr std::array<KeyBindingSection, 6> k_key_binding_sections = {{
    {"Movement", ui::KeyAction::WalkNorth, 8},
    {"Turn without walking", ui::KeyAction::TurnNorth, 4},
    {"Windows", ui::KeyAction::Hotkeys, 10},
    {"Chat", ui::KeyAction::OpenChannels, 7},
    {"Display", ui::KeyAction::CreatureInfo, 2},
    {"Game", ui::KeyAction::Logout, 2},
}};

// The text of a cell's button: "Press a key..." while it captures, else its combo in the key
// names of keybindings.cfg (empty when unbound).
ui::ShortText<40> key_binding_button_text(const ui::GameHud& hud, ui::KeyAction action, std::size_t slot);

// The grid's rows, inside a three-column toolkit table.
void key_binding_grid_body(ui::GameHud& hud);

// Everything below the title bar.
void draw_keyboard_shortcuts(ui::GameHud& hud);

}  // namespace kavra::app::hud
