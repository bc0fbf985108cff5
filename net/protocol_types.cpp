/*
 * Turns the shared value types into their wire form and back. A visitor folds the four kinds of
 * item location into one x, y, z and stack position record, and a single table indexed by
 * `SpeakType` answers the speech look-ups in both directions.
 */
#include "net/protocol_types.hpp"

#include <array>

namespace kavra::net {

WireLocation wire_location(const ItemLocation& location) {
  struct Visit {
    WireLocation operator()(const ItemLocation::Inventory& l) const {
      // The slot is shifted by one because y = 0 with x = 0xFFFF already means a hotkey: slot 0
      // goes out as 1.
      return {0xFFFF, static_cast<std::uint16_t>(l.slot + 1), 0, 0};
    }
    WireLocation operator()(const ItemLocation::Container& l) const {
      // Bit 0x40 tells a container from an inventory slot: container 2, slot 5 gives (0xFFFF,
      // 0x42, 5).
      return {0xFFFF, static_cast<std::uint16_t>(0x40 | l.container), l.slot, 0};
    }
    WireLocation operator()(const ItemLocation::Ground& l) const {
      return {static_cast<std::uint16_t>(l.position.x), static_cast<std::uint16_t>(l.position.y),
              static_cast<std::uint8_t>(l.position.z), l.stackpos};
    }
    WireLocation operator()(const ItemLocation::Hotkey&) const { return {0xFFFF, 0, 0, 0}; }
  };
  return std::visit(Visit{}, location.where);
}

namespace {

struct SpeakTypeInfo {
  std::uint8_t wire;
  bool receiver;
  std::string_view name;
};

// Rows stand in the order of `SpeakType`, since the enum value is the index. A row left out at the
// end still compiles, with wire byte 0 and an empty name.
constexpr std::array<SpeakTypeInfo, kSpeakTypeCount> kSpeakTypes{{
    {1, false, "Say"},
    {2, false, "Whisper"},
    {3, false, "Yell"},
    {4, true, "PrivateTo"},
    {11, true, "PrivateRed"},
    {9, false, "Broadcast"},
    {16, false, "MonsterSay"},
    {17, false, "MonsterYell"},
    {5, false, "ChannelYellow"},
    {12, false, "ChannelOrange"},
    {10, false, "ChannelRed"},
    {14, false, "ChannelRedAnonymous"},
    {6, false, "ReportChannel"},
    {7, true, "ReportAnswer"},
    {8, false, "ReportContinue"},
}};

}  // namespace

std::uint8_t speak_type_wire_byte(SpeakType kind) { return kSpeakTypes[static_cast<std::size_t>(kind)].wire; }

std::optional<SpeakType> speak_type_from_wire(std::uint8_t byte) {
  // The row number found is the kind itself: byte 11 matches row 4, `PrivateRed`. Wire bytes must
  // stay distinct, as the first match wins.
  for (std::size_t i = 0; i < kSpeakTypes.size(); ++i) {
    if (kSpeakTypes[i].wire == byte) return static_cast<SpeakType>(i);
  }
  return std::nullopt;
}

bool speak_type_has_receiver(SpeakType kind) { return kSpeakTypes[static_cast<std::size_t>(kind)].receiver; }

std::string_view speak_type_name(SpeakType kind) {
  const auto i = static_cast<std::size_t>(kind);
  return i < kSpeakTypes.size() ? kSpeakTypes[i].name : std::string_view("Unknown");
}

bool is_diagonal(core::Direction direction) { return static_cast<std::uint8_t>(direction) >= 4; }

}  // namespace kavra::net
