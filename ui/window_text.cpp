/*
 * Measures, cuts and paints text on a single row, walking UTF-8 one code point at a time.
 * Measuring and painting both step through next_code_point and advance, so the width found for a
 * text is also the distance paint_row moves. The painting functions take the drawable form of a
 * text first, then measure it, place it by its anchor and draw it; the column titles choose a size
 * and a band and go through paint_text. ImGui's own widgets are sized differently, by changing the
 * current window's font and scale for a while.
 */
#include "ui/window_text.hpp"

#include <imgui_internal.h>

#include <array>
#include <string>

#include "core/text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"

namespace kavra::ui {

namespace {

constexpr unsigned kEllipsis = 0x2026;
constexpr std::string_view kEllipsisText = "\xE2\x80\xA6";
// Fonts whose atlas has no "…" show three full stops instead.
constexpr std::string_view kEllipsisFallback = "...";

bool is_line_break(unsigned c) { return c == '\n' || c == '\r'; }

// One code point of the text and its byte length (1 for a byte that starts no valid sequence).
struct CodePoint {
  unsigned value = 0;
  std::size_t bytes = 1;
};

CodePoint next_code_point(std::string_view text, std::size_t at) {
  unsigned c = 0;
  const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size());
  // A length of 0 would leave the callers' loops at the same byte for ever, so at least one byte
  // is consumed. The end pointer keeps the decoder inside the view, which need not end in a NUL.
  return CodePoint{c, n > 0 ? static_cast<std::size_t>(n) : std::size_t{1}};
}

// The advance of one code point on the single row: a line break stands as a blank.
float advance(const ImFont& font, float scale, unsigned c) {
  const unsigned shown = is_line_break(c) ? ' ' : c;
  // Where ImWchar has 16 bits the cast would turn U+1F600 into U+F600, so a value above the
  // maximum takes the width of '?' instead.
  return font.GetCharAdvance(static_cast<ImWchar>(shown <= IM_UNICODE_CODEPOINT_MAX ? shown : '?')) * scale;
}

bool has_ellipsis_glyph(const ImFont& font) {
  // The ordinary lookup would return the font's fallback glyph and hide that "…" is absent.
  return font.FindGlyphNoFallback(static_cast<ImWchar>(kEllipsis)) != nullptr;
}

std::string_view ellipsis_text(const ImFont& font) {
  return has_ellipsis_glyph(font) ? kEllipsisText : kEllipsisFallback;
}

float row_width(const ImFont& font, float size, std::string_view text) {
  // Advances are stored for the font's own FontSize: a font of 16 laid out at 12 has each of them
  // multiplied by 0.75.
  const float scale = size / font.FontSize;
  float width = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = next_code_point(text, at);
    width += advance(font, scale, c.value);
    at += c.bytes;
  }
  return width;
}

// Paints the text from `pos` on one row, a blank for each line break; returns its width.
float paint_row(ImDrawList& painter, const ImFont& font, float size, ImVec2 pos, ImU32 colour, std::string_view text) {
  const float scale = size / font.FontSize;
  const float start_x = pos.x;
  // AddText would start a new row at '\n', so the text is drawn in runs that stop before each
  // break. "ab\ncd" draws "ab" at the start, then "cd" further right by the widths of a, b and one
  // blank. A "\r\n" pair takes two blanks, as each half is a break.
  std::size_t run_start = 0;
  float run_x = pos.x;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = next_code_point(text, at);
    if (is_line_break(c.value)) {
      // A break at the start or straight after another leaves an empty run, which is not drawn.
      if (at > run_start) {
        painter.AddText(&font, size, ImVec2(run_x, pos.y), colour, text.data() + run_start, text.data() + at);
      }
      run_start = at + c.bytes;
      pos.x += advance(font, scale, c.value);
      run_x = pos.x;
    } else {
      pos.x += advance(font, scale, c.value);
    }
    at += c.bytes;
  }
  if (text.size() > run_start) {
    painter.AddText(&font, size, ImVec2(run_x, pos.y), colour, text.data() + run_start, text.data() + text.size());
  }
  return pos.x - start_x;
}

