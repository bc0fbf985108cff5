#pragma once
// Widget rectangles for the headless test driver. Code that draws a widget a test may want to
// click calls note_item with the widget's label right after it. In builds with tests, a sink
// installed by the driver then receives the widget's id, label and rectangle (screen points); in
// other builds note_item does nothing and no sink can be installed.

#include <string_view>

struct ImVec2;

namespace kavra::ui {

// Reports the toolkit's last item under `label`.
void note_item(std::string_view label);
// Reports the toolkit's last item under `label` with the part of its rectangle from `min` to `max`
// (a slider's box without the label beside it).
void note_item_part(std::string_view label, const ImVec2& min, const ImVec2& max);
// Reports a rectangle that is not a toolkit item (a window, painted text) under `label`, id 0.
void note_rect(std::string_view label, const ImVec2& min, const ImVec2& max);

class ItemRectSink {
 public:
  virtual ~ItemRectSink() = default;
  virtual void item(unsigned id, std::string_view label, const ImVec2& min, const ImVec2& max) = 0;
};

// Installs the sink that note_item reports to (null: none). Main thread only. Defined only in
// builds with tests: a program that calls it does not link otherwise.
void set_item_rect_sink(ItemRectSink* sink);

}  // namespace kavra::ui
