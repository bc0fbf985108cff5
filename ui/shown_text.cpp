#include "ui/shown_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>

#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::ui {

namespace {

constexpr unsigned k_index_range = 1u << (8 * sizeof(ImDrawIdx));

bool overflows(const ImDrawList& list) { return sizeof(ImDrawIdx) == 2 && list._VtxCurrentIdx >= k_index_range; }

// Empties the list as the toolkit does for a new frame: one empty command, which the render skips.
bool drop_if_overflowing(ImDrawList* list) {
  if (list == nullptr || !overflows(*list)) return false;
  list->_ResetForNewFrame();
  return true;
}

}  // namespace

std::string shown_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  assign_shown_text(out, text, max_chars);
  return out;
}

void assign_shown_text(std::string& out, std::string_view text, std::size_t max_chars) {
  const std::string_view whole = core::cut_to_chars(text, max_chars);
  if (whole.size() == text.size() || max_chars == 0) {
    out.assign(whole);
    return;
  }
  out.assign(core::cut_to_chars(whole, max_chars - 1));
  out += kCutMark;
}

std::string_view drawable_text(std::string_view text) { return core::cut_to_chars(text, kMaxDrawnChars); }

std::string_view wrapped_rows_text(const ImFont& font, float size, std::string_view text, float wrap_width,
                                   std::size_t rows) {
  if (rows == 0 || font.FontSize <= 0.0f) return text.substr(0, 0);
  // The rows as the toolkit's text drawing breaks them: a row ends at the wrap position it asks for
  // at the row's start (a glyph wider than the row still takes one), and a line feed starts a row
  // without asking again.
  const float scale = size / font.FontSize;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* s = begin;
  const char* row_end = nullptr;
  float x = 0.0f;
  std::size_t row = 1;
  while (s < end) {
    if (row_end == nullptr) {
      row_end = font.CalcWordWrapPositionA(scale, s, end, wrap_width - x);
      if (row_end == s) ++row_end;
    }
    if (s >= row_end) {
      if (row == rows) break;
      ++row;
      x = 0.0f;
      row_end = nullptr;
      // A wrap skips the blanks after it and one line feed.
      while (s < end && (*s == ' ' || *s == '\t')) ++s;
      if (s < end && *s == '\n') ++s;
      continue;
    }
    unsigned int c = static_cast<unsigned char>(*s);
    const char* next = s + 1;
    if (c >= 0x80) next = s + std::max(ImTextCharFromUtf8(&c, s, end), 1);
    if (c == '\n') {
      if (row == rows) break;
      ++row;
      x = 0.0f;
    } else if (c >= 0x20) {
      x += font.GetCharAdvance(static_cast<ImWchar>(c <= IM_UNICODE_CODEPOINT_MAX ? c : IM_UNICODE_CODEPOINT_INVALID)) *
           scale;
    }
    s = next;
  }
  return text.substr(0, static_cast<std::size_t>(s - begin));
}

std::string_view shown_name(std::string_view name) { return core::cut_to_chars(name, kNameChars); }

int drop_overflowing_draw_lists() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return 0;
  int dropped = 0;
  const char* first = nullptr;
  for (ImGuiWindow* window : context->Windows) {
    if (window != nullptr && drop_if_overflowing(window->DrawList)) {
      if (first == nullptr) first = window->Name;
      ++dropped;
    }
  }
  for (ImGuiViewportP* viewport : context->Viewports) {
    for (ImDrawList* list : viewport->DrawLists) {
      if (drop_if_overflowing(list)) {
        if (first == nullptr) first = "the screen's overlay";
        ++dropped;
      }
    }
  }
  if (dropped > 0) {
    // A text no place cut overflows in every frame it is shown: one line a second is enough.
    static std::chrono::steady_clock::time_point last_warning;
    const auto now = std::chrono::steady_clock::now();
    if (last_warning == std::chrono::steady_clock::time_point{} || now - last_warning >= std::chrono::seconds(1)) {
      last_warning = now;
      log::warn("kavra_app", "{} draw list(s) ran past the toolkit's 16-bit vertex range and were not drawn ({})",
                dropped, first);
    }
  }
  return dropped;
}

}  // namespace kavra::ui
