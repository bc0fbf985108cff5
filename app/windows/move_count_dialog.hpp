#pragma once
// The move-count dialog ("Move Objects"): how many items of a stack a move takes. The amount is
// typed into a text field or chosen with a slider under it; "Ok" and "Cancel" set the answer
// flags, which the frame acts on after the UI pass.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/frame/frame_helpers.hpp"
#include "app/hud/item_slot.hpp"

namespace kavra::app::windows {

// The amount a typed text asks for: its ASCII digits (every other character is dropped) read as
// a number and clamped to 1 to `max`; none when there is no digit or the number does not fit in
// 32 bits.
std::optional<std::uint32_t> parse_count_text(std::string_view text, std::uint8_t max);

// The slider's width, and the width of the text field inside the row above it.
inline constexpr float k_amount_slider_width = 100.0f;
inline constexpr float k_amount_field_width = 60.0f;

// The dialog's contents inside a begun window: the heading, the stack's picture with its count,
// the amount field with the slider, and the "Ok" and "Cancel" buttons (which set `confirm` and
// `cancel`). The field takes the keyboard with its text selected when the dialog opens.
void move_count_prompt_body(MoveCountPrompt& prompt, const hud::ItemPictures& pictures, bool& confirm, bool& cancel);

// The whole dialog: the window "move_count_prompt", centred, in front of the others.
void show_move_count_prompt(MoveCountPrompt& prompt, const hud::ItemPictures& pictures, bool& confirm, bool& cancel);

}  // namespace kavra::app::windows
