#pragma once
// FIXME: stand-in for the characters screen's state until the character screen and the creation
// form exist; their code replaces this file, keeping the names CharacterScreen,
// CreateCharacterForm, new_character_screen, replace_character_list and select_created_character.
// It keeps what the screen events change: the list, the selection, the entering flag, the error
// and the creation form's creating flag and error. Nothing draws it yet.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "net/character.hpp"

namespace kavra::app {

struct CreateCharacterForm {
  std::optional<std::string> error;
  bool creating = false;
};

struct CharacterScreen {
  std::vector<net::CharacterEntry> characters;
  std::optional<CreateCharacterForm> create_form;
  std::optional<std::string> error;
  std::size_t selected = 0;
  bool entering = false;
  bool portraits_dirty = false;
  bool scroll_to_selected = false;
};

// The list, first entry selected, no form, no error; its portraits still to be drawn.
inline CharacterScreen new_character_screen(std::vector<net::CharacterEntry> characters) {
  CharacterScreen screen;
  screen.characters = std::move(characters);
  screen.portraits_dirty = true;
  return screen;
}

// The selection follows the selected character's name into the new list (0 when it is gone).
inline void replace_character_list(CharacterScreen& screen, std::vector<net::CharacterEntry> characters) {
  std::size_t selected = 0;
  if (screen.selected < screen.characters.size()) {
    const std::string& name = screen.characters[screen.selected].name;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      if (characters[i].name == name) {
        selected = i;
        break;
      }
    }
  }
  screen.characters = std::move(characters);
  screen.selected = selected;
  screen.portraits_dirty = true;
}

// The new list with the character that was not in the old one selected; the creation form closes.
inline void select_created_character(CharacterScreen& screen, std::vector<net::CharacterEntry> characters) {
  std::optional<std::size_t> created;
  if (!characters.empty() && screen.characters.empty()) created = 0;
  for (std::size_t i = 0; !created && !screen.characters.empty() && i < characters.size(); ++i) {
    bool known = false;
    for (const net::CharacterEntry& old : screen.characters) known = known || old.name == characters[i].name;
    if (!known) created = i;
  }
  replace_character_list(screen, std::move(characters));
  if (created) {
    screen.selected = *created;
    screen.scroll_to_selected = true;
  }
  screen.create_form.reset();
}

}  // namespace kavra::app
