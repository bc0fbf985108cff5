/*
 * Draws the dialog in which the player chooses how many items of a stack to move. The prompt holds
 * the amount twice, as a number and as the field's text, and one frame draws the field, then the
 * slider, and only then reconciles the two. The slider writes both, typing writes only the number,
 * and leaving the field rewrites the text from the number. A flag in the prompt decides when the
 * field asks for the keyboard.
 */
#include "app/windows/move_count_dialog.hpp"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "app/frame/frame_collections.hpp"
#include "app/hud/hud_widgets.hpp"
#include "app/windows/modal_dialogs.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_patterns.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/range_controls.hpp"

namespace kavra::app::windows {

namespace {

constexpr float k_slot_side = 34.0f;

// The toolkit calls this when the edited text needs another length; the string grows or shrinks to
// match, and other callback events are ignored.
int grow_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
  auto& text = *static_cast<std::string*>(data->UserData);
  text.resize(static_cast<std::size_t>(data->BufTextLen));
  // Resizing may move the string's storage, so the toolkit must be given the new address or it
  // would go on writing to the old one.
  data->Buf = text.data();
  return 0;
}

// The stack's picture on a dark slot, with the stack's size at its bottom-right corner.
void stack_slot(const MoveCountPrompt& prompt, const hud::ItemPictures& pictures) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + k_slot_side, min.y + k_slot_side);
  // Painting to the draw list reserves no room in the layout; this item does, so the amount
  // controls land beside the slot and not on it.
  ImGui::Dummy(ImVec2(k_slot_side, k_slot_side));
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(min, max, ui::imgui_color(0xFF282828), 2.0f);
  if (const auto picture = hud::item_picture(pictures, prompt.item_id, true, prompt.stack_count)) {
    painter.AddImage(picture->texture_id, min, max, ImVec2(picture->uv[0], picture->uv[1]),
                     ImVec2(picture->uv[2], picture->uv[3]));
  }
  const std::string count = std::to_string(prompt.stack_count);
  hud::draw_outlined_text(painter, max, ImVec2(1.0f, 1.0f), count, ImGui::GetFont(), 14.0f, IM_COL32_WHITE);
  ui::note_rect("move_count_stack " + count, min, max);
}

void amount_control(MoveCountPrompt& prompt) {
  const float row_x = ImGui::GetCursorPosX();
  // Centres the field above the slider: (100 - 60) / 2 = 20 points to the right of the row's
  // start.
  ImGui::SetCursorPosX(row_x + (k_amount_slider_width - k_amount_field_width) / 2.0f);
  ImGui::SetNextItemWidth(k_amount_field_width);
  if (!prompt.focus_done) {
    // Takes effect when the field is drawn in the next frame; the field then selects its text.
    ui::ask_keyboard(ImGui::GetID("##move_amount"));
    prompt.focus_done = true;
  }
  // The buffer size counts the terminating null, which a string keeps beyond its capacity, hence
  // the + 1.
  const bool text_changed = ImGui::InputText(
      "##move_amount", prompt.amount_text.data(), prompt.amount_text.capacity() + 1,
      ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackResize, grow_text, &prompt.amount_text);
  // This asks about the item drawn last, so it has to be read before the slider is drawn.
  const bool lost_focus = ImGui::IsItemDeactivated();
  ui::note_item("move_amount");

  ImGui::SetCursorPosX(row_x);
  ImGui::SetNextItemWidth(k_amount_slider_width);
  // The slider edits an int copy. Its upper end comes from an 8-bit count, so the cast back loses
  // nothing; an empty stack still gives the range 1 to 1.
  int amount = prompt.amount;
  const bool slider_changed =
      ui::range_slider("##move_amount_slider", amount, 1, std::max<int>(prompt.stack_count, 1), "");
  // The keyboard goes back to the field once the slider is let go, not while it is dragged: the
  // field taking the keyboard would end the drag.
  const bool slider_released = ImGui::IsItemDeactivatedAfterEdit();
  ui::note_item("move_amount_slider");

  if (slider_changed) {
    prompt.amount = static_cast<std::uint8_t>(amount);
    prompt.amount_text = std::to_string(prompt.amount);
  }
  if (slider_released) prompt.focus_done = false;
  // The text is left as typed so that editing is not disturbed: with a stack of 50, typing "80"
  // makes the amount 50 while the field still shows 80. An emptied field keeps the last amount.
  if (text_changed) {
    if (const auto parsed = parse_count_text(prompt.amount_text, prompt.stack_count)) {
      prompt.amount = static_cast<std::uint8_t>(*parsed);
    }
  }
  // Now the field shows what will really be moved: the "80" above turns into "50", and an empty
  // field gets its last amount back.
  if (lost_focus) prompt.amount_text = std::to_string(prompt.amount);
}

void amount_row(MoveCountPrompt& prompt, const hud::ItemPictures& pictures) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float row = spacing + k_slot_side + k_amount_slider_width;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + centring_lead(ImGui::GetContentRegionAvail().x, row));
  stack_slot(prompt, pictures);
  ImGui::SameLine();
  // The group starts a layout line of its own, so the slider follows right under the field;
  // otherwise it would begin below the full height of the slot.
  ImGui::BeginGroup();
  amount_control(prompt);
  ImGui::EndGroup();
}

}  // namespace

// With a maximum of 100, "2a5" gives 25, "0" gives 1 and "300" gives 100, while "4294967296" gives
// none because it needs a 33rd bit.
std::optional<std::uint32_t> parse_count_text(std::string_view text, std::uint8_t max) {
  const std::string digits = digits_only(text);
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{}) return std::nullopt;
  // std::clamp needs its lower bound not to exceed the upper one, so a maximum of 0 counts as 1.
  const std::uint32_t top = std::max<std::uint32_t>(max, 1);
  return std::clamp<std::uint32_t>(value, 1, top);
}

void move_count_prompt_body(MoveCountPrompt& prompt, const hud::ItemPictures& pictures, bool& confirm, bool& cancel) {
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, ui::imgui_color(0xFFDCDCDC));
  ImGui::TextUnformatted("Move Objects");
  ImGui::PopStyleColor();
  ui::note_item("Move Objects");
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  amount_row(prompt, pictures);
  ImGui::Dummy(ImVec2(0.0f, 14.0f));
  ok_cancel_row(confirm, cancel);
  ImGui::Dummy(ImVec2(0.0f, 10.0f));
}

void show_move_count_prompt(MoveCountPrompt& prompt, const hud::ItemPictures& pictures, bool& confirm, bool& cancel) {
  if (begin_modal_dialog("move_count_prompt", 240.0f)) move_count_prompt_body(prompt, pictures, confirm, cancel);
  ImGui::End();
}

}  // namespace kavra::app::windows
