#pragma once
// The fast form of find_path: the same search over a dense window of the floor around the start,
// for terrains that answer whole blocks of tiles at once (fill_entry_speeds).

#include <cstdint>
#include <expected>
#include <optional>

#include "core/pathfind.hpp"

namespace kavra::core::pathfind_detail {

// The answer find_path gives, or nothing when the general search must give it: the terrain
// answers no blocks, the search would look past the window, a step costs more than a 16-bit
// ground speed allows, or a cost or estimate would reach 2^32. Called from inside a search
// (a terrain that searches again), it gives nothing too. `unit` is the estimate's cost per tile
// of distance.
std::optional<std::expected<Route, PathError>> find_path_in_window(Position start, Position goal,
                                                                   const PathTerrain& terrain, bool goal_enterable,
                                                                   std::uint32_t unit);

}  // namespace kavra::core::pathfind_detail
