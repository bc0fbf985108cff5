#pragma once
// A byte limit on a text box, kept as the toolkit inserts what is typed or pasted: a character that
// does not fit is refused before it goes in, so the box never holds more than the limit and its undo
// record never holds text that was taken out behind it. Deleting is always allowed, and a text that
// came in longer (from the server, a hotkey) is not cut: it can only shrink.
//
// The toolkit offers a frame's typed or pasted characters one by one, in order, to a box drawn with
// ImGuiInputTextFlags_CallbackCharFilter; the first one replaces the selection, so the room is
// counted from what the box holds then less its selected bytes, and each character let through takes
// its bytes. Once one character does not fit, the rest of that insertion is dropped with it: a paste
// past the limit keeps its start, cut at a character boundary.

#include <imgui.h>

#include <cstddef>
#include <optional>

namespace kavra::ui {

// The room of one box for one frame: made afresh each time the box is drawn.
struct InsertRoom {
  std::size_t limit = 0;            // bytes of UTF-8 the box may hold
  ImGuiID box = 0;                  // the box's id, through which its edit state is read
  std::optional<std::size_t> kept;  // bytes the box keeps, counted at the frame's first character
  bool exhausted = false;
};

// Whether the box refuses the character (a code point) offered for insertion.
bool refuse_insertion(InsertRoom& room, unsigned int code_point);

// The char-filter callback of a box whose user data is its InsertRoom.
int limit_insertion(ImGuiInputTextCallbackData* data);

}  // namespace kavra::ui
