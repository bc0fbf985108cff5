/*
 * Draws the store window and its send-coins dialog anew in each frame and turns clicks into
 * StoreAction values for the caller. show_store_window binds state, clock, icons and output into a
 * Frame; store_window_body then lays out the title bar, tab strip, content and footer, and hands
 * the content to the offers panel or the coin panel. Click helpers change the StoreState and may
 * return an action, which is added to the output. The dialog comes last, once the store window has
 * ended. Lists in state.frame_lists are refilled in each frame and hold views or pointers, so they
 * must not outlive the data they refer to.
 */
#include "app/commerce/store_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commerce/store_buying.hpp"
#include "app/commerce/store_texts.hpp"
#include "app/windows/modal_dialogs.hpp"
#include "ui/body_style.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/hover_text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/paragraph.hpp"
#include "ui/scroll_body.hpp"
#include "ui/short_text.hpp"
#include "ui/shown_text.hpp"
#include "ui/widgets.hpp"
#include "ui/window_chrome.hpp"
#include "ui/window_fields.hpp"
#include "ui/window_shadow.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t k_gold = 0xffe8d9a0;
constexpr std::uint32_t k_title = 0xffefe6c8;
constexpr std::uint32_t k_grey = 0xff8a8a8a;
constexpr std::uint32_t k_dim = 0xff777777;
constexpr std::uint32_t k_text = 0xffd6d6d6;
constexpr std::uint32_t k_bad = 0xffd99a7a;
constexpr std::uint32_t k_good = 0xff9ec49a;
constexpr std::uint32_t k_card = 0xff242424;
constexpr std::uint32_t k_card_hovered = 0xff2c2c2c;
constexpr std::uint32_t k_card_armed = 0xff33301f;
constexpr std::uint32_t k_card_border = 0xff3a3a3a;
constexpr std::uint16_t k_store_icon_item = 5205;
// offer_card measures this text to shorten a VIP offer's name and paints it later; both uses must
// keep the same text and the same size, 10, or the two would overlap.
constexpr std::string_view k_short_of_coins = "not enough coins";
// The send-coins dialog's fields, its question and its button row share this width, and the dialog
// sizes itself to its contents.
constexpr float k_field_width = 340.0f;
// How far the top of a name change's field for the new name stands above its card's bottom.
constexpr float k_name_field_rise = 40.0f;
// The window's least size; the room above the menu bar alone may show it smaller, scrolling its body.
constexpr float k_least_width = 640.0f;
constexpr float k_least_height = 460.0f;
constexpr float k_title_height = 38.0f;
constexpr ui::WindowFrameLook k_store_frame{0xff1c1c1c, 0xff4a4a4a, 1.0f, 6.0f, {0.0f, 8.0f, 24.0f, 0x8c000000}};
constexpr ui::WindowFrameLook k_send_coins_frame{0xff242424, 0xff5a5a5a, 1.0f, 8.0f, {0.0f, 12.0f, 40.0f, 0x96000000}};

using ui::WidgetRect;

// Paints a text with its anchor at `point` and notes it for the test driver.
float text_at(ImDrawList& painter, ImVec2 point, ui::TextAnchor anchor, std::string_view text, float size,
              std::uint32_t argb) {
  const float width = ui::paint_text_at(painter, point, anchor, text, size, argb);
  // The painted width is known only after painting, so the left edge is worked back from the
  // anchor: a right-anchored text 60 wide at x = 500 is noted from 440 to 500. Vertically, the
  // point is taken as the middle of the text.
  const float left = anchor.h == ui::HAlign::Left    ? point.x
                     : anchor.h == ui::HAlign::Right ? point.x - width
                                                     : point.x - width / 2;
  ui::note_rect(text, ImVec2(left, point.y - size / 2), ImVec2(left + width, point.y + size / 2));
  return width;
}

