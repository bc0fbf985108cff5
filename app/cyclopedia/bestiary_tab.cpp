/*
 * Draws the Bestiary tab anew on each call, as three panes that work on one CyclopediaState. The
 * left pane sets the two filters, the middle pane turns filters and search into a list of entry
 * indices and draws one page of it as cards, and the right pane hosts the page of the selected
 * creature. The order matters: a filter clicked on the left already applies to the cards of the
 * same frame, and a clicked card to the page on the right. Page turns wait until the cards are
 * drawn and show on the next frame.
 */
#include "app/cyclopedia/bestiary_tab.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/cyclopedia/bestiary_page.hpp"
#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/item_rects.hpp"
#include "ui/scroll_body.hpp"
#include "ui/short_text.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

constexpr float k_right_pane = 228.0f;
constexpr float k_row_height = 26.0f;
// A row of 26 points and 1 point to the next; the four SHOW rows starting at 30 thus end at 137,
// above the DIFFICULTY label at 156.
constexpr float k_row_pitch = 27.0f;

struct ShowOption {
  BestiaryShow value;
  std::string_view label;
};
constexpr std::array<ShowOption, 4> k_show_options{{
    {BestiaryShow::All, "All"},
    {BestiaryShow::InProgress, "In progress"},
    {BestiaryShow::Complete, "Complete"},
    {BestiaryShow::NotSeenYet, "Not seen yet"},
}};

struct BandOption {
  std::uint8_t value;
  std::string_view label;
};
// The values are those difficulty_class returns, with k_any_difficulty for no restriction;
// matches_band compares against them.
constexpr std::array<BandOption, 5> k_band_options{{
    {k_any_difficulty, "Any"},
    {0, "Beginner (250 kills)"},
    {1, "Easy (500)"},
    {2, "Medium (1,000)"},
    {3, "Hard (2,500)"},
}};

bool filter_row(float x0, float y, const ui::WidgetId& id, std::string_view label, std::uint64_t count, bool selected) {
  const WidgetRect row{x0 + 8, y, x0 + 164, y + k_row_height};
  const bool clicked = ui::list_row_with_count(row, id, label, count, selected);
  ui::note_rect(label, ImVec2(row.min_x, row.min_y), ImVec2(row.max_x, row.max_y));
  return clicked;
}

void left_pane(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& area) {
  CyclopediaState& state = frame.state;
  const float x0 = area.min_x;
  const float top = area.min_y;
  cp::pane_label(painter, x0 + 14, top + 16, "SHOW");
  for (std::size_t i = 0; i < k_show_options.size(); ++i) {
    const ShowOption& option = k_show_options[i];
    // Counted over the whole bestiary, without the other filter or the search, so the number can
    // be larger than the list this row gives.
    const auto count = std::ranges::count_if(
        state.bestiary, [&option](const net::BestiaryEntry& e) { return matches_show(e, option.value); });
    if (filter_row(x0, top + 30 + k_row_pitch * static_cast<float>(i),
                   ui::WidgetId("bestiary_show", static_cast<std::uint64_t>(option.value)), option.label,
                   static_cast<std::uint64_t>(count), state.bestiary_show == option.value)) {
      state.bestiary_show = option.value;
      // The old page number belonged to another list, so the new one starts at its first page.
      state.bestiary_page = 0;
    }
  }
  cp::pane_label(painter, x0 + 14, top + 156, "DIFFICULTY");
  for (std::size_t i = 0; i < k_band_options.size(); ++i) {
    const BandOption& option = k_band_options[i];
    const auto count = std::ranges::count_if(
        state.bestiary, [&option](const net::BestiaryEntry& e) { return matches_band(e, option.value); });
    if (filter_row(x0, top + 170 + k_row_pitch * static_cast<float>(i), ui::WidgetId("bestiary_band", option.value),
                   option.label, static_cast<std::uint64_t>(count), state.bestiary_band == option.value)) {
      state.bestiary_band = option.value;
      state.bestiary_page = 0;
    }
  }

  const std::size_t complete = static_cast<std::size_t>(std::ranges::count_if(state.bestiary, bestiary_complete));
  const std::size_t all = state.bestiary.size();
  // The divisor of at least 1 avoids 0 / 0 while the bestiary is empty; 30 complete of 120 gives
  // 0.25.
  const float fraction =
      std::min(static_cast<float>(complete) / static_cast<float>(std::max<std::size_t>(all, 1)), 1.0f);
  const float bottom = area.max_y;
  cp::progress_bar(painter, WidgetRect{x0 + 14, bottom - 24, x0 + 158, bottom - 16}, fraction,
                   complete == all ? cp::k_gold : cp::k_green);
  cp::text_at(painter, ImVec2(x0 + 14, bottom - 36), ui::kLeftCentre, "Completed", 12, cp::k_grey);
  cp::text_at(painter, ImVec2(x0 + 158, bottom - 36), ui::kRightCentre,
              ui::ShortText<48>("{} / {}", complete, all).view(), 12, cp::k_accent);
}

