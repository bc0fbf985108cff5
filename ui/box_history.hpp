#pragma once
// The history of one text box's edits, kept by the program rather than by the toolkit.
//
// The toolkit's own undo record has fixed arrays: 99 steps and 999 stored characters. An edit that
// removes more than that is not recorded and clears the record, and a redo finds no room for what an
// undo takes out. So the box's edits are kept here, each with the characters it removed and those it
// put in, however many: undo steps back through them to the text the history started from, redo
// forward again. The toolkit's record serves only to tell, at the end of each frame, which edits the
// frame made (their places and what they removed); what they put in is read from the text.
//
// Memory stays bounded: at most k_max_chars stored characters and k_max_edits edits, the oldest
// dropped first; the newest edit is always kept, whatever its size. With the toolkit's 16-bit wide
// characters that is 4 MiB of characters, some thirty pastes of 70,000 letters each.
//
// Plain data on the toolkit's wide characters; no toolkit context is needed.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <deque>
#include <span>
#include <vector>

namespace kavra::ui {

// One edit: at `where`, `removed` gave way to `inserted`.
struct BoxEdit {
  int where = 0;
  std::vector<ImWchar> removed;
  std::vector<ImWchar> inserted;
};

class BoxHistory {
 public:
  static constexpr std::size_t k_max_chars = std::size_t{1} << 21;
  static constexpr std::size_t k_max_edits = 20'000;

  // Starts again from `text`: nothing to undo or redo.
  void restart(std::span<const ImWchar> text);

  // The box's text after the edits done so far.
  const std::vector<ImWchar>& text() const { return text_; }

  // The edits kept, oldest first.
  const std::deque<BoxEdit>& edits() const { return edits_; }

  // The box's text is now `now`, after the edits the toolkit recorded in `record` since the text was
  // text(). Each step of the record that fits the text becomes an edit; a change the record does not
  // account for (an edit too large for it, steps it dropped) becomes one edit before them. A new
  // edit ends what could be redone.
  void record(const ImStb::StbUndoState& record, std::span<const ImWchar> now);

  // Undoes the last edit done, or redoes the first one undone: the text changes, and the edit is
  // returned (none when there is nothing to undo or redo).
  const BoxEdit* undo();
  const BoxEdit* redo();

 private:
  void add(BoxEdit edit);
  void drop_oldest_past_bounds();

  std::vector<ImWchar> text_;
  std::deque<BoxEdit> edits_;
  std::size_t done_ = 0;
  std::size_t chars_ = 0;
  // The text as the record's steps are undone, kept so that it grows once.
  std::vector<ImWchar> scratch_;
};

}  // namespace kavra::ui
