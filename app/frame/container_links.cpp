/*
 * Works out which item slot each open container came from, by comparing the recorded opening
 * paths. Containers whose item can't be picked up or whose path is unknown get no link, and
 * neither does a nested one whose parent is not open. Nothing is stored here; the links are built
 * anew on each call.
 */
#include "app/frame/container_links.hpp"

#include <algorithm>

#include "app/frame/window_states.hpp"

namespace kavra::app {

namespace {

constexpr std::uint8_t k_inventory_slot_count = 10;

bool pickupable(const assets::DatFile& things, std::uint16_t item_id) {
  const assets::ThingType* type = item_id >= 100 ? things.item(item_id) : nullptr;
  return type != nullptr && type->pickupable;
}

// The open container whose path is `path` without its last step.
std::optional<std::uint8_t> parent_of(std::span<const net::OpenContainer> open,
                                      const std::map<std::uint8_t, ContainerPath>& paths, const ContainerPath& path) {
  for (const net::OpenContainer& candidate : open) {
    const auto found = paths.find(candidate.index);
    if (found == paths.end()) continue;
    const ContainerPath& other = found->second;
    // With steps s1, s2 and s3 the parent is the container with the same root and just s1 and s2;
    // an ancestor further up does not match.
    if (other.root == path.root && other.steps.size() + 1 == path.steps.size() &&
        std::equal(other.steps.begin(), other.steps.end(), path.steps.begin())) {
      return candidate.index;
    }
  }
  return std::nullopt;
}

}  // namespace

// 0 gives 1 and 254 gives 255; 255 also gives 255, so the last two share a number.
std::uint32_t container_number(std::uint8_t index) { return index == 255 ? 255u : index + 1u; }

ContainerLinks container_links(std::span<const net::OpenContainer> open,
                               const std::map<std::uint8_t, ContainerPath>& paths,
                               std::span<const std::optional<net::SlotItem>> inventory, const assets::DatFile& things) {
  ContainerLinks links;
  for (const net::OpenContainer& container : open) {
    if (!pickupable(things, container.container_item_id)) continue;
    const auto known = paths.find(container.index);
    if (known == paths.end()) continue;
    const ContainerPath& path = known->second;
    if (!path.steps.empty()) {
      if (const std::optional<std::uint8_t> parent = parent_of(open, paths, path)) {
        links.container_slots[{*parent, path.steps.back().first}] = container_number(container.index);
      }
      continue;
    }
    const std::uint8_t slot = path.root.first;
    if (slot >= k_inventory_slot_count || slot >= inventory.size()) continue;
    const std::optional<net::SlotItem>& held = inventory[slot];
    // The slot must still hold the container's item, so the link goes when the item has been moved
    // away.
    if (held && held->item_id == container.container_item_id) {
      links.inventory_slots[slot] = container_number(container.index);
    }
  }
  return links;
}

}  // namespace kavra::app
