#pragma once
// Which slot holds each open container: a container opened from a slot of another open container
// is linked to that (container, slot), one opened straight from an inventory slot to that slot.
// The item slots show the linked container's number there.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "assets/dat_file.hpp"
#include "net/model.hpp"

namespace kavra::app {

struct ContainerPath;

// Containers are named by their index + 1, at most 255.
struct ContainerLinks {
  // (parent container index, slot) -> child number.
  std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint32_t> container_slots;
  // Inventory slot (0..9) -> container number.
  std::map<std::uint8_t, std::uint32_t> inventory_slots;
  friend bool operator==(const ContainerLinks&, const ContainerLinks&) = default;
};

// The number a container shows: its index + 1, 255 staying 255.
std::uint32_t container_number(std::uint8_t index);

// Over the open containers whose item is pickupable and whose opening path is known: a path with
// steps links to the open container whose path is the same without its last step; a path without
// steps links to its root inventory slot while that slot holds the container's item.
ContainerLinks container_links(std::span<const net::OpenContainer> open,
                               const std::map<std::uint8_t, ContainerPath>& paths,
                               std::span<const std::optional<net::SlotItem>> inventory, const assets::DatFile& things);

}  // namespace kavra::app
