// The market's buy confirmation: a modal over the whole screen in which the player picks how many
// units to take and confirms. Only here does a purchase leave the market window.

#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>

#include "app/commerce/market_checks.hpp"
#include "app/commerce/market_paint.hpp"
#include "app/commerce/market_tabs.hpp"
#include "app/hud/hud_texts.hpp"
#include "app/windows/modal_dialogs.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/paragraph.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace mp = market_paint;
using ui::WidgetRect;

// ImGui takes the popup's identity from the "###" part. Opening and closing must use this same
// string to reach the same popup.
constexpr const char* k_dialog = "###market_confirm";
constexpr float k_confirm_width = 330.0f;

// Undecided keeps the dialog up. The body sets one of the other two from its buttons, and
// market_buy_confirmation may still override it before acting.
enum class Decision : std::uint8_t { Undecided, Cancel, Confirm };

// Draws the dialog's content and edits state.buy_amount_text in place. It reports the No and Yes
// buttons through decision and sends nothing itself.
void market_buy_confirm_body(const net::MarketOffer& offer, MarketState& state, Decision& decision) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 12));
  mp::label("Confirm purchase", 14, mp::k_title);
  const std::uint64_t available = offer_available(offer);
  // An offer without an item is an offer of coins, which changes the wording here and in the
  // delivery note.
  const bool coins = !offer.item;
  if (available > 1) {
    mp::label(fmt::format("Amount (1 - {} {})", hud::format_thousands(available), coins ? "coins" : "items"), 12,
              mp::k_grey);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float right = row.x + k_confirm_width;
    // The row is measured from its right edge: with a width of 330 the field takes 212, then come
    // Min and Max, each 52 wide. The callback holds the typed text within what the offer has.
    ui::boxed_text_field(WidgetRect{row.x, row.y, right - 118, row.y + 30}, "market_confirm_amount",
                         state.buy_amount_text, "1", ui::kNameFieldBytes,
                         [available](std::string& text) { settle_buy_amount_text(text, available); });
    if (mp::button(WidgetRect{right - 110, row.y, right - 58, row.y + 30}, "market_confirm_min", "Min", "Min", false,
                   true, ui::kTabFontNormal)) {
      state.buy_amount_text = "1";
    }
    if (mp::button(WidgetRect{right - 52, row.y, right, row.y + 30}, "market_confirm_max", "Max", "Max", false, true,
                   ui::kTabFontNormal)) {
      // Plain digits without separators, because this text is parsed again by check_buy_amount.
      state.buy_amount_text = std::to_string(available);
    }
    ImGui::Dummy(ImVec2(k_confirm_width, 30));
  } else {
    // No field is shown for a single unit, so the text is set here, replacing whatever an earlier
    // offer left in it.
    state.buy_amount_text = "1";
  }
  // Computed after the field and the Min and Max buttons, so a change made in this frame already
  // counts in the sentence and for the Yes button. With 40 units at 250 gp and 9,000 in the bank,
  // the total of 10,000 gives an error and Yes is disabled.
  const BuyAmountCheck check = check_buy_amount(state.buy_amount_text, offer, state.data.bank_balance);

  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + k_confirm_width);
  const SellerLabel seller = seller_label(offer);
  const std::string amount = offer_amount_text(offer, check.amount);
  const std::string total = fmt::format("{} gp", hud::format_thousands(check.total));
  const std::array<ui::TextRun, 7> sentence{{{"Buy ", mp::k_text},
                                             {amount, mp::k_gold},
                                             {" from ", mp::k_text},
                                             {seller.text, seller.argb},
                                             {" for ", mp::k_text},
                                             {total, mp::k_gold},
                                             {".", mp::k_text}}};
  ui::paragraph(sentence, 13, k_confirm_width);
  if (coins) {
    mp::label("The coins go to your account. The gold comes out of your bank balance.", 12, mp::k_grey);
  } else {
    const std::string_view town =
        state.data.depot_town.empty() ? std::string_view("this town") : std::string_view(state.data.depot_town);
    mp::label(fmt::format("It will be delivered to your depot in {}.", town), 12, mp::k_grey);
  }
  if (check.error) mp::label(*check.error, 12, mp::k_warn);
  ImGui::PopTextWrapPos();

  const ImVec2 row = ImGui::GetCursorScreenPos();
  // Reserves the button row in the layout, so the self-sizing modal has room for buttons placed by
  // explicit rectangles. The row's position has to be read before this moves the cursor.
  ImGui::Dummy(ImVec2(k_confirm_width, 32));
  ImGui::PopStyleVar();
  const float right = row.x + k_confirm_width;
  if (mp::button(WidgetRect{right - 152, row.y, right - 84, row.y + 32}, "market_confirm_no", "No", "No", false, true,
                 ui::kTabFontLarge)) {
    decision = Decision::Cancel;
  }
  if (mp::button(WidgetRect{right - 76, row.y, right, row.y + 32}, "market_confirm_yes", "Yes", "Yes", true,
                 !check.error, ui::kTabFontLarge)) {
    decision = Decision::Confirm;
  }
}

