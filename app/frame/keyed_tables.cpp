/*
 * Holds the rules for colouring creatures in the world view and for saving VIP icons. Square
 * notifications are stored by arrival time, and creature_highlight weighs them last, after the
 * attack, follow and hover ids. A VIP pick changes the table in memory first and then writes a
 * filtered copy of it.
 */
#include "app/frame/keyed_tables.hpp"

#include <algorithm>
#include <iterator>

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature highlights and squares
// ---------------------------------------------------------------------------------------------

namespace {

KeyedClock::duration square_age(KeyedClock::time_point arrived, KeyedClock::time_point now) {
  // An arrival later than now counts as age zero instead of a negative duration.
  return now > arrived ? now - arrived : KeyedClock::duration::zero();
}

}  // namespace

void note_creature_square(CreatureSquareTimes& squares, std::uint32_t creature_id, KeyedClock::time_point now) {
  squares.insert_or_assign(creature_id, now);
}

void expire_creature_squares(CreatureSquareTimes& squares, KeyedClock::time_point now) {
  // The exact opposite of the test in creature_square_recent: at 2 s sharp a square is gone in
  // both, so a highlight does not depend on whether expiry has already run this frame.
  std::erase_if(squares,
                [&](const auto& entry) { return square_age(entry.second, now) >= k_creature_square_lifetime; });
}

bool creature_square_recent(const CreatureSquareTimes& squares, std::uint32_t creature_id, KeyedClock::time_point now) {
  const auto it = squares.find(creature_id);
  // Counted in whole seconds, an age below 2 is an age below 2 s.
  return it != squares.end() && square_age(it->second, now) < k_creature_square_lifetime;
}

std::optional<HighlightColour> creature_highlight(std::uint32_t creature_id, const HighlightInputs& in) {
  const bool highlighted = in.hovered == creature_id;
  // An empty optional equals no id, not even 0, so an unset target matches nothing. A creature
  // that is both attacked and followed gets the attack colour.
  if (in.attack_target == creature_id) return highlighted ? k_attack_hover_highlight : k_attack_highlight;
  if (in.follow_target == creature_id) return highlighted ? k_follow_hover_highlight : k_follow_highlight;
  if (highlighted) return k_hover_highlight;
  if (in.squares != nullptr && creature_square_recent(*in.squares, creature_id, in.now)) return k_square_highlight;
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Session tile tables
// ---------------------------------------------------------------------------------------------

SharedSessionTables shared_session_tables(const assets::TileMap& tiles) {
  return {std::make_shared<const net::InitialTiles>(tiles)};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] VIP icons
// ---------------------------------------------------------------------------------------------

void pick_vip_icon(VipIconTable& table, std::string_view name, std::uint8_t icon) {
  set_vip_icon(table, name, icon);
  // The filter works on a copy, so a name it leaves out keeps its icon in the table.
  save_vip_icons(vip_icons_to_save(table));
}

VipIconTable vip_icons_to_save(const VipIconTable& table) {
  VipIconTable kept;
  for (const auto& [name, icon] : table) {
    // A control character could end or blur the line. An "=" is harmless: the reader splits a
    // line at its last "=", so the name keeps its own.
    const bool faithful = std::ranges::none_of(name, [](char c) {
      // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
      // character below 0x20; the cast prevents that.
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte == 0x7F;
    });
    if (faithful) kept.emplace(name, icon);
  }
  return kept;
}

}  // namespace kavra::app
