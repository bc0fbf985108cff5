#pragma once
// What the keyboard and the clipboard bring into the toolkit's text boxes, put in the form a box holds
// (ui/box_text.hpp) on its way in: every box the toolkit edits, the program's own fields, a slider's or
// a drag field's box and a direct InputText alike, takes it so, whatever its call asks for.
//
//   typed_into_box         the text typed in one frame, as the box that holds the keyboard takes it
//   install_box_clipboard  the toolkit reads the clipboard through BoxClipboard
//
// A mark typed or pasted right after a letter of the box joins that letter: the letter (with the marks
// on it) is selected as the text comes in, and the toolkit puts the joined letter in its place as it
// puts any typed text in place of a selection, with its undo record. Run on the UI thread, between the
// toolkit's frames (typed text) or inside them (the clipboard, read as a box pastes).

#include <string>
#include <string_view>

struct ImGuiIO;

namespace kavra::ui {

// `typed` (the frame's typed text, in order) as it goes to the toolkit: in the drawn form, joined to
// the letter before the cursor of the box that holds the keyboard. Call with the frame's modifiers set:
// text the box ignores (typed with Ctrl) selects nothing.
std::string typed_into_box(ImGuiIO& io, std::string_view typed);

// The clipboard as the toolkit's boxes read it: the reader the platform adapter installed, its text
// put in the form the pasting box holds: in a box of one line each line break is one blank (the
// toolkit would leave it out and glue the lines), in a box of several lines one LF (it would leave a
// CR out); then the drawn form, joined to the letter before the paste.
class BoxClipboard {
 public:
  // Puts itself between the toolkit and the clipboard functions `io` holds; it must outlive their
  // use (until the adapter is shut down).
  void install(ImGuiIO& io);
  // Gives `io` back the functions it held before install.
  void uninstall(ImGuiIO& io) const;

 private:
  static const char* read(void* self);
  static void write(void* self, const char* text);

  const char* (*read_)(void*) = nullptr;
  void (*write_)(void*, const char*) = nullptr;
  void* user_data_ = nullptr;
  std::string text_;
};

}  // namespace kavra::ui