// A tab_button that the test driver finds under `label` (which may carry an id to be unique).
bool button(const WidgetRect& rect, const ui::WidgetId& id, std::string_view label, std::string_view note,
            bool selected, bool enabled, float size = ui::kTabFontLarge) {
  // Label and note are separate because several cards show the same "Buy"; a note such as "buy 7"
  // tells them apart. The widget id does the same for ImGui.
  const ui::WidgetResponse response = ui::tab_button(rect, id, label, ui::TabButtonState{selected, enabled}, size);
  ui::note_rect(note, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
  return response.clicked;
}

void card_frame(ImDrawList& painter, const WidgetRect& card, bool armed) {
  const ImVec2 min(card.min_x, card.min_y);
  const ImVec2 max(card.max_x, card.max_y);
  // The rectangle test alone would also light up a card lying under a popup or another window; the
  // window test rules that out. An armed card keeps its colour while hovered.
  const bool hovered = ImGui::IsMouseHoveringRect(min, max) && ImGui::IsWindowHovered();
  const std::uint32_t fill = armed ? k_card_armed : hovered ? k_card_hovered : k_card;
  painter.AddRectFilled(min, max, ui::imgui_color(fill), 6.0f);
  painter.AddRect(min, max, ui::imgui_color(k_card_border), 6.0f);
}

// Wrapped text of `size` in `width`; its height. Texts from the server reach these two cut to what
// their place shows (wrapped_rows_text, drawable_text): the toolkit draws every row of a wrapped text,
// clipped or not, and one call of more than about 16,000 glyphs runs past its 16-bit vertex indices.
float wrapped_height(std::string_view text, float size, float width) {
  // The wrap width must be the one later given to wrapped_text, or the space set aside will not
  // match the painted rows.
  return ui::proportional_font().CalcTextSizeA(size, FLT_MAX, width, text.data(), text.data() + text.size()).y;
}

void wrapped_text(ImDrawList& painter, ImVec2 at, std::string_view text, float size, float width, std::uint32_t argb) {
  painter.AddText(&ui::proportional_font(), size, at, ui::imgui_color(argb), text.data(), text.data() + text.size(),
                  width);
}

// Places the children's content under the scrolling area: the grid's full height.
void reserve_height(float top, float bottom) {
  // Shapes and texts painted through a draw list do not count towards a child's content size. This
  // dummy item does, and gives the child its scroll range, so it has to be submitted before
  // EndChild. The height is held at 0 or more.
  ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
  ImGui::Dummy(ImVec2(1.0f, std::max(bottom - top, 0.0f)));
}

// The arguments of one show_store_window call, bundled for the drawing functions. It owns nothing
// and lives on that call's stack, so no reference to it may be kept for a later frame.
struct Frame {
  StoreState& state;
  const StoreIconLookup& icons;
  const StoreClock& clock;
  ui::UiTextureHost& textures;
  StoreWindowOutput& out;
};

// [SECTION] Offers

// The VIP benefits card at `top`, its lines listed in `benefits`; returns its bottom.
float benefits_card(ImDrawList& painter, float left, float top, float width, const net::StoreOffer& first,
                    std::vector<std::string_view>& benefits) {
  benefits.clear();
  // The card grows with its benefits; the description from the server is cut to what one text call
  // may draw.
  std::string_view rest = ui::drawable_text(first.description);
  // Cuts the description at semicolons: "a;b;c" gives three entries. At least one entry is added
  // even for an empty description, and a semicolon at the end adds an empty last one. The entries
  // are views, not copies.
  while (true) {
    const std::size_t cut = rest.find(';');
    benefits.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  const int columns = width >= 600 ? 2 : 1;
  // The 28 are margins of 14 on both sides and the 12 is the gap between columns: a card 796 wide
  // gets two columns of 378.
  const float column_width = (width - 28 - (columns == 2 ? 12 : 0)) / static_cast<float>(columns);
  // With an odd number the first column takes the extra line: five benefits split into three and
  // two. With a single column the first one takes them all.
  const std::size_t first_column = columns == 2 ? (benefits.size() + 1) / 2 : benefits.size();
  // The heights are measured before anything is painted, because the card's fill has to go under
  // the text and needs its bottom first. The 14 taken off the column width are the indent after
  // the bullet.
  std::array<float, 2> heights{};
  for (std::size_t i = 0; i < benefits.size(); ++i) {
    const int column = i < first_column ? 0 : 1;
    heights[static_cast<std::size_t>(column)] += wrapped_height(benefits[i], 12.5f, column_width - 14) + 6;
  }
  // The rows start 46 below the top, under the two heading lines; the other 8 are the space at the
  // bottom. The taller column decides.
  const float bottom = top + std::max(heights[0], heights[1]) + 54;
  painter.AddRectFilled(ImVec2(left, top), ImVec2(left + width, bottom), ui::imgui_color(k_card), 6.0f);
  painter.AddRect(ImVec2(left, top), ImVec2(left + width, bottom), ui::imgui_color(k_card_border), 6.0f);
  text_at(painter, ImVec2(left + 14, top + 16), ui::kLeftCentre, "VIP benefits", 15, k_title);
  text_at(painter, ImVec2(left + 14, top + 33), ui::kLeftCentre,
          "For every character of your account, while the VIP time lasts.", 11.5f, k_dim);
  std::array<float, 2> row_top{top + 46, top + 46};
  for (std::size_t i = 0; i < benefits.size(); ++i) {
    const std::size_t column = i < first_column ? 0 : 1;
    const float x = left + 14 + static_cast<float>(column) * (column_width + 12);
    // The height of a single unwrapped row, so that the bullet sits at the middle of the benefit's
    // first row even when the benefit wraps over several.
    const float line = wrapped_height("A", 12.5f, FLT_MAX);
    painter.AddCircleFilled(ImVec2(x + 4, row_top[column] + line / 2), 2.5f, ui::imgui_color(k_gold));
    wrapped_text(painter, ImVec2(x + 14, row_top[column]), benefits[i], 12.5f, column_width - 14, k_text);
    ui::note_rect(benefits[i], ImVec2(x + 14, row_top[column]), ImVec2(x + column_width, row_top[column] + line));
    // This step has to equal the one in the measuring loop above; otherwise the rows would run
    // past the painted frame or leave a hole in it.
    row_top[column] += wrapped_height(benefits[i], 12.5f, column_width - 14) + 6;
  }
  return bottom;
}

// How far an offer's name keeps from a text on its right in the same row (the price, or "not enough
// coins").
constexpr float k_name_gap = 8.0f;
constexpr float k_name_size = 15.0f;

// An offer's name on its card's first row, its vertical centre at `centre_y`, from `left` to `right`
// at most: a longer name is cut between characters and ends in "…", and while the pointer is over it
// a hover text shows it whole. Names from the server run long, and the row shares its width with the
// price, which is always shown whole.
void offer_name(ImDrawList& painter, float left, float right, float centre_y, std::string_view name) {
  const std::string_view shown = ui::shown_name(name);
  const WidgetRect row{left, centre_y - k_name_size / 2, right, centre_y + k_name_size / 2};
  const ImVec2 size = ui::paint_text(painter, row, ui::kLeftCentre, shown, k_name_size, k_title);
  // paint_text reports just the size it painted, so the fit is worked out again here to learn
  // whether the name was cut and after how many bytes. The buffer below allows four bytes a
  // character, the most UTF-8 needs, and four more for the cut mark.
  const ui::TextRowFit fit = ui::fit_text_row(ui::proportional_font(), k_name_size, shown, right - left);
  // The test driver finds the name as it is drawn.
  const ui::ShortText<4 * ui::kNameChars + 4> drawn("{}{}", shown.substr(0, fit.kept_bytes),
                                                    fit.elided ? ui::kCutMark : std::string_view());
  ui::note_rect(drawn.view(), ImVec2(left, row.min_y), ImVec2(left + size.x, row.max_y));
  // The name is painted and is no ImGui item, so hovering is tested by hand, with the window test
  // keeping the hover text away when something covers the card.
  if (!ImGui::IsMouseHoveringRect(ImVec2(row.min_x, row.min_y), ImVec2(row.max_x, row.max_y)) ||
      !ImGui::IsWindowHovered()) {
    return;
  }
  // The hover text holds the whole name, not the start the row shows, wrapped within the client.
  if (fit.elided || ui::drawn_chars(name, ui::kNameChars + 1).size() > shown.size()) ui::hover_text(name);
}

// Draws one offer and handles its Buy button. In the VIP layout the name has the first row and the
// price stands under it; in the other the price shares the first row and a description follows. An
// offer of kind 2 also gets a text field. Positions derive from the card's corners, so a card
// moves with the scrolled grid.
void offer_card(Frame& f, ImDrawList& painter, const WidgetRect& card, const net::StoreOffer& offer, bool vip) {
  StoreState& state = f.state;
  const bool armed = state.armed_offer == offer.offer_id;
  card_frame(painter, card, armed);
  const float height = card.max_y - card.min_y;
  // The icon is a square of at most 64, centred vertically: a card 118 high places it 27 below its
  // top, one 96 high 16 below.
  const float side = std::min(height - 20, 64.0f);
  const float icon_top = card.min_y + (height - side) / 2;
  // The lookup may be unset or may have no picture for the item; the texts keep their place either
  // way, since tx does not depend on the icon.
  if (f.icons) {
    if (const std::optional<ui::IconTexture> icon = f.icons(offer.icon_item_id)) {
      painter.AddImage(icon->texture_id, ImVec2(card.min_x + 14, icon_top),
                       ImVec2(card.min_x + 14 + side, icon_top + side), ImVec2(icon->uv[0], icon->uv[1]),
                       ImVec2(icon->uv[2], icon->uv[3]));
    }
  }
  const float tx = card.min_x + 14 + side + 14;
  const bool affordable = can_afford(state, offer);
  const ui::ShortText<32> price("{} coins", format_coin_amount(offer.price));
  const std::uint32_t price_colour = affordable ? k_gold : k_bad;
  if (vip) {
    // "not enough coins" shares the name's row in this layout.
    const float short_of_coins = affordable ? 0.0f : ui::text_width(k_short_of_coins, 10) + k_name_gap;
    offer_name(painter, tx, card.max_x - 14 - short_of_coins, card.min_y + 20, offer.name);
    text_at(painter, ImVec2(tx, card.min_y + 42), ui::kLeftCentre, price.view(), 14, price_colour);
  } else {
    // The price goes first because its painted width decides where the name has to end.
    const float price_width =
        text_at(painter, ImVec2(card.max_x - 14, card.min_y + 18), ui::kRightCentre, price.view(), 14, price_colour);
    offer_name(painter, tx, card.max_x - 14 - price_width - k_name_gap, card.min_y + 18, offer.name);
    // The 120 set aside on the right hold the Buy button, 104 wide, and a gap of 16. The floor of
    // 60 keeps the wrap width positive on a narrow card.
    const float width = std::max(card.max_x - 14 - 120 - tx, 60.0f);
    // The box shows the rows that start above its bottom; the rest of the description is not drawn.
    // A name change's box ends above its field for the new name.
    constexpr float k_size = 11.5f;
    const float bottom = offer.kind == 2 ? card.max_y - k_name_field_rise - 4 : card.max_y - 8;
    // Rounded up so that a row that starts inside the box counts even if it is cut. On a card 118
    // high the box is 78 deep and 78 / 11.5 gives 7 rows; for kind 2 it is 42 deep and gives 4.
    const float rows_in_box = std::ceil(std::max(bottom - (card.min_y + 32), 0.0f) / k_size);
    const std::string_view description = ui::wrapped_rows_text(ui::proportional_font(), k_size, offer.description,
                                                               width, static_cast<std::size_t>(rows_in_box));
    // The last counted row may cross the box's bottom, and this clip cuts it there. The true
    // argument intersects it with the child's own clip, without which a half-scrolled card would
    // paint its description outside the grid. The pop below must stay paired with it.
    painter.PushClipRect(ImVec2(tx, card.min_y + 30), ImVec2(tx + width, bottom), true);
    wrapped_text(painter, ImVec2(tx, card.min_y + 32), description, k_size, width, k_text);
    painter.PopClipRect();
  }
  if (!affordable) {
    text_at(painter, ImVec2(card.max_x - 14, card.min_y + (vip ? 20 : 36)), ui::kRightCentre, k_short_of_coins, 10,
            k_bad);
  }
  if (offer.kind == 2) {
    const WidgetRect field{tx, card.max_y - k_name_field_rise, tx + std::max(card.max_x - 14 - 120 - tx, 80.0f),
                           card.max_y - 12};
    // The text lives in state.new_name, shared by the cards of kind 2, while the id carries the
    // offer's id so that two such fields remain separate widgets.
    ui::boxed_text_field(field, ui::WidgetId("store_new_name", offer.offer_id), state.new_name, "New name",
                         ui::kNameFieldBytes);
  }
  const WidgetRect buy{card.max_x - 14 - 104, card.max_y - 12 - 28, card.max_x - 14, card.max_y - 12};
  const bool enabled = offer_buy_enabled(state, offer);
  const ui::ShortText<16> note("buy {}", offer.offer_id);
  // `armed` was read at the top of the card, so a click that changes it shows in the label, the
  // colour and the hint from the next frame on.
  if (button(buy, ui::WidgetId("store_buy", offer.offer_id), armed ? "Confirm" : "Buy", note.view(), armed, enabled)) {
    // A click need not produce an action: click_offer_buy may return nothing, and then nothing is
    // queued for the caller.
    if (std::optional<StoreAction> action = click_offer_buy(state, offer)) f.out.actions.push_back(std::move(*action));
  }
  if (armed) {
    text_at(painter, ImVec2((buy.min_x + buy.max_x) / 2, buy.min_y - 9), ui::kCentre, "click again to buy", 10, k_grey);
  }
}

void offers_panel(Frame& f, const WidgetRect& content, std::string_view tab) {
  ImDrawList& outer = *ImGui::GetWindowDrawList();
  const ImVec2 centre((content.min_x + content.max_x) / 2, (content.min_y + content.max_y) / 2);
  // An absent list means the offers have not come yet, while a list without a match for this tab
  // means there is nothing to sell in it. Both texts go to the outer window, and both return
  // before the child is begun, so no EndChild is owed.
  if (!f.state.offers) {
    text_at(outer, centre, ui::kCentre, "Loading...", 13, k_dim);
    return;
  }
  // The vector belongs to the state so that its storage serves again in the next frame;
  // offers_of_tab empties it before filling it.
  std::vector<const net::StoreOffer*>& offers = f.state.frame_lists.offers;
  offers_of_tab(f.state, tab, offers);
  if (offers.empty()) {
    text_at(outer, centre, ui::kCentre, tab == k_outfits_tab ? "New outfits are coming soon." : "Nothing here yet.", 14,
            k_dim);
    return;
  }
  const float width = content.max_x - content.min_x;
  // Cards that pass the content's bottom stay reachable: the grid scrolls.
  ImGui::SetCursorScreenPos(ImVec2(content.min_x, content.min_y));
  ImGui::BeginChild(ui::WidgetId("store_offers").resolve(), ImVec2(width, content.max_y - content.min_y), false,
                    ImGuiWindowFlags_NoBackground);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // Inside the child the cursor's screen position already includes the scroll offset. Everything
  // below is placed from this origin, which is what makes the cards move when the grid scrolls.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float left = origin.x + 12;
  // This line stands in the 26 points kept free above the grid whether it is shown or not, so the
  // cards do not jump when it comes or goes.
  if (f.state.balances && f.state.balances->transferable != 0) {
    text_at(painter, ImVec2(origin.x + width - 12, origin.y + 14), ui::kRightCentre,
            ui::ShortText<80>("{} coins are held by your bids in the character auction.",
                              format_coin_amount(f.state.balances->transferable))
                .view(),
            11, k_dim);
  }
  const StoreOfferGrid grid = store_offer_grid(width, offers);
  float grid_top = origin.y + 26;
  // A VIP tab starts with the benefits card, built from the description of its first offer;
  // front() is valid because an empty list has returned above. The extra 12 are the gap before the
  // first row of cards.
  if (grid.vip) {
    grid_top =
        benefits_card(painter, left, origin.y + 26, width - 24, *offers.front(), f.state.frame_lists.benefits) + 12;
  }
  float bottom = grid_top;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    // Cards fill row by row: with 3 columns, index 4 lands in column 1 of row 1, counting from 0.
    // columns is at least 1, so the division is defined.
    const auto column = static_cast<float>(i % static_cast<std::size_t>(grid.columns));
    const auto row = static_cast<float>(i / static_cast<std::size_t>(grid.columns));
    const float x = left + column * (grid.card_width + 12);
    const float y = grid_top + row * (grid.card_height + 12);
    offer_card(f, painter, WidgetRect{x, y, x + grid.card_width, y + grid.card_height}, *offers[i], grid.vip);
    bottom = y + grid.card_height + 12;
  }
  // After the last card `bottom` includes its gap of 12, which leaves some room under the grid
  // when it is scrolled to the end.
  reserve_height(origin.y, bottom);
  ImGui::EndChild();
}

// [SECTION] Coin purchase panel

void packages_grid(Frame& f, const WidgetRect& content) {
  const float width = content.max_x - content.min_x;
  ImGui::SetCursorScreenPos(ImVec2(content.min_x, content.min_y));
  ImGui::BeginChild(ui::WidgetId("store_packages").resolve(), ImVec2(width, content.max_y - content.min_y), false,
                    ImGuiWindowFlags_NoBackground);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  text_at(painter, ImVec2(origin.x + 12, origin.y + 14), ui::kLeftCentre,
          "Paid by Pix. The coins arrive as soon as the payment is confirmed.", 11, k_dim);
  const StoreOfferGrid grid = store_package_grid(width);
  float bottom = origin.y;
  const std::vector<net::CoinPackage>& packages = *f.state.packages;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    const net::CoinPackage& package = packages[i];
    const auto column = static_cast<float>(i % static_cast<std::size_t>(grid.columns));
    const auto row = static_cast<float>(i / static_cast<std::size_t>(grid.columns));
    const float x = origin.x + 12 + column * (grid.card_width + 12);
    // 108 is the card's 96 and a gap of 12. The 96 is written out here and in the card's rectangle
    // below, so a change of card_height in store_package_grid has to be made in these places too.
    const float y = origin.y + 26 + row * 108;
    const WidgetRect card{x, y, x + grid.card_width, y + 96};
    const bool armed = f.state.armed_package == package.package_id;
    card_frame(painter, card, armed);
    // A badge of 64 by 64, 14 from the left and 16 from the top and bottom; the texts start at 92,
    // which is 14 + 64 + 14.
    ui::draw_coin_badge(painter, WidgetRect{x + 14, y + 16, x + 78, y + 80});
    text_at(painter, ImVec2(x + 92, y + 28), ui::kLeftCentre,
            ui::ShortText<32>("{} Pelmora Coins", format_coin_amount(package.coins)).view(), 15, k_title);
    text_at(painter, ImVec2(x + 92, y + 52), ui::kLeftCentre, format_brl(package.price), 14, k_gold);
    const WidgetRect buy{card.max_x - 118, card.max_y - 40, card.max_x - 14, card.max_y - 12};
    const ui::ShortText<16> note("package {}", package.package_id);
    // While a Pix request is under way the Buy buttons of all packages are disabled together, and
    // the footer tells the player to wait.
    if (button(buy, ui::WidgetId("store_pix_buy", package.package_id), armed ? "Confirm" : "Buy", note.view(), armed,
               !f.state.pix_busy)) {
      if (std::optional<StoreAction> action = click_package_buy(f.state, package.package_id)) {
        f.out.actions.push_back(std::move(*action));
      }
    }
    if (armed) {
      text_at(painter, ImVec2((buy.min_x + buy.max_x) / 2, buy.min_y - 9), ui::kCentre, "click again to buy", 10,
              k_grey);
    }
    bottom = y + 108;
  }
  reserve_height(origin.y, bottom);
  ImGui::EndChild();
}

