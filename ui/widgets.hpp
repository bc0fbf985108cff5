#pragma once
// Styled widgets that give the client's windows one look:
//   tab_button           a flat rounded button with a centred label: a tab of a
//                        tab strip (the selected one highlighted) and the
//                        windows' ordinary action button;
//   list_row_with_count  one selectable row of a filter or category list with
//                        a label on the left and a count on the right;
//   click_area           an invisible clickable area over something the
//                        window paints itself (a card, a table cell, an icon).
//
// All are plain functions called anew in every frame from a window body, on
// the UI thread, between ImGui::Begin and ImGui::End. Neither keeps state nor
// takes space from ImGui's automatic layout: the caller computes the
// rectangle (screen coordinates, logical points); the widget registers it as
// an interaction area of the current window for this frame only and paints
// into the window's draw list (its layer and clip rectangle).
//
// Labels are drawn as unformatted text, so server text is safe as a label.
// Widget ids are built only from names written in the program's source and
// numbers (WidgetId), never from a label or other outside text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <imgui.h>

namespace kavra::ui {

// A widget's rectangle in logical points (screen coordinates).
struct WidgetRect {
  float min_x = 0.0f;
  float min_y = 0.0f;
  float max_x = 0.0f;
  float max_y = 0.0f;
};

// A name for a widget id, written in the program's source. The constructor
// takes only string literals (or constexpr char arrays), so text that comes
// from the server or the user cannot become part of an id.
class WidgetName {
 public:
  template <std::size_t N>
  consteval WidgetName(const char (&text)[N]) : text_(text, N - 1) {}  // NOLINT: implicit by design

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// The identifier source of a widget: a name, two names, a name and a number
// (an index, a server id), or a name, a word and a number. A caller's widget
// that holds several buttons ("store_buy" with one button per offer) passes
// its name on and adds the word or number of each button. Hashed with ImGui's
// id hashing inside the current window's id scope, so the same source in two
// windows gives two ids.
class WidgetId {
 public:
  template <std::size_t N>
  consteval WidgetId(const char (&name)[N]) : name_(name) {}  // NOLINT: implicit by design
  constexpr WidgetId(WidgetName name) : name_(name) {}        // NOLINT: implicit by design
  constexpr WidgetId(WidgetName name, WidgetName detail) : name_(name), detail_(detail.text()), kind_(Kind::Name) {}
  constexpr WidgetId(WidgetName name, std::uint64_t number) : name_(name), number_(number), kind_(Kind::Number) {}
  // A name, a word and a number: one of many widgets of a kind inside a
  // caller's widget ("market", "tab", 2).
  constexpr WidgetId(WidgetName name, WidgetName detail, std::uint64_t number)
      : name_(name), detail_(detail.text()), number_(number), kind_(Kind::NameAndNumber) {}

  // The ImGui id in the current window's id scope.
  ImGuiID resolve() const;

 private:
  enum class Kind : std::uint8_t { None, Name, Number, NameAndNumber };
  WidgetName name_;
  std::string_view detail_;
  std::uint64_t number_ = 0;
  Kind kind_ = Kind::None;
};

// What the pointer did to a widget in this frame.
struct WidgetResponse {
  bool hovered = false;            // the pointer is over the widget (also when it is disabled)
  bool clicked = false;            // primary click or keyboard activation; never when disabled
  bool secondary_clicked = false;  // secondary button pressed on it; never when disabled
};

struct TabButtonState {
  bool selected = false;
  bool enabled = true;
};

// Font sizes the windows pass to tab_button.
inline constexpr float kTabFontSmall = 11.0f;
inline constexpr float kTabFontNormal = 12.0f;
inline constexpr float kTabFontLarge = 13.0f;
inline constexpr float kTabFontTitle = 16.0f;

// A flat button with rounded corners (radius 4), a 1-point outline inside its
// edge and the label centred on one line in the current font at `font_size`
// (a long label runs over the edges; only the window's clip rectangle cuts
// it). Enabled: clickable and focusable, hand cursor while hovered. Disabled:
// senses the pointer only, never clicks or takes the focus, and draws its
// not-hovered colours faded. The id may be a name with a word (a window's
// close button: {window, "close"}) or with a number (one button per offer).
WidgetResponse tab_button(const WidgetRect& rect, const WidgetId& id, std::string_view label, TabButtonState state,
                          float font_size);

// A row of a filter or category list: the label at 13 points on the left, the
// count at 12 points right-aligned 8 points inside the right edge. The
// selected row is filled; another row is filled while hovered. Returns true
// when the row was clicked with the primary button or activated from the
// keyboard in this frame.
bool list_row_with_count(const WidgetRect& rect, const WidgetId& id, std::string_view label, std::uint64_t count,
                         bool selected);

// An invisible area that senses the pointer: clicked with the primary button in
// this frame, hovered (the pointer then shows a hand). Noted under `note`.
WidgetResponse click_area(const WidgetRect& rect, const WidgetId& id, std::string_view note);

}  // namespace kavra::ui
