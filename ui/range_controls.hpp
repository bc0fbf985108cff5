#pragma once
// Sliders and drag fields whose value stays within their range however the player puts it in.
//
// The toolkit turns a slider into a text box on a Ctrl+click (a drag field on a plain click too) and
// by default keeps whatever number is typed there, far outside the range included: an opacity of -5
// makes a window vanish. And it reads a whole number of a 32-bit type with the C library's scanf,
// which turns "-1" into the largest unsigned value and a number past 32 bits into whatever its low
// bits say. So every slider and drag field of the program is drawn here: a typed value is held to the
// range as it is taken (the toolkit's always-clamp flag), and a whole number is read as a signed
// 64-bit one, so that a minus sign gives the lowest value and a number too long for any type the
// highest. What the box shows after Enter is then the value kept. A value the control is handed from
// elsewhere (a layout file) stays as it is until the player changes it.
//
// Each returns true in the frame in which the player changed the value. On the UI thread, between a
// window's Begin and End.

#include <cstdint>

namespace kavra::ui {

// A slider over low … high, its value shown with `format` (the toolkit's own "%.3f" unless given).
bool range_slider(const char* label, float& value, float low, float high, const char* format = "%.3f");

// A slider of whole numbers over low … high. `format` shows a signed 64-bit value ("%lld days"), or
// nothing at all ("").
bool range_slider(const char* label, int& value, int low, int high, const char* format);

// A drag field of whole positive amounts over low … high, `speed` per point dragged, showing the
// amount alone.
bool amount_drag(const char* label, std::uint32_t& amount, std::uint32_t low, std::uint32_t high, float speed);

}  // namespace kavra::ui
