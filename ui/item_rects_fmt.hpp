#pragma once
// note_item and note_rect with a label that has to be formatted: it is built only while the test
// driver's sink listens, so that drawing allocates nothing in the program.

#include <fmt/format.h>

#include <iterator>
#include <utility>

#include "ui/item_rects.hpp"

namespace kavra::ui {

// Whether a sink listens.
bool item_rects_wanted();

template <class... Args>
void note_item_fmt(fmt::format_string<Args...> format, Args&&... args) {
  if (!item_rects_wanted()) return;
  fmt::memory_buffer label;
  fmt::format_to(std::back_inserter(label), format, std::forward<Args>(args)...);
  note_item({label.data(), label.size()});
}

template <class... Args>
void note_rect_fmt(const ImVec2& min, const ImVec2& max, fmt::format_string<Args...> format, Args&&... args) {
  if (!item_rects_wanted()) return;
  fmt::memory_buffer label;
  fmt::format_to(std::back_inserter(label), format, std::forward<Args>(args)...);
  note_rect({label.data(), label.size()}, min, max);
}

}  // namespace kavra::ui