bool has_lower_case(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (byte >= 'a' && byte <= 'z') return true;
      ++at;
      continue;
    }
    // Outside ASCII a character is lower-case when it has an upper-case form of its own.
    const CodePoint c = next_code_point(text, at);
    const std::string_view one = text.substr(at, c.bytes);
    // A sequence that cannot be decoded counts as no letter and is kept from the case conversion.
    if (c.value != IM_UNICODE_CODEPOINT_INVALID && core::to_upper(one) != one) return true;
    at += c.bytes;
  }
  return false;
}

bool starts_with_marked_title(std::string_view label) {
  constexpr std::array<std::string_view, 3> kMarked = {"SELLER", "STATUS", "VOCATION"};
  for (std::string_view marked : kMarked) {
    // The test is on the beginning alone and respects case: "STATUS (2)" matches, "Status" does
    // not.
    if (label.starts_with(marked)) return true;
  }
  return false;
}

}  // namespace

ImFont& proportional_font() {
  ImFont* font = ImGui::GetIO().FontDefault;
  return font != nullptr ? *font : *ImGui::GetFont();
}

ImFont& monospace_font() {
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    // The first font with the name wins. ConfigData is tested first because the name is read
    // through it.
    if (font->ConfigData != nullptr && std::string_view(font->ConfigData->Name) == kMonospaceFontName) return *font;
  }
  return proportional_font();
}

float text_width(std::string_view text, float size) { return row_width(proportional_font(), size, text); }

TextRowFit fit_text_row(const ImFont& font, float size, std::string_view text, float max_width) {
  const float whole = row_width(font, size, text);
  if (whole <= max_width) return TextRowFit{text.size(), false, whole};

  const float scale = size / font.FontSize;
  const float ellipsis = row_width(font, size, ellipsis_text(font));
  // The result if not even the first character fits beside the ellipsis: no bytes kept, and the
  // width of the ellipsis alone.
  TextRowFit fit{0, true, ellipsis};
  float width = 0.0f;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = next_code_point(text, at);
    const float next = width + advance(font, scale, c.value);
    // Room for the ellipsis is reserved at every step. With letters 10 wide, an ellipsis of 12 and
    // a limit of 50, six letters (60) are too wide; three give 30 + 12 = 42, a fourth would give
    // 52, so three are kept and the width is 42.
    if (next + ellipsis > max_width) break;
    width = next;
    at += c.bytes;
    fit.kept_bytes = at;
    fit.width = width + ellipsis;
  }
  return fit;
}

ImVec2 paint_text(ImDrawList& painter, const WidgetRect& rect, TextAnchor anchor, std::string_view text, float size,
                  std::uint32_t argb) {
  const float width = rect.max_x - rect.min_x;
  // The negated test also turns away a NaN width, which "width <= 4" would let through.
  if (!(width > 4.0f)) return ImVec2(0.0f, 0.0f);
  // The fit is by width; the drawn form holds the glyphs that take none to a few on each letter.
  text = drawable_text(text);

  const ImFont& font = proportional_font();
  const TextRowFit fit = fit_text_row(font, size, text, width);
  // The row's box is as high as the font size, so vertical placing does not depend on which glyphs
  // are shown.
  const ImVec2 shown(fit.width, size);

  ImVec2 pos(rect.min_x, rect.min_y);
  switch (anchor.h) {
    case HAlign::Left:
      break;
    case HAlign::Centre:
      // For a rectangle from 10 to 110 and a text 40 wide this is (10 + 110 − 40) / 2 = 40,
      // leaving 30 on either side.
      pos.x = (rect.min_x + rect.max_x - shown.x) * 0.5f;
      break;
    case HAlign::Right:
      pos.x = rect.max_x - shown.x;
      break;
  }
  switch (anchor.v) {
    case VAlign::Top:
      break;
    case VAlign::Centre:
      pos.y = (rect.min_y + rect.max_y - shown.y) * 0.5f;
      break;
    case VAlign::Bottom:
      pos.y = rect.max_y - shown.y;
      break;
  }

  const ImU32 colour = imgui_color(argb);
  const float kept = paint_row(painter, font, size, pos, colour, text.substr(0, fit.kept_bytes));
  // The kept part's painted width tells where the ellipsis starts; fit.width cannot, as it already
  // includes the ellipsis.
  if (fit.elided) paint_row(painter, font, size, ImVec2(pos.x + kept, pos.y), colour, ellipsis_text(font));
  return shown;
}