// A confirmed purchase that still holds: the request, and the purchase recorded as pending.
std::optional<MarketAction> confirm(MarketState& state, const net::MarketOffer& offer) {
  // Worked out again from the text so that the request carries the capped amount: "500" on an
  // offer of 120 asks for 120.
  const BuyAmountCheck check = check_buy_amount(state.buy_amount_text, offer, state.data.bank_balance);
  // An offer with 0 available gets the text "1", which is capped to 0 and raises no error, so the
  // amount needs its own test.
  if (check.error || check.amount == 0) return std::nullopt;
  // Holds the offer's amount and the bank balance as they stand before the purchase is sent.
  state.pending_buy =
      PendingBuy{offer.offer_id, !offer.item, offer_available(offer), state.data.bank_balance, offer.price};
  return net::market_request::Buy{offer.offer_id, static_cast<std::uint32_t>(check.amount)};
}

}  // namespace

// Runs the dialog for one frame and returns a Buy request only when Yes was chosen and the
// purchase still holds. state.confirm_offer is what keeps the dialog alive: it names the offer by
// id, and clearing it ends the confirmation.
std::optional<MarketAction> market_buy_confirmation(MarketState& state, windows::ModalStanding standing) {
  // The id is looked up anew on every call, so an offer that has left the list closes the dialog
  // instead of being bought from old data.
  const net::MarketOffer* listed = state.confirm_offer ? find_offer(state.offers, *state.confirm_offer) : nullptr;
  if (listed == nullptr) {
    state.confirm_offer.reset();
    windows::close_popup_if_open(k_dialog);
    return std::nullopt;
  }
  // A copy, so the body and confirm work on a value of their own while both are free to change
  // state.
  const net::MarketOffer offer = *listed;
  mp::use_dialog_backdrop();
  ImGui::PushStyleColor(ImGuiCol_PopupBg, ui::imgui_color(0xff242424));
  ImGui::PushStyleColor(ImGuiCol_Border, ui::imgui_color(0xff5a5a5a));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(18, 18));
  // A modal takes its corners and border from the window style, not the popup style.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  Decision decision = Decision::Undecided;
  bool close_asked = false;
  const bool open = windows::begin_window_modal(
      k_dialog, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove, standing);
  // Under a logout or quit question the keys and clicks are the question's.
  const bool on_top = standing == windows::ModalStanding::OnTop;
  if (open) {
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowSize().x, min.y + ImGui::GetWindowSize().y);
    {
      // The block ends the market style before the modal is closed below.
      const mp::ScopedMarketStyle style;
      market_buy_confirm_body(offer, state, decision);
    }
    // Escape counts once per press, without key repeat. A click counts as outside only when it
    // misses the whole window rectangle; the false turns off clipping to the current clip area.
    close_asked = on_top && (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false) ||
                             (ImGui::IsMouseClicked(0) && !ImGui::IsMouseHoveringRect(min, max, false)));
    // While another question lies on top, even a button press reported by the body is thrown away.
    if (!on_top) decision = Decision::Undecided;
    // A button pressed in the same frame wins over Escape or an outside click.
    if (decision == Decision::Undecided && close_asked) decision = Decision::Cancel;
    if (decision != Decision::Undecided) ImGui::CloseCurrentPopup();
  }
  windows::end_window_modal(standing, open);
  // Outside the open branch, so the three variables and two colours pushed above are popped even
  // when the modal did not open.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  if (decision == Decision::Undecided) return std::nullopt;
  // Cleared for both answers, so the dialog ends even if confirm finds that the purchase no longer
  // holds.
  state.confirm_offer.reset();
  return decision == Decision::Confirm ? confirm(state, offer) : std::nullopt;
}

}  // namespace kavra::app
