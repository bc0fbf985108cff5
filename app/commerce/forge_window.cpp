/*
 * Draws the forge window with Dear ImGui, one frame per call, and turns what the player does into
 * requests to the server. The drawing helpers share one ForgeState: drops, right-clicks, tab
 * changes and Cancel alter it at once, while closing and confirming go into a list of actions.
 * show_forge_window releases the target first, draws the title row and the scrolling body, and
 * runs the preview cycle last, so that it sees this frame's changes. act_on_forge_actions then
 * sends the collected actions through the net client and ends the forge state on a close. While a
 * reveal runs, it takes the place of the slots, preview, buttons and footer.
 */
#include "app/commerce/forge_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "app/commerce/forge_paint.hpp"
#include "app/frame/forge_keeper.hpp"
#include "app/hud/hud_texts.hpp"
#include "app/hud/item_slot.hpp"
#include "app/hud/slot_colours.hpp"
#include "net/client.hpp"
#include "ui/hover_text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/scroll_body.hpp"
#include "ui/widgets.hpp"
#include "ui/window_chrome.hpp"
#include "ui/window_room.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

// Colours are ARGB (0xAARRGGBB).
constexpr std::uint32_t k_window_fill = 0xff1c1c1c;
constexpr std::uint32_t k_window_border = 0xff4a4a4a;
constexpr std::uint32_t k_panel_fill = 0xff202020;
constexpr std::uint32_t k_line = 0xff333333;
constexpr std::uint32_t k_slot_fill = 0xff161616;
constexpr std::uint32_t k_gold = 0xffd9b24a;
constexpr std::uint32_t k_grey = 0xff8a8a8a;
constexpr std::uint32_t k_dim = 0xff777777;
constexpr std::uint32_t k_text = 0xffd6d6d6;
constexpr std::uint32_t k_amount = 0xffe8d9a0;
// Used for a cost the player cannot meet and for the status message in the footer.
constexpr std::uint32_t k_warning = 0xffd99a7a;

constexpr float k_width = 760.0f;
constexpr float k_height = 560.0f;
constexpr float k_inset = 20.0f;
// This height is taken off the scrolling body's size and added back above its area, so the title
// row and the body layout must use the same value.
constexpr float k_title_height = 38.0f;
constexpr float k_strip_height = 36.0f;
constexpr float k_panel_height = 200.0f;
constexpr float k_slot_size = 76.0f;
constexpr float k_cell_size = 46.0f;
// Measured from one cell's left edge to the next: 54 less the cell size of 46 leaves a gap of 8.
constexpr float k_cell_pitch = 54.0f;
constexpr float k_footer_height = 40.0f;

// The two escaped bytes are the UTF-8 form of the middle dot, U+00B7, with three blanks on each
// side.
constexpr std::string_view k_cost_separator = "   \xc2\xb7   ";
constexpr std::string_view k_empty_hint = "Drag or right-click items from your equipment or backpacks.";
constexpr std::string_view k_footer_hint =
    "Drag or right-click items into the slots; right-click a slot to take it out. Nothing moves until you confirm.";

ImVec2 at(float x, float y) { return ImVec2(x, y); }

// A rarity colour in the toolkit's byte order back as ARGB (red and blue swapped), or `otherwise`.
std::uint32_t rarity_argb(std::uint8_t tier, std::uint32_t otherwise) {
  // Swapping red and blue undoes itself, so imgui_color serves for this direction too: 0xff332211
  // becomes 0xff112233.
  const std::optional<std::uint32_t> colour = hud::rarity_color32(tier);
  return colour ? ui::imgui_color(*colour) : otherwise;
}

// The row of the held result for a slot, when the result is this tab's and knows the slot.
const net::ForgeLine* known_row(const ForgeState& state, std::size_t index) {
  // Rows belong to slots by index, and the result may have fewer rows than there are slots.
  // Reading state.result here relies on forge_result_current_tab turning down a state that has no
  // result.
  if (!forge_result_current_tab(state) || index >= state.result->lines.size()) return nullptr;
  const net::ForgeLine& row = state.result->lines[index];
  return row.known ? &row : nullptr;
}

// Screen coordinates for one frame, filled in by forge_window_body and then only read by the
// drawing helpers.
struct Layout {
  ImVec2 origin;
  float width = 0.0f;
  float content_left = 0.0f;
  float content_right = 0.0f;
  float centre_x = 0.0f;
  float bottom = 0.0f;
  float content_width() const { return content_right - content_left; }
};