// The code in a scroll area over `area`, in the monospace font, in rows that break between any two
// characters (a code has no spaces); a code taller than its box scrolls to its last row. One pass
// over the code: only the rows in view are painted.
void pix_code_area(std::string_view code, const WidgetRect& area) {
  constexpr float k_size = 11.0f;
  constexpr float k_row_height = 13.0f;
  ImGui::SetCursorScreenPos(ImVec2(area.min_x, area.min_y));
  ImGui::BeginChild(ui::WidgetId("store_pix_code").resolve(), ImVec2(area.max_x - area.min_x, area.max_y - area.min_y),
                    false, ImGuiWindowFlags_NoBackground);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // Monospace: every character of the code takes the same width, so it reads without guessing.
  const ImFont& font = ui::monospace_font();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  // The font reports advances at its loaded size; this factor brings them to the painted size of
  // 11. Without it the rows would break at the wrong character.
  const float scale = k_size / font.FontSize;
  const float view_top = painter.GetClipRectMin().y;
  const float view_bottom = painter.GetClipRectMax().y;
  float row_top = origin.y;
  const auto paint_row = [&](const char* from, const char* to) {
    // A row outside the visible part is skipped, yet row_top still moves on, so the rows after it
    // keep their place and the full height comes out right.
    if (row_top + k_row_height >= view_top && row_top <= view_bottom) {
      painter.AddText(&font, k_size, ImVec2(origin.x, row_top), ui::imgui_color(0xffe0e0e0), from, to);
    }
    row_top += k_row_height;
  };
  const char* const end = code.data() + code.size();
  const char* row_start = code.data();
  float row_width = 0.0f;
  // Walks the code one character at a time. row_start marks the first byte not yet painted, and a
  // row is painted when the next character would pass the width: at 6 a character and a width of
  // 100, rows hold 16 characters.
  for (const char* at = row_start; at < end;) {
    unsigned int c = 0;
    // A step of at least one byte makes the loop end on malformed text too.
    const int bytes = std::max(ImTextCharFromUtf8(&c, at, end), 1);
    // ImWchar may be 16 bits wide, so a larger code point would be cut to a wrong character; such
    // code points take the fallback advance instead.
    const float advance = (c < 0x10000 ? font.GetCharAdvance(static_cast<ImWchar>(c)) : font.FallbackAdvanceX) * scale;
    // The first test gives a row at least one character, even in a box narrower than that
    // character.
    if (at != row_start && row_width + advance > width) {
      paint_row(row_start, at);
      row_start = at;
      row_width = 0.0f;
    }
    row_width += advance;
    at += bytes;
  }
  // Paints what is left after the last break. An empty code has no rows, and the reserved height
  // is then 0.
  if (row_start < end) paint_row(row_start, end);
  // The code is noted over the height of all its rows, including those scrolled out of view; the
  // second note, after EndChild, marks the fixed box.
  ui::note_rect(code, origin, ImVec2(origin.x + width, row_top));
  reserve_height(origin.y, row_top);
  ImGui::EndChild();
  ui::note_rect("store_pix_code", ImVec2(area.min_x, area.min_y), ImVec2(area.max_x, area.max_y));
}