void card(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& r, std::size_t index) {
  CyclopediaState& state = frame.state;
  // index is a place in state.bestiary, not in the filtered list, so the card keeps its id
  // whichever page or filter it appears under.
  const net::BestiaryEntry& entry = state.bestiary[index];
  const bool complete = bestiary_complete(entry);
  const bool selected = state.selected_creature == entry.name;
  // The id is the entry's place in the list: a server name never becomes part of an id.
  const ui::WidgetResponse response = ui::click_area(r, ui::WidgetId("bestiary_card", index), entry.name);
  // Selection wins over hover here, while in the outline below completion wins over selection.
  const ImU32 background = selected ? 0xff1f3033 : response.hovered ? 0xff2a2a2a : 0xff232323;
  const ImU32 stroke = complete ? 0xbf3886a3 : selected ? 0xff40646b : cp::k_rule;
  cp::fill(painter, r, background, 5.0f);
  cp::outline(painter, r, stroke, 5.0f);

  const WidgetRect portrait_box{r.min_x + 6, r.min_y + 6, r.max_x - 6, r.min_y + 70};
  cp::fill(painter, portrait_box, cp::k_well, 4.0f);
  if (frame.pictures.portraits) {
    if (const std::optional<PortraitPicture> picture = frame.pictures.portraits(entry.look)) {
      cp::draw_portrait(painter, portrait_box, *picture, 2.0f, entry.kills != 0 ? cp::k_white : cp::k_dimmed_picture);
    }
  }
  const ImU32 name_colour = complete ? cp::k_accent : entry.kills == 0 ? cp::k_grey : cp::k_text;
  ui::paint_text(painter, WidgetRect{r.min_x + 6, r.min_y + 71, r.max_x - 6, r.min_y + 86}, ui::kCentre, entry.name, 13,
                 cp::argb(name_colour));
  const ui::ShortText<48> counts = complete ? ui::ShortText<48>("Complete ({})", hud::format_thousands(entry.kills))
                                            : ui::ShortText<48>("{} / {}", hud::format_thousands(entry.kills),
                                                                hud::format_thousands(entry.kills_to_complete));
  cp::text_in(painter, WidgetRect{r.min_x + 6, r.min_y + 85, r.max_x - 6, r.min_y + 98}, ui::kCentre, counts.view(), 11,
              complete ? cp::k_accent : cp::k_grey);
  const float fraction = kill_fraction(entry.kills, entry.kills_to_complete);
  // The texts are placed from the card's top and end at 98, the bar from its bottom. In a card 108
  // high the bar starts at 99, just clear of them, and bestiary_grid chooses rows that leave at
  // least 108 unless the grid is too low for even one.
  cp::progress_bar(painter, WidgetRect{r.min_x + 10, r.max_y - 9, r.max_x - 10, r.max_y - 5}, fraction,
                   fraction >= 1.0f || complete ? cp::k_gold : cp::k_green);
  // Set after painting, so the card's highlight follows on the next frame.
  if (response.clicked) state.selected_creature = entry.name;
}