// One forge slot: the frame, its label, "+" or the item, its hover text, a right-click to take
// the item out and a drop to place one.
void forge_slot(ForgeState& state, const ImVec2& min, float size, std::size_t index, std::string_view label,
                const ItemIconLookup& icons) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 max = at(min.x + size, min.y + size);
  const float centre_x = min.x + size * 0.5f;

  // The button goes wherever the cursor stands, so the cursor is set first. The painting below
  // uses absolute positions and does not depend on it.
  ImGui::SetCursorScreenPos(min);
  ImGui::PushID("forge_slot");
  // The tab and the index are both part of the ID, so slot 0 of one tab does not share ImGui's
  // click state with slot 0 of another.
  ImGui::PushID(static_cast<int>(state.tab));
  ImGui::PushID(static_cast<int>(index));
  ImGui::InvisibleButton("##slot", ImVec2(size, size),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // These queries and the drop target refer to the last item submitted, so they must come straight
  // after the button.
  const bool hovered = ImGui::IsItemHovered();
  const bool secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  bool dragged_over = false;
  std::optional<hud::ItemDrag> dropped;
  if (ImGui::BeginDragDropTarget()) {
    // Accepting before delivery returns the payload while it still hovers, which lets the slot
    // light up. ImGui's own highlight is turned off because the gold frame below replaces it.
    constexpr ImGuiDragDropFlags k_flags =
        ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(hud::k_item_drag_payload, k_flags)) {
      dragged_over = true;
      // The payload counts as a drop once the mouse button is released. The size must match
      // exactly before its bytes are copied into an ItemDrag.
      if (payload->IsDelivery() && payload->DataSize == static_cast<int>(sizeof(hud::ItemDrag))) {
        hud::ItemDrag drag;
        std::memcpy(&drag, payload->Data, sizeof drag);
        dropped = drag;
      }
    }
    ImGui::EndDragDropTarget();
  }
  ImGui::PopID();
  ImGui::PopID();
  ImGui::PopID();
  ui::note_rect(fmt::format("forge_slot {}", index), min, max);

  painter.AddRectFilled(min, max, ui::imgui_color(k_slot_fill), 6.0f);
  if (dragged_over) {
    painter.AddRect(min, max, ui::imgui_color(k_gold), 6.0f, 0, 2.0f);
  } else {
    painter.AddRect(min, max, ui::imgui_color(k_line), 6.0f, 0, 1.0f);
  }
  if (!label.empty()) ui::paint_text_at(painter, at(centre_x, min.y - 10.0f), ui::kCentre, label, 11.0f, k_grey);

  // A copy, since the index may lie past the end of the list, as with the spare salvage cell,
  // which then draws as an empty slot.
  const ForgeSlotEntry entry = index < state.slots.size() ? state.slots[index] : ForgeSlotEntry{};
  if (!entry.filled()) {
    // The salvage cells, 46 wide, get the smaller sign and the 76 wide slots the larger.
    const float plus = size <= 60.0f ? 18.0f : 26.0f;
    ui::paint_text_at(painter, at(centre_x, min.y + size * 0.5f), ui::kCentre, "+", plus, k_dim);
  } else {
    const net::ForgeLine* row = known_row(state, index);
    // The result's tier comes first, then the tier read from the item's own cell. An entry with
    // neither gets no rarity frame.
    std::optional<std::uint8_t> swatch;
    if (row != nullptr) {
      swatch = row->tier;
    } else if (entry.state == ForgeSlotState::Found) {
      swatch = entry.tier;
    }
    if (swatch)
      hud::draw_rarity_frame(painter, at(min.x + 3.0f, min.y + 3.0f), at(max.x - 3.0f, max.y - 3.0f), *swatch);
    if (icons) {
      if (const std::optional<ui::IconTexture> picture = icons(entry.item_id)) {
        // Leaves 5 on each side, up to 64: a slot of 76 gets a picture of 64 and a cell of 46 gets
        // one of 36.
        const float side = std::min(size - 10.0f, 64.0f);
        const ImVec2 p0 = at(centre_x - side * 0.5f, min.y + (size - side) * 0.5f);
        painter.AddImage(picture->texture_id, p0, at(p0.x + side, p0.y + side), at(picture->uv[0], picture->uv[1]),
                         at(picture->uv[2], picture->uv[3]));
      }
    }
    if (hovered) {
      std::string hover = "Right-click to take it out.";
      if (row != nullptr) {
        hover = row->note.empty() ? fmt::format("{} (tier {})\n{}", row->name, row->tier, hover)
                                  : fmt::format("{} (tier {}): {}\n{}", row->name, row->tier, row->note, hover);
      }
      ui::hover_text(hover);
    }
    // Taking the item out waits until the entry has been painted, so the slot shows as empty from
    // the next frame on.
    if (secondary) take_out_forge_slot(state, index);
  }
  // This stands outside the filled branch, so a drop on an occupied slot is passed on as well. The
  // answer replaces the status, which draw_footer shows ahead of its other texts.
  if (dropped) state.status = place_forge_item(state, index, dropped->from, dropped->item_id);
}

