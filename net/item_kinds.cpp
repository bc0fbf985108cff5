/*
 * Flattens two item-type lists into one byte per item id, so that a lookup needs neither list.
 */
#include "net/item_kinds.hpp"

#include <algorithm>

namespace kavra::net {

ItemKinds::ItemKinds(const std::vector<assets::ThingType>* primary, const std::vector<assets::ThingType>* fallback) {
  const std::size_t primary_size = primary ? primary->size() : 0;
  const std::size_t fallback_size = fallback ? fallback->size() : 0;
  const std::size_t types = primary_size > fallback_size ? primary_size : fallback_size;
  if (types == 0) return;
  // Ids past 65,535 never reach the wire.
  const std::size_t size = std::min<std::size_t>(assets::k_first_item_id + types, 65536);
  kinds_.assign(size, kUnknown);
  for (std::size_t id = assets::k_first_item_id; id < size; ++id) {
    const std::size_t index = id - assets::k_first_item_id;
    // With 3 primary and 5 fallback types, ids 100 to 102 use the primary and 103 to 104 the
    // fallback; a null list has size 0 and is not dereferenced.
    const assets::ThingType& type = index < primary_size ? (*primary)[index] : (*fallback)[index];
    // Zero means a known, plain type.
    std::uint8_t kind = 0;
    if (type.stackable || type.fluid_container || type.splash) kind |= kCountByte;
    if (type.ground_speed()) kind |= kGround;
    kinds_[id] = kind;
  }
}

}  // namespace kavra::net
