#pragma once
// The outfit window's state: the look type and the four part colours the player is choosing, the
// range of look types the server allows, and whether the window is shown, sent or closed. The
// server opens it; the window reports clicks (OutfitClicks) that apply_outfit_clicks carries out;
// the player's next own outfit closes a sent choice.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "net/events.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app::windows {

enum class OutfitPart : std::uint8_t { Head = 0, Body = 1, Legs = 2, Feet = 3 };

// Open: shown. Sent: the choice went out, hidden until the server shows the player's outfit.
enum class OutfitPhase : std::uint8_t { Open = 0, Sent = 1, Closed = 2 };

struct OutfitWindowState {
  // Palette indexes of head, body, legs and feet.
  std::array<std::uint8_t, 4> colours{};
  std::uint16_t look_type = 0;
  std::uint16_t first_look_type = 0;
  std::uint16_t last_look_type = 0;
  OutfitPart part = OutfitPart::Head;
  OutfitPhase phase = OutfitPhase::Closed;
  friend bool operator==(const OutfitWindowState&, const OutfitWindowState&) = default;
};

// What the window reports for one frame.
struct OutfitClicks {
  bool previous = false;
  bool next = false;
  std::optional<OutfitPart> part_clicked;
  std::optional<std::uint8_t> colour_clicked;
  bool ok = false;
  bool cancel = false;
  // False when the window's close button was used.
  bool open = true;
  friend bool operator==(const OutfitClicks&, const OutfitClicks&) = default;
};

// The palette: 7 rows of 19 colours, index = row × 19 + column.
inline constexpr std::size_t k_palette_columns = 19;
inline constexpr std::size_t k_palette_rows = 7;
inline constexpr std::size_t k_palette_size = k_palette_columns * k_palette_rows;

// The colour of a palette index as 0xRRGGBB; none beyond the palette (the server may send any byte).
std::optional<std::uint32_t> palette_rgb(std::uint8_t index);

// The built-in name of a look type, else "#" and its number.
std::string outfit_type_name(std::uint16_t look_type);

// The server's offer opens the window: its look, colours and range, the Head part selected.
void open_outfit_window(OutfitWindowState& state, const net::ev::OutfitWindow& offer);

// Carries out one frame's clicks, in order: previous, next, part, colour, then "Ok" (sends the
// look and colours of `before`, the state as it was before the window was drawn) or else "Cancel"
// or the close button. "Ok" closes at once when the player is invisible, else waits as Sent.
enum class PlayerVisibility : std::uint8_t { Visible, Invisible };
void apply_outfit_clicks(OutfitWindowState& state, const OutfitWindowState& before, const OutfitClicks& clicks,
                         net::NetClient& client, PlayerVisibility player);

// The server's answers after a choice (its offer opens the window through open_outfit_window):
// the player's own outfit closes a sent choice; a creature snapshot does so only when it shows the
// player invisible; the end of the session closes the window.
void apply_outfit_window_event(OutfitWindowState& state, const net::NetEventPayload& event, std::uint32_t player_id);

}  // namespace kavra::app::windows