// Shows a payment that waits for its money: the QR code on the left, the texts, the code to copy
// and the two buttons on the right. pix_panel calls it in the AwaitingPayment state, so
// state.payment is set.
void payment_card(Frame& f, const WidgetRect& content) {
  StoreState& state = f.state;
  const net::PixPayment& payment = *state.payment;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect inner{content.min_x + 12, content.min_y + 12, content.max_x - 12, content.max_y - 12};
  // The QR square's side comes from the free area, and the right column starts after it: a margin
  // of 16, the square, then a gap of 20.
  const float q = ui::pix_qr_square_side(inner.max_x - inner.min_x, inner.max_y - inner.min_y);
  const float x0 = inner.min_x + 16 + q + 20;
  const float xr = inner.max_x - 16;
  constexpr std::string_view instructions =
      "Open your bank app, choose Pix > QR code or Copia e Cola, and pay. This window updates by itself.";
  const float h = wrapped_height(instructions, 11.5f, xr - x0);
  // The right column needs h + 182, from its top to the bottom of its buttons: 88 down to the
  // code's caption, 46 to the end of a code box 30 high, 48 for the button row. The taller of
  // column and square counts, plus margins of 16 above and below. With h = 28 and q = 200 the card
  // is 242 high, or less if the content has less room.
  const float card_bottom = inner.min_y + std::min(std::max(q, h + 182) + 32, inner.max_y - inner.min_y);
  painter.AddRectFilled(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, card_bottom), ui::imgui_color(k_card),
                        6.0f);
  painter.AddRect(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, card_bottom), ui::imgui_color(k_card_border),
                  6.0f);
  // The cache has to be refreshed for the current code before it is drawn, and its image state is
  // read after that, so these three steps must keep their order.
  ui::refresh_pix_qr(state.qr_cache, payment.code, f.textures);
  ui::draw_pix_qr(painter, inner, state.qr_cache, ui::proportional_font());
  if (state.qr_cache.image != ui::PixQrImage::Made) {
    const WidgetRect square = ui::pix_qr_square(inner);
    ui::note_rect("No QR code", ImVec2(square.min_x, square.min_y), ImVec2(square.max_x, square.max_y));
  }
  const float y0 = inner.min_y + 16;
  text_at(painter, ImVec2(x0, y0 + 9), ui::kLeftCentre, "Pay with Pix", 15, k_title);
  ui::paint_text(painter, WidgetRect{x0, y0 + 26, xr, y0 + 46}, ui::kLeftCentre,
                 pix_payment_summary(payment.coins, payment.price), 14, k_gold);
  // Running out of time changes just this text. The card and its buttons stay until the payment's
  // own state changes.
  const StoreText expiry = pix_expiry_text(payment.expires_at, f.clock.unix_now);
  text_at(painter, ImVec2(x0, y0 + 59), ui::kLeftCentre, expiry.text, 13, expiry.argb);
  wrapped_text(painter, ImVec2(x0, y0 + 76), instructions, 11.5f, xr - x0, k_text);
  const float a = y0 + 76 + h + 12;
  text_at(painter, ImVec2(x0, a + 6), ui::kLeftCentre, "Pix copia e cola", 11, k_grey);
  // The code box takes the height left over but is at least 30 high. The 64 under it hold the
  // buttons, which start 44 above the card's bottom, and the "click again to cancel" hint over
  // them.
  const WidgetRect box{x0, a + 16, xr, std::max(card_bottom - 64, a + 46)};
  painter.AddRectFilled(ImVec2(box.min_x, box.min_y), ImVec2(box.max_x, box.max_y), ui::imgui_color(0xff161616), 4.0f);
  painter.AddRect(ImVec2(box.min_x, box.min_y), ImVec2(box.max_x, box.max_y), ui::imgui_color(0xff454545), 4.0f);
  pix_code_area(payment.code, WidgetRect{box.min_x + 6, box.min_y + 6, box.max_x - 6, box.max_y - 6});

  const float y = card_bottom - 44;
  // The label is taken before the click is handled, so "Copied" appears in the frame after the
  // click.
  const std::string copy_label = pix_copy_label(state);
  if (button(WidgetRect{x0, y, x0 + 110, y + 28}, "store_pix_copy", copy_label, copy_label, true,
             !payment.code.empty())) {
    // ImGui expects a null-terminated string here, hence c_str(). Remembering the copied code is
    // what lets pix_copy_label tell this payment's code from a later one.
    ImGui::SetClipboardText(payment.code.c_str());
    state.copied_code = payment.code;
  }
  const WidgetRect cancel{xr - 130, y, xr, y + 28};
  const bool armed = state.cancel_armed;
  const std::string_view cancel_label = armed ? "Confirm cancel" : "Cancel payment";
  // The label, the highlight and the hint all follow cancel_armed as read before this click. The
  // button is disabled while a Pix request is under way, so a second cancel cannot be sent in that
  // time.
  if (button(cancel, "store_pix_cancel", cancel_label, cancel_label, armed, !state.pix_busy)) {
    if (std::optional<StoreAction> action = click_cancel_payment(state)) f.out.actions.push_back(std::move(*action));
  }
  if (armed) {
    text_at(painter, ImVec2((cancel.min_x + cancel.max_x) / 2, y - 9), ui::kCentre, "click again to cancel", 10,
            k_grey);
  }
}

