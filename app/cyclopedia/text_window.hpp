#pragma once
// The text window of a readable or writable item: "Show Text" shows the item's text, "Edit Text"
// lets the player change it within the item's byte limit. It sends nothing itself: each frame
// answers Stay, Close or Write, and act_on_text_window carries that out.
//
// The App holds the state as std::optional<TextWindowState>: the window is shown exactly while it
// is present, and a new text from the server replaces it without a request for the old one.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/cyclopedia/wrapped_text.hpp"
#include "net/events.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// A read-only text as its box shows it, broken between words at the box's width, with where each of
// its characters comes from in the text: made again only when the width or the font size changes. It
// is derived from the text, so it takes no part in comparing states.
struct WrappedTextCopy {
  BoxRows rows;
  float width = -1.0f;
  float font_size = 0.0f;
  friend bool operator==(const WrappedTextCopy&, const WrappedTextCopy&) { return true; }
};

struct TextWindowState {
  std::string header;        // the line or lines above the text
  std::string text;          // what is shown; for a writable item the text being edited
  std::string initial_text;  // the text as the window opened with it
  std::uint32_t window_id = 0;
  std::uint16_t item_id = 0;
  std::uint16_t max_length = 0;
  bool writable = false;
  bool focus_pending = false;  // the text box has still to take the keyboard focus
  WrappedTextCopy wrapped;     // a read-only text as shown
  friend bool operator==(const TextWindowState&, const TextWindowState&) = default;
};

enum class TextWindowOutcomeKind : std::uint8_t { Stay, Close, Write };

struct TextWindowOutcome {
  TextWindowOutcomeKind kind = TextWindowOutcomeKind::Stay;
  std::string text;             // Write only
  std::uint32_t window_id = 0;  // Write only
  friend bool operator==(const TextWindowOutcome&, const TextWindowOutcome&) = default;
};

// The window's fixed id source; the title before it is "Edit Text" or "Show Text".
inline constexpr const char* k_edit_text_window_name = "Edit Text###text_window";
inline constexpr const char* k_show_text_window_name = "Show Text###text_window";

// A new window for the server's request: the header names the writer and date when given and says
// whether the text can be changed, is empty, or is to be read. A text to write is kept in the form its
// box shows whole (ui::edited_lines_text): OK sends what the box shows.
TextWindowState open_text_window(std::uint32_t window_id, std::uint16_t item_id, std::uint16_t max_length,
                                 bool writable, std::string text, std::string_view writer, std::string_view date);

// The most bytes a written text may hold: max_length − 1, or 0 for 0.
std::size_t text_length_limit(std::uint16_t max_length);
// The limit of the box that edits a writable text: the item's limit, or what one write request
// carries when that is less, so that OK always sends what the box shows.
std::size_t writable_text_limit(std::uint16_t max_length);

// Draws the window for one frame in the current toolkit context and returns its outcome: Close for
// the title bar's close button, Escape, Cancel, OK on a read-only window or on an unchanged text;
// Write with the text and window id for OK on a changed text that one request carries; otherwise
// Stay (OK on a text too long to send keeps the window and the text). `icon` is the
// item's picture, if it has one.
TextWindowOutcome draw_text_window(TextWindowState& state, const std::optional<ui::IconTexture>& icon);

// Applies one event: a text-window request opens a window in place of any open one; entering the
// world and the session's end drop it. Nothing is sent for a dropped window.
void apply_text_window_event(std::optional<TextWindowState>& window, const net::NetEventPayload& event);

// Carries out the outcome: Write sends the text with the window id, then Write and Close drop the
// window.
void act_on_text_window(const TextWindowOutcome& outcome, std::optional<TextWindowState>& window,
                        net::NetClient& client);

}  // namespace kavra::app