// The two lines under a slot: the known row's name (with its tier) and its description.
void draw_forge_slot_caption(ImDrawList& painter, const ForgeState& state, float centre_x, float top, float width,
                             std::size_t index) {
  // Without a known row nothing is written, so the caption stays blank until a result for this tab
  // covers the slot.
  const net::ForgeLine* row = known_row(state, index);
  if (row == nullptr) return;
  // Tier 0 is left out of the name, so such an item shows without a "(T0)".
  const std::string name = row->tier != 0 ? fmt::format("{} (T{})", row->name, row->tier) : row->name;
  ui::paint_text_at(painter, at(centre_x, top), ui::TextAnchor{ui::HAlign::Centre, ui::VAlign::Top}, name, 13.0f,
                    rarity_argb(row->tier, k_text));
  if (!row->note.empty())
    paint_wrapped_text(painter, centre_x - width * 0.5f, top + 20.0f, width, row->note, 11.5f, k_text, true);
}

void draw_slots(ForgeState& state, const Layout& l, float panel_top, const ItemIconLookup& icons) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float top = panel_top + 32.0f;
  // Joins a slot and its caption around one centre line. The slot comes first because it may
  // change the state that the caption reads.
  const auto slot_at = [&](float centre_x, std::size_t index, std::string_view label, float caption_width) {
    forge_slot(state, at(centre_x - k_slot_size * 0.5f, top), k_slot_size, index, label, icons);
    draw_forge_slot_caption(painter, state, centre_x, top + k_slot_size + 8.0f, caption_width, index);
  };
  switch (state.tab) {
    case ForgeTab::Refine:
    case ForgeTab::Reforge:
      slot_at(l.centre_x, 0, "", l.content_width() - 40.0f);
      break;
    case ForgeTab::Fuse:
      // For i of 0, 1 and 2 the centres fall at -200, 0 and +200 from the middle. Captions 188
      // wide leave 12 between neighbours.
      for (std::size_t i = 0; i < 3; ++i) slot_at(l.centre_x + 200.0f * (static_cast<float>(i) - 1.0f), i, "", 188.0f);
      break;
    case ForgeTab::Transfer: {
      const float left = l.centre_x - 150.0f;
      const float right = l.centre_x + 150.0f;
      slot_at(left, 0, "Sacrificed", 260.0f);
      slot_at(right, 1, "Receives", 260.0f);
      const float y = top + k_slot_size * 0.5f;
      const ImU32 gold = ui::imgui_color(k_gold);
      // A slot reaches 38 to each side of its centre, so the arrow ends 26 short of the right slot
      // and its line starts 18 past the left one.
      const float tip = right - 64.0f;
      // The line runs 2 past the base of the arrowhead, so no gap shows between them.
      painter.AddLine(at(left + 56.0f, y), at(tip - 8.0f, y), gold, 3.0f);
      painter.AddTriangleFilled(at(tip - 10.0f, y - 7.0f), at(tip, y), at(tip - 10.0f, y + 7.0f), gold);
      break;
    }
    case ForgeTab::Salvage: {
      const int columns = forge_salvage_columns(l.content_width());
      // The count is fixed before the loop, although a drop or a right-click inside it can change
      // the list. forge_slot copes with an index that has gone past the end.
      const std::size_t cells = forge_salvage_cells(state.slots.size());
      for (std::size_t i = 0; i < cells; ++i) {
        const float x =
            l.content_left + 12.0f + k_cell_pitch * static_cast<float>(i % static_cast<std::size_t>(columns));
        // Cells fill row by row: with 12 columns, i = 13 lands in column 1 of row 1, both counted
        // from 0.
        const float y = panel_top + 14.0f + k_cell_pitch * static_cast<float>(i / static_cast<std::size_t>(columns));
        forge_slot(state, at(x, y), k_cell_size, i, "", icons);
      }
      break;
    }
  }
}