// Picks one view for the coin tab. Without a payment it shows a note or the packages; with one,
// the payment's state decides between a progress text, the payment card and an outcome with a
// button that leaves it.
void pix_panel(Frame& f, const WidgetRect& content) {
  StoreState& state = f.state;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float cx = (content.min_x + content.max_x) / 2;
  const float cy = (content.min_y + content.max_y) / 2;
  if (!state.payment) {
    if (const std::optional<StoreLine> text = pix_packages_text(state, f.clock.now)) {
      // A package list that has come but is empty gets the larger size 14; the texts for a missing
      // list use 13.
      text_at(painter, ImVec2(cx, cy), ui::kCentre, text->text, state.packages ? 14.0f : 13.0f, text->argb);
      return;
    }
    packages_grid(f, content);
    return;
  }
  // A reference into the state: clear_payment ends its use, which is why both calls below are the
  // last thing their path does.
  const net::PixPayment& payment = *state.payment;
  switch (payment.state) {
    case net::PixState::Generating:
      text_at(painter, ImVec2(cx, cy - 12), ui::kCentre, "Generating your Pix code...", 15, k_text);
      text_at(painter, ImVec2(cx, cy + 14), ui::kCentre, pix_payment_summary(payment.coins, payment.price), 13, k_gold);
      return;
    case net::PixState::AwaitingPayment:
      payment_card(f, content);
      return;
    case net::PixState::Closed:
      // A closed payment draws nothing in this frame; once it is cleared, the next one shows the
      // packages again.
      clear_payment(state);
      return;
    default:
      break;
  }
  const std::optional<PixOutcome> outcome = pix_outcome(payment);
  // A payment state without an outcome leaves the content blank.
  if (!outcome) return;
  if (payment.state == net::PixState::Confirmed) {
    ui::draw_coin_badge(painter, WidgetRect{cx - 24, cy - 100, cx + 24, cy - 52});
    text_at(painter, ImVec2(cx, cy - 34), ui::kCentre, outcome->text.text, 18, k_good);
    text_at(painter, ImVec2(cx, cy - 8), ui::kCentre,
            fmt::format("+{} Pelmora Coins", format_coin_amount(payment.coins)), 15, k_gold);
    // While the balance is unknown this reads "New balance: -", as in the title bar.
    text_at(painter, ImVec2(cx, cy + 16), ui::kCentre, fmt::format("New balance: {}", store_coin_value(state)), 13,
            k_text);
  } else {
    const float wrap = std::min(content.max_x - content.min_x - 80, 460.0f);
    // The text grows upwards from its bottom: a failed payment's message from the server shows the
    // rows that fit below the content's top.
    constexpr float k_size = 14.0f;
    // Counts whole rows between the content's top and the text's bottom edge at cy + 10, and at
    // least one. In a content area 300 high that is 160, and 160 / 14 gives 11 rows.
    const float rows_above = std::floor(std::max(cy + 10 - content.min_y, k_size) / k_size);
    const std::string_view text = ui::wrapped_rows_text(ui::proportional_font(), k_size, outcome->text.text, wrap,
                                                        static_cast<std::size_t>(rows_above));
    const ImVec2 size =
        ui::proportional_font().CalcTextSizeA(k_size, FLT_MAX, wrap, text.data(), text.data() + text.size());
    // The bottom edge is fixed so that the button 20 below it never moves; a longer text rises
    // instead. The size has to be measured first for that.
    const ImVec2 at(cx - size.x / 2, cy + 10 - size.y);
    wrapped_text(painter, at, text, k_size, wrap, outcome->text.argb);
    ui::note_rect(text, at, ImVec2(at.x + size.x, at.y + size.y));
  }
  if (button(WidgetRect{cx - 60, cy + 30, cx + 60, cy + 58}, "store_pix_outcome", outcome->button, outcome->button,
             outcome->selected_look, true)) {
    clear_payment(state);
  }
}