float paint_text_at(ImDrawList& painter, ImVec2 point, TextAnchor anchor, std::string_view text, float size,
                    std::uint32_t argb) {
  text = drawable_text(text);
  const ImFont& font = proportional_font();
  const float width = row_width(font, size, text);
  // With point.x at 100 and a width of 40, the row starts at 100, 80 or 60 for left, centre and
  // right.
  const float x = anchor.h == HAlign::Left     ? point.x
                  : anchor.h == HAlign::Centre ? point.x - width * 0.5f
                                               : point.x - width;
  const float y = anchor.v == VAlign::Top      ? point.y
                  : anchor.v == VAlign::Centre ? point.y - size * 0.5f
                                               : point.y - size;
  return paint_row(painter, font, size, ImVec2(x, y), imgui_color(argb), text);
}

float header_label_size(std::string_view text, std::uint32_t argb) {
  // A title without letters, such as "#", has no lower case either and is drawn at 11 in the
  // header grey. Capitals in another colour get 13.
  return argb == kHeaderGrey && !has_lower_case(text) ? 11.0f : 13.0f;
}

void draw_header_label(ImDrawList& painter, float x0, float x1, float centre_y, std::string_view text,
                       std::uint32_t argb, ColumnAlign align) {
  // The row is centred in the band whichever size is chosen: with centre_y at 50 and size 11 its
  // top is (40 + 60 − 11) / 2 = 44.5.
  const WidgetRect band{x0, centre_y - 10.0f, x1, centre_y + 10.0f};
  paint_text(painter, band, align == ColumnAlign::Right ? kRightCentre : kLeftCentre, text,
             header_label_size(text, argb), argb);
}

float table_header_label_x(const TableColumn& column) {
  const bool marked = column.align == ColumnAlign::Left && starts_with_marked_title(column.label);
  // Only the left edge moves in; x1 stays, so a marked title has 14 points less before it is cut.
  return marked ? column.x0 + 14.0f : column.x0;
}

void draw_table_header(ImDrawList& painter, const WidgetRect& header, std::span<const TableColumn> columns) {
  const float centre_y = (header.min_y + header.max_y) * 0.5f;
  for (const TableColumn& column : columns) {
    draw_header_label(painter, table_header_label_x(column), column.x1, centre_y, column.label, kHeaderGrey,
                      column.align);
  }
}

ScopedTextSize::ScopedTextSize(float size) {
  // The font is pushed first because that sets FontBaseSize, by which the scale below is divided.
  ImGui::PushFont(&proportional_font());
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  previous_scale_ = window->FontWindowScale;
  // The window's font size is the base size times its scale times its parent's scale.
  const float parent_scale = window->ParentWindow != nullptr ? window->ParentWindow->FontWindowScale : 1.0f;
  // With a base size of 16 and a parent scale of 1, size 12 needs a scale of 0.75; under a parent
  // scaled by 2 it needs 0.375.
  ImGui::SetWindowFontScale(size / (GImGui->FontBaseSize * parent_scale));
}

ScopedTextSize::~ScopedTextSize() {
  // This acts on whichever window is current, so it must be the one that was current in the
  // constructor, or another window would receive the saved scale.
  ImGui::SetWindowFontScale(previous_scale_);
  ImGui::PopFont();
}

void sized_label(std::string_view text, float size, std::uint32_t argb) {
  // A label wraps at the region's wrap position and draws every row above the visible ones.
  text = drawable_text(text);
  const ScopedTextSize sized(size);
  ImGui::PushStyleColor(ImGuiCol_Text, imgui_color(argb));
  // The end pointer is passed because a view need not end in a NUL.
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  note_item(text);
}

}  // namespace kavra::ui