// The preview's summary and cost under the panel, or the hint while nothing is placed.
void draw_preview(ImDrawList& painter, const ForgeState& state, const Layout& l, float panel_bottom) {
  const float y = panel_bottom + 14.0f;
  // The hint depends on the slots and not on the result, so it returns as soon as the last item is
  // taken out, even if an old result is still held.
  if (!forge_any_filled(state)) {
    ui::paint_text_at(painter, at(l.content_left, y), ui::TextAnchor{ui::HAlign::Left, ui::VAlign::Top}, k_empty_hint,
                      13.0f, k_dim);
    ui::note_rect(k_empty_hint, at(l.content_left, y), at(l.content_right, y + 13.0f));
    return;
  }
  if (!forge_result_current_tab(state)) return;
  const ForgeResult& result = *state.result;
  // The description may wrap to several rows, so its returned height decides where the cost line
  // goes.
  const float height = paint_wrapped_text(painter, l.content_left, y, l.content_width(), result.description, 13.0f,
                                          result.available ? k_text : k_dim, false);
  // An unavailable result shows its description in the dim colour and no cost.
  if (!result.available) return;
  const ForgeCostLine cost = forge_cost_line(result);
  const float cost_y = y + height + 12.0f;
  ui::paint_text_at(painter, at(l.content_left, cost_y), ui::TextAnchor{ui::HAlign::Left, ui::VAlign::Top}, cost.text,
                    13.0f, cost.affordable ? k_amount : k_warning);
  ui::note_rect(cost.text, at(l.content_left, cost_y), at(l.content_right, cost_y + 13.0f));
}

void draw_buttons(ForgeState& state, const Layout& l, std::vector<ForgeAction>& actions) {
  const float bottom = l.bottom - k_footer_height - 12.0f;
  // Both buttons are placed from the right edge inwards: Confirm 140 wide, a gap of 10, then
  // Cancel 120 wide.
  const ui::WidgetRect confirm{l.content_right - 140.0f, bottom - 34.0f, l.content_right, bottom};
  const ui::WidgetRect cancel{confirm.min_x - 10.0f - 120.0f, confirm.min_y, confirm.min_x - 10.0f, bottom};
  // Part of both widget IDs, which keeps the buttons of one tab apart from those of another.
  const auto tab = static_cast<std::uint64_t>(state.tab);
  if (ui::tab_button(cancel, ui::WidgetId("forge_cancel", tab), "Cancel",
                     {.selected = false, .enabled = forge_any_filled(state)}, ui::kTabFontLarge)
          .clicked) {
    // Cancel empties the slots but adds no action itself, and the window stays open.
    reset_forge_slots(state);
  }
  ui::note_item("Cancel");
  if (ui::tab_button(confirm, ui::WidgetId("forge_confirm", tab), "Confirm",
                     {.selected = true, .enabled = forge_confirm_enabled(state)}, ui::kTabFontLarge)
          .clicked) {
    confirm_forge(state, actions);
  }
  ui::note_item("Confirm");
}

// Shows one text by priority: the local status first, then the result's own status text when its
// state is 3, and otherwise the usual hint.
void draw_footer(ImDrawList& painter, const ForgeState& state, const Layout& l) {
  const float line_y = l.bottom - k_footer_height;
  painter.AddLine(at(l.origin.x, line_y), at(l.origin.x + l.width, line_y), ui::imgui_color(k_line), 1.0f);
  std::string_view text = k_footer_hint;
  std::uint32_t colour = k_dim;
  if (state.status) {
    text = *state.status;
    colour = k_warning;
  } else if (state.result && state.result->state == 3 && !state.result->status_text.empty()) {
    text = state.result->status_text;
    colour = k_grey;
  }
  const ui::WidgetRect band{l.origin.x + 16.0f, line_y, l.origin.x + l.width - 16.0f, l.bottom};
  ui::paint_text(painter, band, ui::kLeftCentre, text, 12.0f, colour);
  ui::note_rect(text, at(band.min_x, band.min_y), at(band.max_x, band.max_y));
}

