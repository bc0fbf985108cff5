#include "ui/shown_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/log.hpp"
#include "core/text.hpp"
#include "ui/glyph_text.hpp"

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

// The drawn forms handed out while one toolkit frame is built, kept until the next one starts: a place
// may draw the view it was given at any point of its frame. The blocks stay from frame to frame, so a
// frame that draws the same texts again allocates nothing.
class FrameTexts {
 public:
  std::string_view keep(std::string_view text) {
    while (block_ < blocks_.size() && blocks_[block_].size() - used_ < text.size()) {
      ++block_;
      used_ = 0;
    }
    if (block_ == blocks_.size()) blocks_.emplace_back(std::max(k_block_bytes, text.size()));
    char* at = blocks_[block_].data() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    return {at, text.size()};
  }
  void clear() {
    block_ = 0;
    used_ = 0;
  }

 private:
  // A drawable text takes at most 4 bytes a character, and "…".
  static constexpr std::size_t k_block_bytes = 64 * 1024;
  std::vector<std::vector<char>> blocks_;
  std::size_t block_ = 0;
  std::size_t used_ = 0;
};

void clear_frame_texts(ImGuiContext*, ImGuiContextHook* hook) { static_cast<FrameTexts*>(hook->UserData)->clear(); }

void free_frame_texts(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<FrameTexts*>(hook->UserData); }

// The drawn forms of the current toolkit context's frame; set up with it on first use.
FrameTexts& frame_texts() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) {
    thread_local FrameTexts outside_frames;
    return outside_frames;
  }
  for (const ImGuiContextHook& hook : context->Hooks) {
    if (hook.Callback == clear_frame_texts) return *static_cast<FrameTexts*>(hook.UserData);
  }
  auto* texts = new FrameTexts();
  ImGuiContextHook at_frame_start;
  at_frame_start.Type = ImGuiContextHookType_NewFramePre;
  at_frame_start.Callback = clear_frame_texts;
  at_frame_start.UserData = texts;
  ImGui::AddContextHook(context, &at_frame_start);
  ImGuiContextHook at_shutdown;
  at_shutdown.Type = ImGuiContextHookType_Shutdown;
  at_shutdown.Callback = free_frame_texts;
  at_shutdown.UserData = texts;
  ImGui::AddContextHook(context, &at_shutdown);
  return *texts;
}

}  // namespace

std::string_view drawn_chars(std::string_view text, std::size_t max_chars) {
  // The text's own start where that is its drawn form, else a copy kept for the frame.
  const std::string_view start = core::cut_to_chars(text, max_chars);
  if (drawn_as_is(start) && !starts_on_letter_before(text.substr(start.size()))) return start;
  // Written here first (its memory kept from call to call), then kept at its size.
  thread_local std::string drawn;
  drawn.clear();
  append_drawn_text(drawn, text, max_chars);
  return frame_texts().keep(drawn);
}

std::string shown_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  assign_shown_text(out, text, max_chars);
  return out;
}

void assign_shown_text(std::string& out, std::string_view text, std::size_t max_chars) {
  out.clear();
  DrawnChars chars(text);
  std::size_t count = 0;
  std::size_t before_last = 0;
  while (count < max_chars && chars.next()) {
    before_last = out.size();
    out += chars.utf8();
    ++count;
  }
  if (count == 0 || !chars.next()) return;
  out.resize(before_last);
  out += kCutMark;
}

std::string_view drawable_text(std::string_view text) { return drawn_chars(text, kMaxDrawnChars); }

std::string_view wrapped_rows_text(const ImFont& font, float size, std::string_view text, float wrap_width,
                                   std::size_t rows) {
  if (rows == 0 || font.FontSize <= 0.0f) return text.substr(0, 0);
  // The rows of the drawn form, no more characters of it than one call may draw: a row of letters
  // with many accents each is no wider than the letters.
  text = drawable_text(text);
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

std::string_view shown_name(std::string_view name) { return drawn_chars(name, kNameChars); }

const char* drawn_window_name(const char* name) {
  const std::string_view whole(name);
  const std::size_t id = whole.find("###");
  if (id == std::string_view::npos) return name;
  const std::string_view title = whole.substr(0, whole.find("##"));
  if (drawn_as_is(title) && core::cut_to_chars(title, kTitleChars).size() == title.size()) return name;
  thread_local std::string drawn;
  assign_shown_text(drawn, title, kTitleChars);
  drawn += whole.substr(id);
  drawn += '\0';
  return frame_texts().keep(drawn).data();
}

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
