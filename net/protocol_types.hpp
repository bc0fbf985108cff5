#pragma once
// Small value types that client messages and server messages share: where an item is and the kinds
// of speech.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "core/types.hpp"

namespace kavra::net {

// Where an item is, as the player addressed it.
struct ItemLocation {
  struct Inventory {
    std::uint32_t slot = 0;  // inventory slot index, counted from 0
    friend bool operator==(const Inventory&, const Inventory&) = default;
  };
  struct Container {
    std::uint8_t container = 0;  // index of the open container
    std::uint8_t slot = 0;
    friend bool operator==(const Container&, const Container&) = default;
  };
  struct Ground {
    core::Position position;
    std::uint8_t stackpos = 0;
    friend bool operator==(const Ground&, const Ground&) = default;
  };
  // An item named by its id alone.
  struct Hotkey {
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
  };

  std::variant<Inventory, Container, Ground, Hotkey> where = Hotkey{};

  static ItemLocation inventory(std::uint32_t slot) { return {Inventory{slot}}; }
  static ItemLocation container(std::uint8_t container, std::uint8_t slot) { return {Container{container, slot}}; }
  static ItemLocation ground(core::Position position, std::uint8_t stackpos) { return {Ground{position, stackpos}}; }
  static ItemLocation hotkey() { return {Hotkey{}}; }

  friend bool operator==(const ItemLocation&, const ItemLocation&) = default;
};

// An item location as the wire carries it: x, y, z and a stack position.
struct WireLocation {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t z = 0;
  std::uint8_t stackpos = 0;
  friend bool operator==(const WireLocation&, const WireLocation&) = default;
};

// Inventory: (0xFFFF, slot + 1, 0), container: (0xFFFF, 0x40 | container, slot), ground: the
// position's low 16 bits and its stack position, hotkey: (0xFFFF, 0, 0); stack position 0 unless ground.
WireLocation wire_location(const ItemLocation& location);

// The kinds of a spoken line, in this order; each has its own wire byte.
enum class SpeakType : std::uint8_t {
  Say = 0,
  Whisper = 1,
  Yell = 2,
  PrivateTo = 3,
  PrivateRed = 4,
  Broadcast = 5,
  MonsterSay = 6,
  MonsterYell = 7,
  ChannelYellow = 8,
  ChannelOrange = 9,
  ChannelRed = 10,
  ChannelRedAnonymous = 11,
  ReportChannel = 12,
  ReportAnswer = 13,
  ReportContinue = 14,
};
inline constexpr int kSpeakTypeCount = 15;

std::uint8_t speak_type_wire_byte(SpeakType kind);
// Wire bytes 1 to 12, 14, 16 and 17 name a kind; every other byte names none.
std::optional<SpeakType> speak_type_from_wire(std::uint8_t byte);
// Whether a plain `Say` of this kind carries a receiver name.
bool speak_type_has_receiver(SpeakType kind);
std::string_view speak_type_name(SpeakType kind);

bool is_diagonal(core::Direction direction);

}  // namespace kavra::net
