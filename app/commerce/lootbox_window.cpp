/*
 * Draws the lootbox opening for one frame and reports whether it should stay open. The entry
 * function starts the clock on the first frame, computes the progress once and hands the same
 * value to the title row and the body, so they agree on whether the roll is over. The body paints
 * the reel and then either the Skip button or the prize with its closing button. The only state
 * written is in the opening itself: phase and start time on the first frame, and the skipped flag.
 */
#include "app/commerce/lootbox_window.hpp"

#include <imgui.h>

#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/hud/item_slot.hpp"
#include "app/hud/slot_colours.hpp"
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
constexpr std::uint32_t k_reel_fill = 0xff161616;
constexpr std::uint32_t k_reel_border = 0xff333333;
constexpr std::uint32_t k_card_fill = 0xff232323;
constexpr std::uint32_t k_gold = 0xffd9b24a;
constexpr std::uint32_t k_grey = 0xff8a8a8a;
constexpr std::uint32_t k_name = 0xffd6d6d6;
constexpr std::uint32_t k_tier = 0xffe8d9a0;
constexpr std::uint32_t k_note = 0xff777777;

constexpr float k_width = 760.0f;
constexpr float k_height = 330.0f;
constexpr float k_title_height = 38.0f;
constexpr float k_reel_gap = 24.0f;
constexpr float k_reel_inset = 20.0f;
// The window's width less the inset on both sides: 760 − 2 · 20.
constexpr float k_reel_width = 720.0f;
constexpr float k_reel_height = 112.0f;
// 14 strips of 6 points cover 84 points at each end of the reel.
constexpr int k_fade_strips = 14;
constexpr float k_fade_width = 6.0f;

constexpr std::string_view k_collect_note = "Collect puts it in your backpack (or at your feet, if it does not fit).";

ImVec2 at(float x, float y) { return ImVec2(x, y); }

// The window's background in premultiplied form at `alpha` (0..1).
ImU32 fade_colour(float alpha) {
  const auto channel = [alpha](float c) { return static_cast<std::uint32_t>(std::lround(c * alpha)); };
  const std::uint32_t a = channel(255.0f);
  // 28 is the 0x1c grey of k_window_fill; change both together, or the reel's ends fade to a
  // different shade than the window around them.
  const std::uint32_t grey = channel(28.0f);
  return IM_COL32(grey, grey, grey, a);
}

// A text centred on `x`, vertically centred on `y`, noted for the test driver.
void centred_text(ImDrawList& painter, float x, float y, std::string_view text, float size, std::uint32_t argb) {
  const float width = ui::paint_text_at(painter, at(x, y), ui::kCentre, text, size, argb);
  ui::note_rect(text, at(x - width * 0.5f, y - size * 0.5f), at(x + width * 0.5f, y + size * 0.5f));
}

// Paints one card centred on (cx, cy): background, border, tier bar, rarity frame, then the
// picture over them. `won` changes only the border.
void draw_card(ImDrawList& painter, const ItemIconLookup& icons, const net::LootboxReelItem& entry, float cx, float cy,
               bool won) {
  const float half = k_lootbox_card_size * 0.5f;
  const ImVec2 min = at(cx - half, cy - half);
  const ImVec2 max = at(cx + half, cy + half);
  painter.AddRectFilled(min, max, ui::imgui_color(k_card_fill), 6.0f);
  if (won) {
    painter.AddRect(min, max, ui::imgui_color(k_gold), 6.0f, 0, 2.0f);
  } else {
    painter.AddRect(min, max, ui::imgui_color(k_reel_border), 6.0f, 0, 1.0f);
  }
  const std::optional<std::uint32_t> rarity = hud::rarity_color32(entry.tier);
  // The rarity colour is already in the toolkit's byte order and is used as it is; only the ARGB
  // fallback needs converting.
  const ImU32 bar = rarity ? *rarity : ui::imgui_color(k_grey);
  painter.AddRectFilled(at(min.x + 6.0f, max.y - 9.0f), at(max.x - 6.0f, max.y - 5.0f), bar, 2.0f);
  // The picture sits 4 points above the card's centre to leave room for the bar: its frame ends at
  // cy + 32 and the bar runs from cy + 35 to cy + 39.
  const float picture_y = cy - 4.0f;
  hud::draw_rarity_frame(painter, at(cx - 36.0f, picture_y - 36.0f), at(cx + 36.0f, picture_y + 36.0f), entry.tier);
  // An empty std::function throws when called, so the lookup is tested before use; a card without
  // a picture keeps its frame and bar.
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(entry.item_id)) {
      painter.AddImage(picture->texture_id, at(cx - 32.0f, picture_y - 32.0f), at(cx + 32.0f, picture_y + 32.0f),
                       at(picture->uv[0], picture->uv[1]), at(picture->uv[2], picture->uv[3]));
    }
  }
}

