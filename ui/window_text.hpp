#pragma once
// Text on one row for the large windows (forge, lootbox, store, market, cyclopedia, guild):
//   text_width          the width of a text on one row in the proportional font;
//   fit_text_row        where a text is cut so that it and "…" fit a width;
//   paint_text          a text on one row inside a rectangle, cut with "…" when too wide;
//   paint_text_at       a text on one row at a point;
//   draw_header_label   a column title (upper-case grey titles are drawn smaller);
//   draw_table_header   the titles of a table's columns;
//   ScopedTextSize      the toolkit's own widgets (labels, text fields) at a given size.
//
// Everything is drawn in the proportional UI font (the toolkit's default font) at the size given,
// on the UI thread inside the UI pass. Colours are ARGB (0xAARRGGBB). Texts are painted
// unformatted, so server text is safe anywhere a text is taken.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ui/widgets.hpp"

namespace kavra::ui {

// The proportional UI font: the toolkit's default font, else the current one.
ImFont& proportional_font();

// The monospace font, where every character advances by the same width (payment codes): the
// atlas's font whose configuration is named kMonospaceFontName, else the proportional font.
inline constexpr std::string_view kMonospaceFontName = "monospace";
ImFont& monospace_font();

// The width in points of `text` laid out on one row (line breaks do not start a row) at `size`.
float text_width(std::string_view text, float size);

// How much of a text fits a width on one row.
struct TextRowFit {
  std::size_t kept_bytes = 0;  // the text's first kept_bytes bytes are shown, cut between characters
  bool elided = false;         // "…" follows the kept part
  float width = 0.0f;          // the width of what is shown, "…" included
};

// The whole text when it fits `max_width`; otherwise the longest prefix (whole characters) that
// leaves room for "…" after it.
TextRowFit fit_text_row(const ImFont& font, float size, std::string_view text, float max_width);

enum class HAlign : std::uint8_t { Left, Centre, Right };
enum class VAlign : std::uint8_t { Top, Centre, Bottom };

// Which point of the text's box lands on the same point of the rectangle.
struct TextAnchor {
  HAlign h = HAlign::Left;
  VAlign v = VAlign::Centre;
};
inline constexpr TextAnchor kLeftCentre{HAlign::Left, VAlign::Centre};
inline constexpr TextAnchor kCentre{HAlign::Centre, VAlign::Centre};
inline constexpr TextAnchor kRightCentre{HAlign::Right, VAlign::Centre};

// Paints `text` on one row inside `rect`, placed by `anchor`, at `size` in `argb`: line breaks
// are shown as blanks, and a text wider than the rectangle is cut at a character and ends in "…".
// A rectangle 4 points wide or narrower gets nothing. Returns the painted size (0 × 0 when nothing
// was painted).
ImVec2 paint_text(ImDrawList& painter, const WidgetRect& rect, TextAnchor anchor, std::string_view text, float size,
                  std::uint32_t argb);

// Paints `text` on one row with the anchor's point of its box at `point`, without any width limit
// (titles and tab labels, which callers keep short). Returns the painted width.
float paint_text_at(ImDrawList& painter, ImVec2 point, TextAnchor anchor, std::string_view text, float size,
                    std::uint32_t argb);

// The grey of column titles, subtitles and the keys of key/value rows.
inline constexpr std::uint32_t kHeaderGrey = 0xff8a8a8a;

// The size a column title is drawn at: 11 for a title in the header grey without any lower-case
// letter ("SELLER"), otherwise 13.
float header_label_size(std::string_view text, std::uint32_t argb);

enum class ColumnAlign : std::uint8_t { Left, Right };

// A column title in the band from centre_y − 10 to centre_y + 10 between x0 and x1, vertically
// centred, at header_label_size.
void draw_header_label(ImDrawList& painter, float x0, float x1, float centre_y, std::string_view text,
                       std::uint32_t argb, ColumnAlign align);

// One column of a table: its x range, its title and where the title sits.
struct TableColumn {
  float x0 = 0.0f;
  float x1 = 0.0f;
  std::string_view label;
  ColumnAlign align = ColumnAlign::Left;
};

// Where a column's title starts: 14 points in for a left-aligned title that begins with "SELLER",
// "STATUS" or "VOCATION" (those columns show a mark before their text), else at x0.
float table_header_label_x(const TableColumn& column);

// The column titles in the header grey, centred on the header rectangle's vertical middle.
void draw_table_header(ImDrawList& painter, const WidgetRect& header, std::span<const TableColumn> columns);

// While alive, the toolkit's own widgets of the current window (labels, text fields) use the
// proportional font at `size` points. Make one around a widget, never across ImGui::Begin/End.
class ScopedTextSize {
 public:
  explicit ScopedTextSize(float size);
  ~ScopedTextSize();
  ScopedTextSize(const ScopedTextSize&) = delete;
  ScopedTextSize& operator=(const ScopedTextSize&) = delete;

 private:
  float previous_scale_ = 1.0f;
};

// A toolkit label of `text` at `size` in `argb`; wraps at the region's wrap position when one is set.
void sized_label(std::string_view text, float size, std::uint32_t argb);

}  // namespace kavra::ui