// The title row across the window's own width, with the balance at its right end.
void forge_title_row(ForgeState& state, const ItemIconLookup& icons, std::vector<ForgeAction>& actions,
                     const ui::WidgetRect& bar) {
  std::optional<ui::TitleIcon> mark;
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(k_forge_dust_item)) {
      mark = ui::TitleIcon{*picture, "Forge dust"};
    }
  }
  // The balance: "Forge dust" amount, then "Gold" amount.
  std::string dust;
  std::string gold;
  // Before the first result there is no balance to show. The strings stay empty and an empty span
  // is passed below, so no false zero amounts appear.
  if (state.result) {
    dust = hud::format_thousands(state.result->forge_dust);
    gold = hud::format_thousands(state.result->gold);
  }
  const std::array<ui::TitleValue, 2> amounts{{{"Forge dust", dust}, {"Gold", gold}}};
  // The span points into the local array, so it may be used only until this function returns.
  const std::span<const ui::TitleValue> balance = state.result ? std::span(amounts) : std::span<const ui::TitleValue>();
  if (ui::window_title_bar(bar, "forge", "Forge", k_forge_keeper_name, mark, balance).close_clicked) {
    // Closing is only recorded here. The state must outlive the rest of the frame, and
    // act_on_forge_actions resets it afterwards.
    actions.emplace_back(ForgeClose{});
  }
}

// The body under the title row, laid out at its least size in `area` (its top left corner the
// window's own, the title row above the body).
void forge_window_body(ForgeState& state, const ItemIconLookup& icons, double now, std::vector<ForgeAction>& actions,
                       const ui::WidgetRect& area) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  Layout l;
  l.origin = at(area.min_x, area.min_y);
  l.width = area.max_x - area.min_x;
  l.content_left = l.origin.x + k_inset;
  l.content_right = l.origin.x + l.width - k_inset;
  l.centre_x = (l.content_left + l.content_right) * 0.5f;
  l.bottom = area.max_y;
  // The title row is drawn elsewhere, outside the scrolling body. This rectangle just reserves its
  // height, so that the tab strip starts below it.
  const ui::WidgetRect bar{l.origin.x, l.origin.y, l.origin.x + l.width, l.origin.y + k_title_height};

  std::array<ui::TabSpec, k_forge_tabs.size()> tabs;
  std::size_t selected = 0;
  // The specs keep the order of k_forge_tabs, so an index from the strip leads straight back to
  // its tab.
  for (std::size_t i = 0; i < k_forge_tabs.size(); ++i) {
    tabs[i] = ui::TabSpec{forge_tab_label(k_forge_tabs[i]), ""};
    if (k_forge_tabs[i] == state.tab) selected = i;
  }
  const ui::WidgetRect strip{l.origin.x, bar.max_y, l.origin.x + l.width, bar.max_y + k_strip_height};
  if (const std::optional<std::size_t> clicked = ui::tab_strip(strip, "forge_tabs", tabs, selected)) {
    // A click on the tab already shown is ignored, as it would otherwise throw away the placed
    // items.
    if (*clicked != selected && *clicked < k_forge_tabs.size()) {
      // The tab is set before the reset, so the slots are reset for the new tab, and the rest of
      // this frame already draws that one.
      state.tab = k_forge_tabs[*clicked];
      reset_forge_slots(state);
    }
  }

  // Leaving early keeps slots and buttons off the screen, so nothing can be placed or confirmed
  // there during a reveal. The tab strip above still takes clicks.
  if (state.reveal.phase != ForgeRevealPhase::None) {
    const ImVec2 panel_min = at(l.content_left, strip.max_y + 14.0f);
    const ImVec2 panel_max = at(l.content_right, l.bottom - k_inset);
    // A true result means the reveal is over. The ordinary body returns once finish_forge_reveal
    // has moved the phase back to None.
    if (draw_forge_reveal(painter, state.reveal, icons, panel_min, panel_max, now)) finish_forge_reveal(state);
    return;
  }

  const float description_y = strip.max_y + 14.0f;
  const float description_height = paint_wrapped_text(painter, l.content_left, description_y, l.content_width(),
                                                      forge_tab_description(state.tab), 12.0f, k_grey, false);
  // The description's height varies with the tab and the width, so the panel and all that hangs
  // from it start below its last row.
  const float panel_top = description_y + description_height + 12.0f;
  const ImVec2 panel_min = at(l.content_left, panel_top);
  const ImVec2 panel_max = at(l.content_right, panel_top + k_panel_height);
  // The draw list paints in the order of the calls, so the panel must come before the slots that
  // lie on it.
  painter.AddRectFilled(panel_min, panel_max, ui::imgui_color(k_panel_fill), 6.0f);
  painter.AddRect(panel_min, panel_max, ui::imgui_color(k_line), 6.0f, 0, 1.0f);
  draw_slots(state, l, panel_top, icons);
  draw_preview(painter, state, l, panel_max.y);
  // Drawn after the slots, so whether the buttons are enabled already reflects an item placed or
  // taken out in this frame.
  draw_buttons(state, l, actions);
  draw_footer(painter, state, l);
}

}  // namespace