void middle_pane(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& mid) {
  CyclopediaState& state = frame.state;
  std::vector<std::size_t>& listed = state.bestiary_listed;
  // The order is fixed: list, grid, then repage with the list's size, so that the page number is
  // within range before the pager and the cards use it.
  listed_bestiary(state, listed);
  const WidgetRect grid{mid.min_x + 12, mid.min_y + 60, mid.max_x - 12, mid.max_y - 56};
  const float w = grid.max_x - grid.min_x;
  const float h = grid.max_y - grid.min_y;
  const BestiaryGrid layout = bestiary_grid(w, h);
  const std::uint64_t page_size = layout.page_size();
  const std::uint64_t pages = repage_bestiary(state, page_size, listed.size());

  // The text before the edit is kept to see whether the field changed it. listed was filled above,
  // so on the frame of an edit the old matches are still drawn, from page 0, and the new ones
  // follow on the next.
  const std::string before = state.bestiary_search;
  ui::boxed_text_field(WidgetRect{mid.min_x + 12, mid.min_y + 9, mid.max_x - 110, mid.min_y + 39}, "bestiary_search",
                       state.bestiary_search, "Search creature... (e.g. rat, dragon)", ui::kNameFieldBytes);
  if (state.bestiary_search != before) state.bestiary_page = 0;

  cp::text_at(painter, ImVec2(grid.max_x, mid.min_y + 24), ui::kRightCentre,
              ui::ShortText<48>("{} creatures", listed.size()).view(), 12, cp::k_grey);
  cp::line(painter, ImVec2(mid.min_x, mid.min_y + 48), ImVec2(mid.max_x, mid.min_y + 48), cp::k_pane_line);
  cp::line(painter, ImVec2(mid.min_x, mid.max_y - 44), ImVec2(mid.max_x, mid.max_y - 44), cp::k_rule);

  const float cx = (mid.min_x + mid.max_x) / 2;
  const float cy = mid.max_y - 22;
  cp::text_at(painter, ImVec2(cx, cy), ui::kCentre,
              ui::ShortText<64>("Page {} of {}", state.bestiary_page + 1, pages).view(), 12, cp::k_grey);
  // The pager's answers wait until the cards are drawn, so that one frame shows one page.
  const bool previous = cp::button(WidgetRect{cx - 110 - 48, cy - 13, cx - 110 + 48, cy + 13}, "bestiary_prev",
                                   "< Previous", state.bestiary_page > 0, ui::kTabFontNormal);
  const bool next = cp::button(WidgetRect{cx + 110 - 48, cy - 13, cx + 110 + 48, cy + 13}, "bestiary_next", "Next >",
                               state.bestiary_page + 1 < pages, ui::kTabFontNormal);

  const ImVec2 grid_centre((grid.min_x + grid.max_x) / 2, (grid.min_y + grid.max_y) / 2);
  if (state.bestiary.empty()) {
    cp::text_at(painter, grid_centre, ui::kCentre, "Loading...", 13, cp::k_dim);
  } else if (listed.empty()) {
    cp::text_at(painter, grid_centre, ui::kCentre, "No creature matches these filters.", 13, cp::k_dim);
  } else {
    const float columns = static_cast<float>(layout.columns);
    const float rows = static_cast<float>(layout.rows);
    // The fitted cards are stretched to fill the grid: for w = 400 there are 3 columns, and (400 -
    // 16) / 3 = 128 points a card instead of 120.
    const float card_w = (w - 8 * (columns - 1)) / columns;
    const float card_h = (h - 8 * (rows - 1)) / rows;
    const std::uint64_t first = state.bestiary_page * page_size;
    // The last page may be short: with 14 listed and 6 a page, page 2 starts at 12 and draws two
    // cards.
    for (std::uint64_t k = 0; k < page_size && first + k < listed.size(); ++k) {
      // Filled row by row: with 3 columns, k = 4 lands in the second column of the second row.
      const float x = grid.min_x + static_cast<float>(k % layout.columns) * (card_w + 8);
      const float y = grid.min_y + static_cast<float>(k / layout.columns) * (card_h + 8);
      card(frame, painter, WidgetRect{x, y, x + card_w, y + card_h}, listed[first + k]);
    }
  }

  // Relies on a disabled button not reporting a click: at page 0 the decrement would wrap the
  // unsigned number.
  if (previous) --state.bestiary_page;
  if (next) ++state.bestiary_page;
  // Only while the pointer is on this window: a window over the grid keeps its wheel to itself; and
  // only the turn the body leaves: where it scrolls up and down, the wheel scrolls it.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
      ImGui::IsMouseHoveringRect(ImVec2(grid.min_x, grid.min_y), ImVec2(grid.max_x, grid.max_y), false)) {
    // Judged after the buttons, against the page they may just have changed, so both together
    // cannot pass the last page.
    wheel_bestiary(state, ui::wheel_left_to_body(), pages);
  }
}

void right_pane(CyclopediaFrame& frame, const WidgetRect& right) {
  const WidgetRect inner{right.min_x + 12, right.min_y + 12, right.max_x - 12, right.max_y - 12};
  ImGui::SetCursorScreenPos(ImVec2(inner.min_x, inner.min_y));
  // The page lays itself out from the area's own corner.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const bool shown = ImGui::BeginChild("bestiary_detail", ImVec2(inner.max_x - inner.min_x, inner.max_y - inner.min_y),
                                       false, ImGuiWindowFlags_NoBackground);
  // Popped as soon as the area is open, so that nothing drawn inside it inherits the zero padding.
  ImGui::PopStyleVar();
  if (shown) draw_bestiary_detail(frame.state, inner, frame.pictures);
  // EndChild is due whatever BeginChild returned; only the drawing is skipped when the area is not
  // visible.
  ImGui::EndChild();
}

}  // namespace

void draw_bestiary_tab(CyclopediaFrame& frame) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect area{frame.body.min_x, frame.top(), frame.body.max_x, frame.body.max_y};
  cp::side_panes(painter, area, k_right_pane);
  left_pane(frame, painter, area);
  // The middle starts 172 points in: the filter rows on the left end at 164, which leaves them 8
  // points on either side.
  middle_pane(frame, painter, WidgetRect{area.min_x + 172, area.min_y, area.max_x - k_right_pane, area.max_y});
  right_pane(frame, WidgetRect{area.max_x - k_right_pane, area.min_y, area.max_x, area.max_y});
}

}  // namespace kavra::app
