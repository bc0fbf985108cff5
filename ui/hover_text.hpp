#pragma once
// Hover texts (the toolkit's tooltips) that stand whole inside the client at every interface size.
// The toolkit sizes a hover window to its longest line and keeps only a window narrower than the
// screen on it, so a long line would run past the client's edge: here the lines of a hover text wrap
// where its window would come within a margin of the screen's edges. A text shorter than that is laid
// out as it always was. On the UI thread, inside the toolkit's frame.

#include <string_view>

namespace kavra::ui {

// Begins a hover window at the pointer whose texts wrap at the screen's width less a margin on
// each side; what is drawn until end_hover_text shows in it.
void begin_hover_text();
void end_hover_text();

// A hover window of one plain text: `text` is shown as it is, never read as a format.
void hover_text(std::string_view text);

}  // namespace kavra::ui