// Layers the reel from back to front: box, cards, edge fades, centre marker. The fades have to
// follow the cards to cover them, and the marker comes last so that no card hides it.
void draw_reel(ImDrawList& painter, const ItemIconLookup& icons, const LootboxOpening& opening, const ImVec2& min,
               float progress, bool done) {
  const ImVec2 max = at(min.x + k_reel_width, min.y + k_reel_height);
  painter.AddRectFilled(min, max, ui::imgui_color(k_reel_fill), 6.0f);
  painter.AddRect(min, max, ui::imgui_color(k_reel_border), 6.0f);
  const float centre_x = (min.x + max.x) * 0.5f;
  const float centre_y = (min.y + max.y) * 0.5f;

  // Cards at the ends stick out of the box and are cut here; `true` keeps the clip already in
  // force as well.
  painter.PushClipRect(min, max, true);
  const auto& entries = opening.reward.reel;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const float cx = lootbox_card_centre_x(centre_x, k, opening, progress);
    // Skips cards wholly outside the box. A card reaches 44 points from its centre, so a margin of
    // 88 never drops one that still shows.
    if (cx < min.x - k_lootbox_card_size || cx > max.x + k_lootbox_card_size) continue;
    // The gold border waits for the end of the roll. A prize index beyond the reel matches no
    // card.
    draw_card(painter, icons, entries[k], cx, centre_y, done && k == opening.reward.prize);
  }
  for (int i = 0; i < k_fade_strips; ++i) {
    // Opacity falls inwards from the edge: strip 0 has alpha 220, strip 7 has 110 and strip 13
    // about 16.
    const ImU32 colour = fade_colour((1.0f - static_cast<float>(i) / k_fade_strips) * 220.0f / 255.0f);
    const float offset = k_fade_width * static_cast<float>(i);
    painter.AddRectFilled(at(min.x + offset, min.y), at(min.x + offset + k_fade_width, max.y), colour);
    painter.AddRectFilled(at(max.x - offset - k_fade_width, min.y), at(max.x - offset, max.y), colour);
  }
  painter.PopClipRect();

  const ImU32 gold = ui::imgui_color(k_gold);
  painter.AddLine(at(centre_x, min.y + 4.0f), at(centre_x, max.y - 4.0f), gold, 2.0f);
  painter.AddTriangleFilled(at(centre_x - 8.0f, min.y), at(centre_x + 8.0f, min.y), at(centre_x, min.y + 10.0f), gold);
  // The points run clockwise on screen, as in the triangle above; ImGui's anti-aliased fills
  // depend on that order.
  painter.AddTriangleFilled(at(centre_x - 8.0f, max.y), at(centre_x, max.y - 10.0f), at(centre_x + 8.0f, max.y), gold);
}

// The title row across the window's width as shown; false when its close button was clicked.
bool lootbox_title_row(const LootboxOpening& opening, const ItemIconLookup& icons, bool done,
                       const ui::WidgetRect& bar) {
  // Stays empty without a lookup or a picture, and the title bar is then drawn without an icon.
  std::optional<ui::TitleIcon> mark;
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(k_lootbox_item)) mark = ui::TitleIcon{*picture, "Lootbox"};
  }
  return !ui::window_title_bar(bar, "lootbox", opening.reward.title, done ? "Your prize" : "Opening...", mark)
              .close_clicked;
}

