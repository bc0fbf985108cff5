/*
 * Searches a plain vector from the front by id; where an id repeats, updates reach one entry and
 * removal takes them all.
 */
#include "core/hint_store.hpp"

#include <algorithm>
#include <utility>

namespace kavra::core {

void upsert_hint(HintStore& store, std::uint16_t id, std::string title, std::string text) {
  const auto it = std::ranges::find(store, id, &Hint::id);
  if (it == store.end()) {
    store.push_back(Hint{std::move(title), std::move(text), id, false});
    return;
  }
  it->title = std::move(title);
  it->text = std::move(text);
  it->read = false;
}

void remove_hint(HintStore& store, std::uint16_t id) {
  std::erase_if(store, [id](const Hint& h) { return h.id == id; });
}

std::size_t unread_hint_count(const HintStore& store) {
  return static_cast<std::size_t>(std::ranges::count(store, false, &Hint::read));
}

bool mark_hint_read(HintStore& store, std::uint16_t id) {
  // Passes over read entries, so with a repeated id each further call marks the next unread one.
  const auto it = std::ranges::find_if(store, [id](const Hint& h) { return h.id == id && !h.read; });
  if (it == store.end()) return false;
  it->read = true;
  return true;
}

void clear_hints(HintStore& store) {
  store.clear();
  // clear() alone keeps the capacity; this asks the vector to release it.
  store.shrink_to_fit();
}

}  // namespace kavra::core
