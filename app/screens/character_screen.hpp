#pragma once
// The characters screen's state: the account's characters as the login server listed them, the
// selection, the rendered portraits and the optional creation form. The operations here keep the
// selection inside the list; drawing lives in characters_window.hpp.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/character.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

struct CreateCharacterForm {
  std::string name;  // as typed; the field takes at most 25 code points
  std::optional<std::string> error;
  std::uint32_t seed = 0;  // the name suggester's state
  std::uint8_t sex = 1;    // 1 Male, 0 Female
  bool creating = false;
  bool focused_once = false;
};

struct CharacterScreen {
  std::vector<net::CharacterEntry> characters;
  std::optional<CreateCharacterForm> create_form;
  std::optional<std::string> error;
  // Character name → its picture in the portrait texture.
  std::map<std::string, ui::IconTexture> portraits;
  std::size_t selected = 0;
  bool entering = false;
  bool portraits_dirty = true;
  bool scroll_to_selected = false;
};

// The list, first entry selected, no form, no error; its portraits still to be drawn.
CharacterScreen new_character_screen(std::vector<net::CharacterEntry> characters);

// The selection follows the selected character's name (byte for byte) into the new list; 0 when
// the name is gone or the selection was outside the old list. The portraits must be drawn again.
void replace_character_list(CharacterScreen& screen, std::vector<net::CharacterEntry> characters);

// The new list with the first character that was not in the old one selected and scrolled to (the
// first row when the old list was empty); when every name was known the selection follows the
// old name. The creation form closes in every case.
void select_created_character(CharacterScreen& screen, std::vector<net::CharacterEntry> characters);

// Takes the portraits the frame rendered for the current list.
void set_character_portraits(CharacterScreen& screen, std::map<std::string, ui::IconTexture> portraits);

// A row's second line: "<vocation> level <n>", "No vocation level <n>" for an empty or "None"
// vocation, the world name for a character without details.
std::string character_row_detail(const net::CharacterEntry& entry);

// The scroll area's height for a screen this tall: height − 216, kept within 80 … 264.
float character_list_height(float screen_height);

// Up moves the selection one row up unless it is on the first row, then Down one row down unless
// it is on the last; each move asks for the row to be scrolled into view. Nothing on an empty
// list.
void move_character_selection(CharacterScreen& screen, bool up, bool down);

}  // namespace kavra::app