// [SECTION] Window body and footer

void footer(Frame& f, const WidgetRect& bar, float content_left) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect send{bar.max_x - 118, bar.min_y + 4, bar.max_x - 10, bar.max_y - 4};
  const ui::WidgetResponse response =
      ui::tab_button(send, "store_send_coins", "Send coins", ui::TabButtonState{false, send_coins_enabled(f.state)},
                     ui::kTabFontNormal);
  ui::note_rect("Send coins", ImVec2(send.min_x, send.min_y), ImVec2(send.max_x, send.max_y));
  if (response.hovered) {
    ui::hover_text("Give Pelmora Coins to another character.");
  }
  // The body runs before show_store_window looks at send_form, so a form created by this click is
  // drawn as a dialog in the same frame.
  if (response.clicked) open_send_coins(f.state);
  painter.AddLine(ImVec2(content_left, bar.min_y), ImVec2(bar.max_x, bar.min_y), ui::imgui_color(k_card_border));
  // Read after the click has been handled: the line may be a view into the state, and it is
  // painted at once.
  const StoreLine status = store_footer_status(f.state);
  // Ends 10 short of the button, which starts 118 from the right edge.
  const WidgetRect line{content_left + 14, bar.min_y, bar.max_x - 128, bar.max_y};
  ui::paint_text(painter, line, ui::kLeftCentre, status.text, 12, status.argb);
  ui::note_rect(status.text, ImVec2(line.min_x, line.min_y), ImVec2(line.max_x, line.max_y));
}

