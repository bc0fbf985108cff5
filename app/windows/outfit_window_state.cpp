/*
 * Keeps the player's outfit choice from the server's offer to the answer. An offer fills the state
 * and opens it, the clicks of each frame then change it, and "Ok" sends the choice through the
 * client. A sent choice waits in the Sent phase until a network event about the player's own
 * outfit closes it. The palette and the table of names are fixed data that the drawing code reads
 * through palette_rgb and outfit_type_name.
 */
#include "app/windows/outfit_window_state.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "net/client.hpp"

namespace kavra::app::windows {

namespace {

// clang-format off
constexpr std::array<std::uint32_t, k_palette_size> k_palette = {
    0xFFFFFF, 0xFFD4BF, 0xFFE9BF, 0xFFFFBF, 0xE9FFBF, 0xD4FFBF, 0xBFFFBF, 0xBFFFD4, 0xBFFFE9, 0xBFFFFF,
    0xBFE9FF, 0xBFD4FF, 0xBFBFFF, 0xD4BFFF, 0xE9BFFF, 0xFFBFFF, 0xFFBFE9, 0xFFBFD4, 0xFFBFBF,
    0xDADADA, 0xBF9F8F, 0xBFAF8F, 0xBFBF8F, 0xAFBF8F, 0x9FBF8F, 0x8FBF8F, 0x8FBF9F, 0x8FBFAF, 0x8FBFBF,
    0x8FAFBF, 0x8F9FBF, 0x8F8FBF, 0x9F8FBF, 0xAF8FBF, 0xBF8FBF, 0xBF8FAF, 0xBF8F9F, 0xBF8F8F,
    0xB6B6B6, 0xBF7F5F, 0xBFAF8F, 0xBFBF5F, 0x9FBF5F, 0x7FBF5F, 0x5FBF5F, 0x5FBF7F, 0x5FBF9F, 0x5FBFBF,
    0x5F9FBF, 0x5F7FBF, 0x5F5FBF, 0x7F5FBF, 0x9F5FBF, 0xBF5FBF, 0xBF5F9F, 0xBF5F7F, 0xBF5F5F,
    0x919191, 0xBF6A3F, 0xBF943F, 0xBFBF3F, 0x94BF3F, 0x6ABF3F, 0x3FBF3F, 0x3FBF6A, 0x3FBF94, 0x3FBFBF,
    0x3F94BF, 0x3F6ABF, 0x3F3FBF, 0x6A3FBF, 0x943FBF, 0xBF3FBF, 0xBF3F94, 0xBF3F6A, 0xBF3F3F,
    0x6D6D6D, 0xFF5500, 0xFFAA00, 0xFFFF00, 0xAAFF00, 0x54FF00, 0x00FF00, 0x00FF54, 0x00FFAA, 0x00FFFF,
    0x00A9FF, 0x0055FF, 0x0000FF, 0x5500FF, 0xA900FF, 0xFE00FF, 0xFF00AA, 0xFF0055, 0xFF0000,
    0x484848, 0xBF3F00, 0xBF7F00, 0xBFBF00, 0x7FBF00, 0x3FBF00, 0x00BF00, 0x00BF3F, 0x00BF7F, 0x00BFBF,
    0x007FBF, 0x003FBF, 0x0000BF, 0x3F00BF, 0x7F00BF, 0xBF00BF, 0xBF007F, 0xBF003F, 0xBF0000,
    0x242424, 0x7F2A00, 0x7F5500, 0x7F7F00, 0x557F00, 0x2A7F00, 0x007F00, 0x007F2A, 0x007F55, 0x007F7F,
    0x00547F, 0x002A7F, 0x00007F, 0x2A007F, 0x54007F, 0x7F007F, 0x7F0055, 0x7F002A, 0x7F0000,
};
// clang-format on

struct NamedLooks {
  // Either number finds the name: 128 and 136 are both "Citizen".
  std::uint16_t first;
  std::uint16_t second;
  const char* name;
};

// Look types without a second form repeat the first.
constexpr std::array<NamedLooks, 18> k_outfit_names = {{
    {128, 136, "Citizen"},
    {129, 137, "Hunter"},
    {130, 138, "Mage"},
    {131, 139, "Knight"},
    {132, 132, "Nobleman"},
    {140, 140, "Noblewoman"},
    {133, 141, "Summoner"},
    {134, 142, "Warrior"},
    {143, 147, "Barbarian"},
    {144, 148, "Druid"},
    {145, 149, "Wizard"},
    {146, 150, "Oriental"},
    {151, 155, "Pirate"},
    {152, 156, "Assassin"},
    {153, 157, "Beggar"},
    {154, 158, "Shaman"},
    {251, 251, "Norseman"},
    {252, 252, "Norsewoman"},
}};

// Steps down and wraps at the lower end: with a range of 128 to 134, 131 gives 130 and 128 gives
// 134. A look below the range also goes to the last one, and the comparison keeps the subtraction
// from passing below zero.
std::uint16_t previous_look(const OutfitWindowState& state) {
  return state.look_type <= state.first_look_type ? state.last_look_type
                                                  : static_cast<std::uint16_t>(state.look_type - 1);
}

// The mirror of previous_look: at or above the last look it returns to the first, so the addition
// cannot overflow the 16 bits.
std::uint16_t next_look(const OutfitWindowState& state) {
  return state.look_type >= state.last_look_type ? state.first_look_type
                                                 : static_cast<std::uint16_t>(state.look_type + 1);
}

// Leaves the Open phase alone, so an outfit event that arrives while the player is still choosing
// does not close the window.
void close_sent(OutfitWindowState& state) {
  if (state.phase == OutfitPhase::Sent) state.phase = OutfitPhase::Closed;
}

}  // namespace

std::optional<std::uint32_t> palette_rgb(std::uint8_t index) {
  if (index >= k_palette.size()) return std::nullopt;
  return k_palette[index];
}

std::string outfit_type_name(std::uint16_t look_type) {
  // A look type missing from the table is shown by number, so 200 becomes "#200".
  const auto named = std::ranges::find_if(
      k_outfit_names, [&](const NamedLooks& looks) { return looks.first == look_type || looks.second == look_type; });
  if (named != k_outfit_names.end()) return named->name;
  return fmt::format("#{}", look_type);
}

// Replaces the whole state in any phase, so a new offer discards unsent choices. The colours are
// listed in the order of OutfitPart, whose values index the array, and are stored without a range
// check.
void open_outfit_window(OutfitWindowState& state, const net::ev::OutfitWindow& offer) {
  state.colours = {offer.head, offer.body, offer.legs, offer.feet};
  state.look_type = offer.looktype;
  state.first_look_type = offer.first;
  state.last_look_type = offer.last;
  state.part = OutfitPart::Head;
  state.phase = OutfitPhase::Open;
}

void apply_outfit_clicks(OutfitWindowState& state, const OutfitWindowState& before, const OutfitClicks& clicks,
                         net::NetClient& client, PlayerVisibility player) {
  // Once the state is closed, for instance by a disconnect, a late "Ok" sends nothing.
  if (state.phase == OutfitPhase::Closed) return;
  if (clicks.previous) state.look_type = previous_look(state);
  if (clicks.next) state.look_type = next_look(state);
  if (clicks.part_clicked) state.part = *clicks.part_clicked;
  // Uses the part set just above, so a part and a colour reported together colour the new part.
  if (clicks.colour_clicked) state.colours[static_cast<std::size_t>(state.part)] = *clicks.colour_clicked;
  if (clicks.ok) {
    // Sends what was on screen when "Ok" was clicked; changes applied above in the same call are
    // not in the message.
    const auto& c = before.colours;
    client.set_outfit(before.look_type, c[0], c[1], c[2], c[3]);
    state.phase = player == PlayerVisibility::Invisible ? OutfitPhase::Closed : OutfitPhase::Sent;
  } else if (clicks.cancel || !clicks.open) {
    state.phase = OutfitPhase::Closed;
  }
}

void apply_outfit_window_event(OutfitWindowState& state, const net::NetEventPayload& event, std::uint32_t player_id) {
  if (const auto* outfit = std::get_if<net::ev::CreatureOutfit>(&event)) {
    // Outfit changes of other creatures are ignored.
    if (outfit->creature_id == player_id) close_sent(state);
  } else if (const auto* snapshot = std::get_if<net::ev::CreaturesUpdated>(&event)) {
    const auto own = std::ranges::find(snapshot->creatures, player_id, &net::CreatureInfo::id);
    // The snapshot may not contain the player, so the end check must come before the dereference.
    // A visible player in it leaves the choice waiting.
    if (own != snapshot->creatures.end() && own->outfit.invisible) close_sent(state);
  } else if (std::holds_alternative<net::ev::Disconnected>(event)) {
    // Closes from any phase, unlike close_sent, so a window still open goes away too.
    state.phase = OutfitPhase::Closed;
  }
}

}  // namespace kavra::app::windows
