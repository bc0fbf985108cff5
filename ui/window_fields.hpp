#pragma once
// The body pieces of the large windows (store, market, cyclopedia, guild):
//   boxed_text_field  a dark box with a single-line text field inside, limited in bytes;
//   boxed_lines_field the same box for a text that may hold line breaks, one row for each line;
//   horizontal_fmt    a key/value row: grey key at the left, the value against the right edge;
//   draw_note_block   a wrapped grey note between two thin rules;
//   draw_coin_badge   the gold coin tile that stands for the store's coins.
//
// boxed_text_field, horizontal_fmt and draw_note_block take their place from the toolkit's
// layout of the current window; draw_coin_badge paints into the rectangle it is given. All run on
// the UI thread between ImGui::Begin and ImGui::End; texts are drawn unformatted.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/widgets.hpp"

namespace kavra::ui {

// The byte limit for names and search texts: the longest text the wire's short strings carry.
inline constexpr std::size_t kNameFieldBytes = 255;

// What a field keeps of a text: it changes the text in place into one the field may hold (only its
// digits, a number at most some amount). Empty for a field that holds any text.
using TextRule = std::function<void(std::string&)>;

// Paints the box (fill 0xff161616, corners 4, outline 0xff454545) at `rect` and puts a text field
// 10 points inside it on the left and right, vertically centred, text at 13 points in 0xffe0e0e0
// and `hint` in 0xff777777 while `text` is empty. `text` is edited in place and never grows past
// `max_bytes` (an edit that would is cut back at a character boundary, so a pasted text never
// makes a request that the wire refuses). A text the caller hands in is held in the drawn form a box
// holds (ui/box_text.hpp). A `rule` is applied to `text` as the caller hands it in
// and to every edit as it is made, so the field shows what it holds in the frame of the edit, also
// while it holds the keyboard. A text the caller changes while the field holds the keyboard shows
// at once. Whenever the limit, the rule or the caller changes the text, the field's undo record
// starts again from the new text, so no undo or redo acts on text that is gone. The field keeps its
// cursor and focus under `id`.
void boxed_text_field(const WidgetRect& rect, const WidgetId& id, std::string& text, std::string_view hint,
                      std::size_t max_bytes, const TextRule& rule = {});

// The height of a box for boxed_lines_field that shows the lines of `text`, at most `max_rows` of
// them: `one_row` (the height the box has for a text of one line) and a row of the field's text for
// each further line.
float boxed_lines_height(std::string_view text, std::size_t max_rows, float one_row);

// `text` as boxed_lines_field shows and edits it, so that the box hides none of it: each line break
// (CR LF, a lone CR, LF) one LF, since the toolkit draws a CR as nothing and would let keys act on
// it unseen; a NUL, which would end the toolkit's copy, a byte that starts no character and a
// character beyond U+FFFF, which the toolkit cannot hold, U+FFFD; and the whole in the drawn form a box
// holds (ui/box_text.hpp: accents joined to their letters, a few marks at most on a letter), so the box
// draws all of it. A text in this form stays as it is.
std::string edited_lines_text(std::string_view text);

// As boxed_text_field, with the same box, colours and undo record, for a text that may hold line
// breaks (one the server sent): the field shows each line on a row of its own, as many rows as the
// box's height holds, centred in it as the one row of boxed_text_field is, and scrolls to the
// cursor's line when the text has more. `text` is held in the form of edited_lines_text (a text the
// caller hands in otherwise is put in that form), so every key acts where the player sees it. The
// field takes the caller's text whole, however long; `max_bytes` bounds what the player adds: a
// character that would take the text past it is refused before it goes in (a paste keeps its start),
// and a longer text the caller handed in can only shrink. Enter leaves the field as in a one-line
// box; a line break is not typed in, and one pasted in is a blank, as in a one-line box (the field
// keeps the line breaks its text came with and takes out those the player deletes).
void boxed_lines_field(const WidgetRect& rect, const WidgetId& id, std::string& text, std::string_view hint,
                       std::size_t max_bytes);

// One row of the standard control height across the available width: `key` at 12 points in grey
// at the left, `value` at 12 points in `value_argb` against the right edge.
void horizontal_fmt(std::string_view key, std::string_view value, std::uint32_t value_argb);

// At the layout's next place, across the available width: 4 points of space, `text` ("-" when
// empty) at 12 points in 0xffa8a8a8 wrapped at that width, 4 points of space; a 1-point rule in
// 0xff333333 just above and just below the block.
void draw_note_block(std::string_view text);

// The coin tile: the rectangle filled 0xff161616 (corners 4), a gold disc of radius 0.36 × its
// shorter side with an inner ring, and "PC" on it.
void draw_coin_badge(ImDrawList& painter, const WidgetRect& rect);

}  // namespace kavra::ui