// Paints the text row by row and returns the height used, so that callers can place what follows.
// Each row is as high as `size`: "ab\n\ncd" at 13 takes three rows, the middle one blank, and
// returns 39. A single line break at the very end adds no row.
float paint_wrapped_text(ImDrawList& painter, float x, float y, float width, std::string_view text, float size,
                         std::uint32_t argb, bool centred) {
  if (text.empty()) return 0.0f;
  const ImFont& font = ui::proportional_font();
  const ImU32 colour = ui::imgui_color(argb);
  const char* begin = text.data();
  const char* const end = text.data() + text.size();
  // ImGui's wrapping call wants a scale relative to the font's own size, while the measuring and
  // painting calls take the size itself.
  const float scale = size / font.FontSize;
  float line_y = y;
  while (begin < end) {
    // A line break ends a row; inside it the text wraps at the width.
    const char* const row_end = std::find(begin, end, '\n');
    // An empty row needs no wrapping. A width of zero or less is raised to 1, so a squeezed layout
    // still gives the call a positive width.
    const char* cut =
        begin == row_end ? row_end : font.CalcWordWrapPositionA(scale, begin, row_end, std::max(width, 1.0f));
    if (cut == begin && cut < row_end) ++cut;  // a character wider than the width still takes a row
    // Blanks at the end of a row are cut off, so a centred row is centred on its visible text.
    const char* line_end = cut;
    while (line_end > begin && line_end[-1] == ' ') --line_end;
    // A row with nothing but blanks paints nothing, yet it still moves the next row down.
    if (line_end > begin) {
      const float line_width = font.CalcTextSizeA(size, FLT_MAX, 0.0f, begin, line_end).x;
      const float line_x = centred ? x + (width - line_width) * 0.5f : x;
      painter.AddText(&font, size, at(line_x, line_y), colour, begin, line_end);
      ui::note_rect(std::string_view(begin, static_cast<std::size_t>(line_end - begin)), at(line_x, line_y),
                    at(line_x + line_width, line_y + size));
    }
    line_y += size;
    // cut lies past begin unless the row is empty, and an empty row is passed by stepping over its
    // line break. Each turn therefore moves forward and the loop ends.
    begin = cut;
    while (begin < row_end && *begin == ' ') ++begin;  // a wrap swallows the blanks after it
    if (begin == row_end && begin < end) ++begin;      // and the line break that ends the row
  }
  return line_y - y;
}