void store_window_body(Frame& f) {
  const ui::ScopedBodyStyle style;
  StoreState& state = f.state;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The title row keeps the window's own width, so that it stays whole where the room squeezes the
  // window; the body under it keeps its least layout and scrolls.
  const WidgetRect title{origin.x, origin.y, origin.x + ImGui::GetContentRegionAvail().x, origin.y + k_title_height};

  // Stays empty when there is no lookup or no picture, and the title bar is then drawn without an
  // icon.
  std::optional<ui::TitleIcon> icon;
  if (f.icons) {
    if (const std::optional<ui::IconTexture> picture = f.icons(k_store_icon_item))
      icon = ui::TitleIcon{*picture, "Store"};
  }
  // The title values are views of these two strings, so both must live until window_title_bar has
  // returned.
  const std::optional<std::string> vip = store_vip_value(state, f.clock.unix_now);
  const std::string coins = store_coin_value(state);
  const std::array<ui::TitleValue, 2> both{
      {{"VIP:", vip ? std::string_view(*vip) : std::string_view()}, {"Coins:", coins}}};
  // The pair is built in any case, and its first entry, "VIP:", is dropped when there is no VIP
  // value to show.
  const std::span<const ui::TitleValue> values = vip ? std::span(both) : std::span(both).subspan(1);
  const ui::TitleBarResult bar =
      ui::window_title_bar(title, "store", "Store", "Pelmora Coins, training and services", icon, values);
  // This just reports the wish to close; the rest of the window is still drawn in this frame.
  if (bar.close_clicked) f.out.open = false;

  ImGui::SetCursorScreenPos(ImVec2(origin.x, title.max_y));
  // The title row is outside the scrolling part, so its 38 come off the least height: the body is
  // laid out at no less than 640 by 422. The object must live to the end of the function, as the
  // footer is drawn inside it too.
  const ui::ScrollBody body("store_body", ImVec2(k_least_width, k_least_height - k_title_height));
  const WidgetRect area = body.area();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect strip{area.min_x, area.min_y, area.max_x, area.min_y + 36};
  const WidgetRect foot{area.min_x, area.max_y - 30, area.max_x, area.max_y};
  // The content gets what the tab strip (36) and the footer (30) leave: 356 of the least 422.
  const WidgetRect content{area.min_x, strip.max_y, area.max_x, foot.min_y};

  std::vector<std::string_view>& names = state.frame_lists.tab_names;
  store_tab_names(state, names);
  std::vector<ui::TabSpec>& tabs = state.frame_lists.tabs;
  // The labels may be shortened, but `names` keeps each name whole, and it is the whole name that
  // is matched with the offers' categories below.
  tabs.clear();
  // A category from the server labels its tab as a name is shown, so that the tabs after it stay in
  // the strip.
  for (const std::string_view name : names) tabs.push_back(ui::TabSpec{ui::shown_name(name), ""});
  // The tabs are rebuilt in each frame and may have become fewer than the remembered index. The
  // list has to hold at least one name, since size() - 1 wraps round at 0.
  state.selected_tab = std::min(state.selected_tab, names.size() - 1);
  if (const std::optional<std::size_t> clicked = ui::tab_strip(strip, "store_tabs", tabs, state.selected_tab)) {
    select_store_tab(state, *clicked);
  }

  painter.AddRectFilled(ImVec2(content.min_x, content.min_y), ImVec2(content.max_x, content.max_y),
                        ui::imgui_color(0xff202020));
  // Read after the click, so a newly selected tab has its content drawn in this frame.
  const std::string_view tab = names[state.selected_tab];
  if (tab == k_buy_coins_tab) {
    pix_panel(f, content);
  } else {
    offers_panel(f, content, tab);
  }
  footer(f, foot, content.min_x);
}

// [SECTION] Send-coins dialog

