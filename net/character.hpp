#pragma once
// One character of the login server's list, with the game world it lives in.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kavra::net {

struct CharacterDetails {
  std::string vocation;
  std::uint32_t level = 0;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;  // outfit colours
  std::uint16_t looktype = 0;
  friend bool operator==(const CharacterDetails&, const CharacterDetails&) = default;
};

struct CharacterEntry {
  std::string name;
  std::string world;
  std::optional<CharacterDetails> details;
  // The game world's IPv4 address in wire order: the first byte is the first octet of "a.b.c.d".
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;

  // "a.b.c.d"
  std::string address_text() const;
  friend bool operator==(const CharacterEntry&, const CharacterEntry&) = default;
};

}  // namespace kavra::net
