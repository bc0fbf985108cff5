#pragma once
// Sprite ids for thing types that tests build by hand. A type only points at its ids, so they are
// kept in one pool that lives as long as the test program.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "assets/dat_file.hpp"

namespace kavra::test {

void set_sprite_ids(assets::ThingType& type, std::span<const std::uint16_t> ids);
void set_sprite_ids(assets::ThingType& type, std::initializer_list<std::uint16_t> ids);

// Gives the type a copy of its ids with the one at `index` replaced, so that copies of the type
// that shared the old run keep theirs.
void set_sprite_id(assets::ThingType& type, std::size_t index, std::uint16_t id);

// A type's sprite ids as a list, for comparisons and for changing a copy.
std::vector<std::uint16_t> sprite_id_list(const assets::ThingType& type);

}  // namespace kavra::test
