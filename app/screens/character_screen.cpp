/*
 * Changes the characters screen's state and works out a row's text and the list's height. A new
 * list goes in through replace_character_list, which select_created_character also uses before
 * setting its own selection. Two flags carry requests to later steps: `portraits_dirty` stays set
 * until set_character_portraits delivers the pictures, and `scroll_to_selected` until the selected
 * row is drawn.
 */
#include "app/screens/character_screen.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace kavra::app {

CharacterScreen new_character_screen(std::vector<net::CharacterEntry> characters) {
  CharacterScreen screen;
  screen.characters = std::move(characters);
  return screen;
}

void replace_character_list(CharacterScreen& screen, std::vector<net::CharacterEntry> characters) {
  std::size_t selected = 0;
  if (screen.selected < screen.characters.size()) {
    // `name` refers into the old list, so the search must finish before that list is replaced
    // below.
    const std::string& name = screen.characters[screen.selected].name;
    const auto found = std::ranges::find(characters, name, &net::CharacterEntry::name);
    if (found != characters.end()) selected = static_cast<std::size_t>(found - characters.begin());
  }
  screen.characters = std::move(characters);
  screen.selected = selected;
  screen.portraits_dirty = true;
}

void select_created_character(CharacterScreen& screen, std::vector<net::CharacterEntry> characters) {
  // Found by comparing with the old list, so before it is replaced: going from A, B to A, C, B
  // gives 1, which then overrides the index that followed the old name.
  std::optional<std::size_t> created;
  if (!characters.empty() && screen.characters.empty()) {
    created = 0;
  } else {
    for (std::size_t i = 0; i < characters.size() && !created; ++i) {
      if (std::ranges::find(screen.characters, characters[i].name, &net::CharacterEntry::name) ==
          screen.characters.end()) {
        created = i;
      }
    }
  }
  replace_character_list(screen, std::move(characters));
  if (created) {
    screen.selected = *created;
    screen.scroll_to_selected = true;
  }
  screen.create_form.reset();
}

void set_character_portraits(CharacterScreen& screen, std::map<std::string, ui::IconTexture> portraits) {
  screen.portraits = std::move(portraits);
  screen.portraits_dirty = false;
}

std::string character_row_detail(const net::CharacterEntry& entry) {
  if (!entry.details) return entry.world;
  const std::string& vocation = entry.details->vocation;
  if (vocation.empty() || vocation == "None") return fmt::format("No vocation level {}", entry.details->level);
  return fmt::format("{} level {}", vocation, entry.details->level);
}

float character_list_height(float screen_height) { return std::clamp(screen_height - 216.0f, 80.0f, 264.0f); }

void move_character_selection(CharacterScreen& screen, bool up, bool down) {
  if (screen.characters.empty()) return;
  if (up && screen.selected > 0) {
    // Brings a selection past the end back in: 7 in a list of 3 becomes min(7, 3) - 1 = 2.
    screen.selected = std::min(screen.selected, screen.characters.size()) - 1;
    screen.scroll_to_selected = true;
  }
  if (down && screen.selected + 1 < screen.characters.size()) {
    ++screen.selected;
    screen.scroll_to_selected = true;
  }
}

}  // namespace kavra::app