// Draws one frame and returns what the caller should pass to act_on_forge_actions. It sends
// nothing itself.
std::vector<ForgeAction> show_forge_window(ForgeState& state, const ItemIconLookup& icons, double now) {
  std::vector<ForgeAction> actions;
  // Runs before the drawing, so the whole frame sees the target as it stands after the release.
  release_forge_target(state, now);

  const ImGuiIO& io = ImGui::GetIO();
  // The size is set on each frame, but the centred position applies only on first use, so a window
  // the player has moved stays where it is.
  ImGui::SetNextWindowSize(ImVec2(k_width, k_height), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f - k_width * 0.5f, io.DisplaySize.y * 0.5f - k_height * 0.5f),
                          ImGuiCond_FirstUseEver);
  // With no padding the content starts at the window's corner, which lets the title row span the
  // full width.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::imgui_color(k_window_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, ui::imgui_color(k_window_border));
  const bool shown =
      ui::begin_window(k_forge_window_name, nullptr,
                       ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The three style variables are popped straight after the window begins, so they do not reach
  // anything nested in it. The two colours stay until after End.
  ImGui::PopStyleVar(3);
  if (shown) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    forge_title_row(state, icons, actions,
                    ui::WidgetRect{origin.x, origin.y, origin.x + size.x, origin.y + k_title_height});
    // Where the room squeezes the window, the body keeps its least layout and scrolls.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + k_title_height));
    // The title row is already drawn above, so the body's least height is 560 - 38 = 522.
    const ui::ScrollBody scrolled("forge_body", ImVec2(k_width, k_height - k_title_height));
    const ui::WidgetRect area = scrolled.area();
    // The body measures from the window's top edge, so the area is extended upwards by the title
    // height. Its tab strip then lands exactly at the top of the scrolled region.
    forge_window_body(state, icons, now, actions,
                      ui::WidgetRect{area.min_x, area.min_y - k_title_height, area.max_x, area.max_y});
  }
  // ImGui needs End for each window begun, shown or not, so this stands outside the branch.
  ImGui::End();
  ImGui::PopStyleColor(2);

  // Runs even when the window is not shown, and after the drawing, so that it works on slots and
  // tabs as this frame left them.
  forge_preview_cycle(state, actions);
  return actions;
}

// Sends the actions in the order they were gathered. `forge` must not be used as a live state
// afterwards without a test, since a close empties it.
void act_on_forge_actions(const std::vector<ForgeAction>& actions, std::optional<ForgeState>& forge,
                          net::NetClient& client) {
  constexpr std::uint8_t k_preview = 1;
  constexpr std::uint8_t k_confirm = 2;
  constexpr std::uint8_t k_close = 3;
  for (const ForgeAction& action : actions) {
    if (const auto* preview = std::get_if<ForgePreview>(&action)) {
      // A preview carries its serial as the number, which collect_forge_items later compares with
      // the one in the result to tell a current answer from a stale one.
      client.forge_request(k_preview, static_cast<std::uint8_t>(preview->tab), preview->items, 1, preview->serial);
    } else if (const auto* confirm = std::get_if<ForgeConfirm>(&action)) {
      // The flag before the token tells whether that token is valid, so it goes out as 0 or 1 to
      // match.
      client.forge_request(k_confirm, static_cast<std::uint8_t>(confirm->tab), confirm->items,
                           confirm->token_valid ? 1 : 0, confirm->token);
    } else {
      client.forge_request(k_close, 0, {}, 0, 0);
      // The server is told first, then the state is dropped. Actions after a close are skipped, as
      // the forge they belong to is gone.
      forge.reset();
      return;
    }
  }
}

// Joins the pieces that apply: a dust cost of 15, a gold cost of 200 and a chance of 50 give
// "Costs 15 forge dust + 200 gold", the separator, then "50% chance". Pieces without a value are
// left out, so the text can be empty.
ForgeCostLine forge_cost_line(const ForgeResult& result) {
  ForgeCostLine line;
  line.affordable = forge_affordable(result);
  std::vector<std::string> pieces;
  // The dust cost decides whether this piece appears; the gold cost is shown along with it.
  if (result.dust_cost != 0) {
    pieces.push_back(fmt::format("Costs {} forge dust + {} gold", hud::format_thousands(result.dust_cost),
                                 hud::format_thousands(result.gold_cost)));
  }
  if (result.dust_gain != 0)
    pieces.push_back(fmt::format("Gives {} forge dust", hud::format_thousands(result.dust_gain)));
  if (result.chance != 0) pieces.push_back(fmt::format("{}% chance", result.chance));
  if (!line.affordable) pieces.emplace_back("you cannot afford it");
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The separator goes before each piece but the first, so none is left hanging at either end.
    if (i != 0) line.text += k_cost_separator;
    line.text += pieces[i];
  }
  return line;
}

// Takes 12 off each side and counts whole pitches: a width of 720 leaves 696, which holds 12
// columns of 54. The minimum of 1 keeps draw_slots from dividing by zero in a very narrow window.
int forge_salvage_columns(float content_width) {
  return std::max(1, static_cast<int>(std::floor((content_width - 24.0f) / k_cell_pitch)));
}

// One spare empty cell follows the entries as the next place to drop an item: 0 entries give 1
// cell and 5 give 6, until the maximum is reached.
std::size_t forge_salvage_cells(std::size_t entries) { return std::min(entries + 1, k_forge_salvage_max); }

}  // namespace kavra::app
