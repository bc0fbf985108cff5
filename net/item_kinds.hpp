#pragma once
// What the readers of server messages need to know of an item id, one byte per id in a flat table:
// whether the id has a type at all, whether a count byte follows it on the wire, and whether it is
// a ground. The item-type lists hold types of 56 bytes each, so a description that looks up
// thousands of items a message reads a few cache lines of this table instead of one per item.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "assets/dat_file.hpp"

namespace kavra::net {

class ItemKinds {
 public:
  static constexpr std::uint8_t kUnknown = 1;    // no type: no count byte, never a ground
  static constexpr std::uint8_t kCountByte = 2;  // stackable, fluid container or splash
  static constexpr std::uint8_t kGround = 4;     // has a ground speed

  ItemKinds() = default;
  // Item id i takes entry i - 100 of `primary` when it is that long, else of `fallback` (either may
  // be null).
  ItemKinds(const std::vector<assets::ThingType>* primary, const std::vector<assets::ThingType>* fallback);

  std::uint8_t of(std::uint16_t item_id) const noexcept { return item_id < kinds_.size() ? kinds_[item_id] : kUnknown; }
  // The table itself, entry i for item id i, for a loop that keeps it in registers while it writes
  // bytes elsewhere; ids past its end are unknown.
  std::span<const std::uint8_t> table() const noexcept { return kinds_; }

 private:
  std::vector<std::uint8_t> kinds_;
};

}  // namespace kavra::net
