/*
 * Joins a character entry's four address elements with dots, first element leftmost.
 */
#include "net/events.hpp"

#include <fmt/format.h>

namespace kavra::net {

std::string CharacterEntry::address_text() const {
  return fmt::format("{}.{}.{}.{}", address[0], address[1], address[2], address[3]);
}

}  // namespace kavra::net