// The body under the title row, laid out at its own size in `area`; false once Collect or Close was
// clicked.
bool lootbox_window_body(LootboxOpening& opening, const ItemIconLookup& icons, float progress,
                         const ui::WidgetRect& area) {
  bool stays_open = true;
  const bool done = progress >= 1.0f;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 origin = at(area.min_x, area.min_y);
  const float bottom = area.max_y;
  const float centre_x = (area.min_x + area.max_x) * 0.5f;

  const ImVec2 reel_min = at(origin.x + k_reel_inset, origin.y + k_reel_gap);
  draw_reel(painter, icons, opening, reel_min, progress, done);
  const float reel_bottom = reel_min.y + k_reel_height;

  // Anchored to the body's bottom, while the texts hang from the reel. In the 292-point body the
  // reel ends at 136 and the button spans 241 to 275, which leaves 105 points for the lines
  // between.
  const ui::WidgetRect button{centre_x - 80.0f, bottom - 34.0f - 17.0f, centre_x + 80.0f, bottom - 34.0f + 17.0f};
  if (!done) {
    centred_text(painter, centre_x, reel_bottom + 34.0f, "Rolling...", 14.0f, k_grey);
    if (ui::tab_button(button, "lootbox_skip", "Skip", {.selected = false}, ui::kTabFontLarge).clicked) {
      // Takes effect on the next frame, since this frame's progress is already computed;
      // lootbox_progress then answers 1 and the prize appears.
      opening.skipped = true;
    }
    ui::note_item("Skip");
    return stays_open;
  }

  const ui::TabButtonState selected{.selected = true};
  // Must come before the reel is indexed below. An empty reel fails it too, because no index is
  // less than 0, and the player then gets a plain Close button.
  if (!lootbox_prize_valid(opening.reward)) {
    if (ui::tab_button(button, "lootbox_collect", "Close", selected, ui::kTabFontLarge).clicked) stays_open = false;
    ui::note_item("Close");
    return stays_open;
  }
  const net::LootboxReelItem& prize = opening.reward.reel[opening.reward.prize];
  const std::optional<std::uint32_t> rarity = hud::rarity_color32(prize.tier);
  centred_text(painter, centre_x, reel_bottom + 26.0f, "YOU GOT", 11.0f, k_grey);
  // The rarity colour is in the toolkit's byte order; swapping red and blue gives it back as ARGB.
  centred_text(painter, centre_x, reel_bottom + 48.0f, prize.name, 18.0f, rarity ? ui::imgui_color(*rarity) : k_name);
  // The reward's text is appended only when there is one, so the line never ends in a bare colon.
  const std::string tier = opening.reward.text.empty() ? fmt::format("Tier {}", prize.tier)
                                                       : fmt::format("Tier {}: {}", prize.tier, opening.reward.text);
  centred_text(painter, centre_x, reel_bottom + 70.0f, tier, 13.0f, k_tier);
  // Half the 11-point text height is added to the gap, so the note's lower edge lies 12 points
  // above the button.
  centred_text(painter, centre_x, button.min_y - 12.0f - 5.5f, k_collect_note, 11.0f, k_note);
  if (ui::tab_button(button, "lootbox_collect", "Collect", selected, ui::kTabFontLarge).clicked) stays_open = false;
  ui::note_item("Collect");
  return stays_open;
}

}  // namespace

bool show_lootbox_window(LootboxOpening& opening, const ItemIconLookup& icons) {
  const double now = ImGui::GetTime();
  // Runs once per opening. The start is taken at the first draw, not when the reward arrived, so
  // the roll is seen from its beginning; a new opening has phase 0 and starts afresh.
  if (opening.phase == 0) {
    opening.phase = 1;
    opening.start_time = now;
  }
  const float progress = lootbox_progress(opening, now);

  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowSize(ImVec2(k_width, k_height), ImGuiCond_Always);
  // Centred only on first use; setting it on each frame would undo the player's dragging.
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f - k_width * 0.5f, io.DisplaySize.y * 0.5f - k_height * 0.5f),
                          ImGuiCond_FirstUseEver);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::imgui_color(k_window_fill));
  ImGui::PushStyleColor(ImGuiCol_Border, ui::imgui_color(k_window_border));
  bool stays_open = true;
  const bool shown =
      ui::begin_window(k_lootbox_window_name, nullptr,
                       ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The style values have done their work once the window has begun; popping them here keeps the
  // zero padding away from what is drawn inside.
  ImGui::PopStyleVar(3);
  if (shown) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::GetContentRegionAvail();
    const bool done = progress >= 1.0f;
    stays_open = lootbox_title_row(opening, icons, done,
                                   ui::WidgetRect{origin.x, origin.y, origin.x + size.x, origin.y + k_title_height});
    // Where the room squeezes the window, the body keeps its own layout and scrolls.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + k_title_height));
    // Lives to the end of this block, so it is destroyed before ImGui::End() below. Its size is
    // the full layout size, not the space left.
    const ui::ScrollBody scrolled("lootbox_body", ImVec2(k_width, k_height - k_title_height));
    // Can only turn the answer to false, so a click on the title bar's close button is not lost.
    if (!lootbox_window_body(opening, icons, progress, scrolled.area())) stays_open = false;
  }
  // Called even when the window is not shown, as ImGui pairs each Begin with an End.
  ImGui::End();
  ImGui::PopStyleColor(2);
  return stays_open;
}

}  // namespace kavra::app
