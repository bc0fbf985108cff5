#pragma once
// The character creation form shown in the characters panel while it is open: the name with a
// "Suggest name" button, the sex, a note on where characters start, and "Create character" /
// "Back". It pushes CreateCharacter with the name exactly as typed.

#include <cstdint>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/screens/character_screen.hpp"
#include "app/shell/ui_setup.hpp"

namespace kavra::app {

inline constexpr std::size_t k_character_name_limit = 25;  // code points

// A fresh random 32-bit state for the name suggester.
std::uint32_t fresh_name_seed();

// A new form with an empty name, sex Male and a fresh seed.
CreateCharacterForm new_create_character_form(std::uint32_t seed);

// Opens (or replaces) the form with a suggested male name already filled in.
void open_create_character_form(CharacterScreen& screen);
void open_create_character_form(CharacterScreen& screen, std::uint32_t seed);

// Draws the open form; nothing without one.
void draw_create_character_form(CharacterScreen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents);

// The heading of the pre-game panels, centred in the panel as it is shown.
void draw_panel_heading(const char* text, const UiFonts& fonts);

}  // namespace kavra::app
