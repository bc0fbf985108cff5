#pragma once
// The head of a large window (forge, lootbox, store, market, cyclopedia, guild):
//   window_title_bar  the dark bar with a mark or icon, the title, a subtitle and a close button;
//   tab_strip         the row of tabs under it, each a label with an optional count.
//
// Both paint into the current window's draw list at the rectangle the caller gives (screen
// coordinates, logical points) and take no space from the toolkit's layout. Their interactions
// are kept by the toolkit under ids made from the caller's name (`id`): two windows open at the
// same time pass different names. Called every frame, inside ImGui::Begin/End, on the UI thread.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ui/icon_texture.hpp"
#include "ui/widgets.hpp"

namespace kavra::ui {

// The picture at the left of a title bar and the text shown while the pointer is on it.
struct TitleIcon {
  IconTexture picture;
  std::string_view tooltip;
};

struct TitleBarResult {
  bool close_clicked = false;  // the close button was clicked with the primary button this frame
  float content_right = 0.0f;  // bar max x − 44: extra header content (a balance) ends here
};

// A value the bar shows at its right end (a balance, a count): its label in grey, then the value in
// gold, at 12 points.
struct TitleValue {
  std::string_view label;
  std::string_view value;
};

// Fill 0xff2a2a2a with rounded top corners and a rule along the bottom. Without an icon a gold
// 14 × 14 mark at min x + 19 and the title from min x + 34; with one the picture in a 32 × 32
// square at min x + 24 (hover shows its tooltip) and the title from min x + 46. The title at 14
// points, the subtitle (not drawn when empty) at 12 points 10 points after it, and a 22 × 22 "x"
// button centred 23 points from the right edge. The values end at content_right, each value 4
// points after its label and 16 points after the value before it.
//
// On a bar too narrow for all of it (a window the room squeezes below its least size) the title
// and the close button keep their places and the subtitle is left out. A value is shown whole or
// not at all: where the values do not fit between the title and the close button with their
// labels, the labels give way first, from the left (the first one that does not fit is shortened
// with "…", those left of it are left out), and where the values alone do not fit, whole values
// are left out from the left.
TitleBarResult window_title_bar(const WidgetRect& bar, WidgetName id, std::string_view title, std::string_view subtitle,
                                const std::optional<TitleIcon>& icon, std::span<const TitleValue> values = {});

// One tab: its label and a count text drawn in gold right after it (empty for none; it carries
// its own punctuation, "(12)").
struct TabSpec {
  std::string_view label;
  std::string_view count;
};

// A tab's width: label and count at 13 points plus 28.
float tab_width(const TabSpec& tab);

// The strip: tabs from min x + 12, 6 points apart, from min y + 8 to max y; the selected one
// open towards the content below. Tabs that do not fit run on past the strip's right edge and
// still click where the window shows them. Returns the tab clicked with the primary button in
// this frame (the last one, should there be several).
std::optional<std::size_t> tab_strip(const WidgetRect& strip, WidgetName id, std::span<const TabSpec> tabs,
                                     std::size_t selected);

}  // namespace kavra::ui
