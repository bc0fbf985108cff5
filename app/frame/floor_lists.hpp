#pragma once
// The floor lists of the render geometry held in place, for the frame that asks for them every
// frame and so allocates nothing (render_geometry.hpp gives the same lists as vectors).

#include <cstdint>

#include "ui/fixed_list.hpp"

namespace kavra::app {

// At most the 16 floors.
using FloorList = ui::FixedList<std::uint8_t, 16>;

// prepared_floors: the floors whose chunks are made present, the viewed floor first.
FloorList prepared_floor_list(std::uint8_t viewed_floor);

// floor_draw_order: the floors drawn before the viewed floor, the viewed floor, those after it.
struct FloorDrawLists {
  FloorList before;
  std::uint8_t viewed = 7;
  FloorList after;
};
FloorDrawLists floor_draw_lists(std::uint8_t viewed_floor, std::int8_t roof_cut);

}  // namespace kavra::app
