#pragma once
// The hint store: the hints the server has shown, oldest first, with whether the player has read
// each. The HUD keeps one store; the frame fills it from the hint events and the hint window reads
// and marks it. Main thread only.
//
// Ids are normally unique in a store but nothing enforces that; each operation says which entries
// it touches when an id repeats.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavra::core {

struct Hint {
  std::string title;
  std::string text;
  std::uint16_t id = 0;
  bool read = false;
  friend bool operator==(const Hint&, const Hint&) = default;
};

using HintStore = std::vector<Hint>;

// Replaces the title and text of the first hint with this id and makes it unread again (a re-shown
// hint counts as new), keeping its place; appends an unread hint when no hint has the id.
void upsert_hint(HintStore& store, std::uint16_t id, std::string title, std::string text);

// Removes every hint with this id; the others keep their order.
void remove_hint(HintStore& store, std::uint16_t id);

// How many hints are unread.
std::size_t unread_hint_count(const HintStore& store);

// Marks the first unread hint with this id as read and returns true; false when no hint has the id
// or every hint with it is already read. The hint window sends the hint-read request for every id
// this marks.
bool mark_hint_read(HintStore& store, std::uint16_t id);

// Empties the store (when the player enters or leaves the world).
void clear_hints(HintStore& store);

}  // namespace kavra::core