SendCoinsAnswer send_coins_dialog_body(SendCoinsForm& form, std::uint32_t coins, bool cancel_enabled) {
  const ui::ScopedBodyStyle style;
  // Applies to the labels and fields; it is popped once the button row's space has been taken.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 10));
  ui::sized_label("Send Pelmora Coins", 14, k_title);
  const auto field = [&](const ui::WidgetId& id, std::string& text, std::string_view hint, const ui::TextRule& rule) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // What was typed cannot change while a request is under way; begin and end must stay paired.
    ui::begin_disabled(form.sending);
    ui::boxed_text_field(WidgetRect{at.x, at.y, at.x + k_field_width, at.y + 30}, id, text, hint, ui::kNameFieldBytes,
                         rule);
    ui::end_disabled();
    // The field is drawn at fixed coordinates, so the cursor goes back to its corner and a dummy
    // of the same size takes its place in the layout. The next label then lands under it, and the
    // dialog grows to hold it.
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(k_field_width, 30));
  };
  if (!form.confirmed_name) {
    ui::sized_label("Character name", 12, k_grey);
    field("store_send_name", form.name, "Name", {});
    ui::sized_label(fmt::format("Amount (you have {})", format_coin_amount(coins)), 12, k_grey);
    field("store_send_amount", form.amount_text, "0", keep_amount_digits);
  } else {
    // Kept in a variable of its own because the text runs below refer to it until the paragraph is
    // drawn.
    const std::string amount = fmt::format("{} Pelmora Coins", format_coin_amount(form.confirmed_amount));
    const std::array<ui::TextRun, 5> sentence{{{"Send ", k_text},
                                               {amount, k_gold},
                                               {" to ", k_text},
                                               {*form.confirmed_name, k_good},
                                               {"? This cannot be undone.", k_text}}};
    ui::paragraph(sentence, 13, k_field_width);
  }
  // One line at most, by rank: progress first, then an error, then the hint. The question step
  // without an error shows none, as its own text already carries the warning.
  if (form.sending) {
    ui::sized_label("Sending...", 12, k_grey);
  } else if (form.error) {
    ui::sized_label(*form.error, 12, k_bad);
  } else if (!form.confirmed_name) {
    ui::sized_label("The coins leave your account for theirs at once.", 11, k_dim);
  }
  // Reserves the button row before the buttons are placed by coordinates, so that the dialog's
  // automatic size includes it.
  const ImVec2 row = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(k_field_width, 30));
  ImGui::PopStyleVar();
  const float right = row.x + k_field_width;
  SendCoinsAnswer answer = SendCoinsAnswer::None;
  // "Cancel" stays disabled while the answer is due, and takes clicks again once it is overdue.
  if (button(WidgetRect{right - 168, row.y, right - 92, row.y + 30}, "store_send_cancel", "Cancel", "Cancel", false,
             cancel_enabled)) {
    answer = SendCoinsAnswer::Cancel;
  }
  const std::string_view go = form.confirmed_name ? "Accept" : "Send";
  // Both steps use the same id and the same answer, Go; what it means depends on the form's step.
  // It is disabled while sending, so a second click cannot send twice.
  if (button(WidgetRect{right - 84, row.y, right, row.y + 30}, "store_send_go", go, go, true, !form.sending)) {
    answer = SendCoinsAnswer::Go;
  }
  return answer;
}

// Runs the dialog for one frame: draws it, collects the button's answer and the wish to close, and
// passes both to answer_send_coins. It needs state.send_form to be set on entry. The style pushes
// at the top are popped at the end on every path, whether or not the dialog opened.
void send_coins_modal(StoreState& state, StoreWindowOutput& out, std::chrono::steady_clock::time_point now,
                      windows::ModalStanding standing) {
  constexpr const char* k_dialog = "###store_send_coins_dialog";
  ImGui::PushStyleColor(ImGuiCol_ModalWindowDimBg, ui::imgui_color(0x8c000000));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 18));
  ImGui::PushStyleVar(ImGuiStyleVar_PopupRounding, 8.0f);
  SendCoinsAnswer answer = SendCoinsAnswer::None;
  bool close_asked = false;
  ui::PaintedFrameStyle frame_style;
  const bool open = windows::begin_window_modal(k_dialog,
                                                ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize |
                                                    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBackground,
                                                standing);
  // The frame style is meant for the window's begin alone; popping it here keeps it off the
  // widgets inside.
  frame_style.pop();
  const bool on_top = standing == windows::ModalStanding::OnTop;
  if (open) {
    ui::paint_current_window_frame(k_send_coins_frame);
    // The dialog's own rectangle, needed to recognise a click beside it, which asks to close just
    // as Escape does.
    const ImVec2 dialog_min = ImGui::GetWindowPos();
    const ImVec2 dialog_max(dialog_min.x + ImGui::GetWindowSize().x, dialog_min.y + ImGui::GetWindowSize().y);
    answer =
        send_coins_dialog_body(*state.send_form, store_coins(state), send_coins_cancel_enabled(*state.send_form, now));
    // Under a logout or quit question the keys and clicks are the question's.
    close_asked = on_top && (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false) ||
                             (ImGui::IsMouseClicked(0) && !ImGui::IsMouseHoveringRect(dialog_min, dialog_max, false)));
    // When the dialog is not on top, a collected answer is dropped. When it is, answer_send_coins
    // is called in each frame, with None if nothing was clicked, and so sees the time pass.
    if (on_top) {
      if (std::optional<StoreAction> action = answer_send_coins(state, answer, close_asked, now)) {
        out.actions.push_back(std::move(*action));
      }
      // The answer may have ended the form. The popup has to be closed here, while its window is
      // still the current one.
      if (!state.send_form) ImGui::CloseCurrentPopup();
    }
  }
  windows::end_window_modal(standing, open);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
}

}  // namespace

StoreWindowOutput show_store_window(StoreState& state, const StoreIconLookup& icons, const StoreClock& clock,
                                    ui::UiTextureHost& textures, windows::ModalStanding dialog_standing) {
  StoreWindowOutput out;
  // One Escape either steps the dialog back or closes the store, never both.
  const bool dialog_at_start = state.send_form.has_value();
  const ImGuiIO& io = ImGui::GetIO();
  // Size and position are set on first use alone, so a window the player has moved or resized
  // stays as it was left. 410 and 280 are half of 820 and 560 and centre it.
  ImGui::SetNextWindowSize(ImVec2(820, 560), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_least_width, k_least_height), ImVec2(FLT_MAX, FLT_MAX));
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2 - 410, io.DisplaySize.y / 2 - 280), ImGuiCond_FirstUseEver);
  // A false result skips the body, but ImGui still requires End() for the window that was begun.
  const bool shown = ui::begin_painted_window("Store###store_window", k_store_frame);
  if (shown) {
    Frame frame{state, icons, clock, textures, out};
    store_window_body(frame);
  }
  ImGui::End();
  // Drawn after End(), so the dialog is not nested in the store window. clock.now is monotonic,
  // which suits the overdue check; the wall clock could jump.
  if (state.send_form) send_coins_modal(state, out, clock.now, dialog_standing);
  // Tests how things stood at the start of the frame. The Escape that ends the dialog has already
  // cleared send_form by now, so testing that instead would close the store with the same key
  // press.
  if (!dialog_at_start && ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) out.open = false;
  return out;
}

}  // namespace kavra::app
