/*
 * Keeps the known opening paths of container windows true as the server sends new snapshots of
 * open containers. A path is a root and the (slot, item id) steps taken from it, stored by window
 * index. Each snapshot is compared with the one before: shifted items move the steps that run
 * through them, and the player's pending action explains a window that shows something else. The
 * comparisons read the old list in records.open, so it is replaced last.
 */
#include "app/frame/container_events.hpp"

#include <algorithm>
#include <iterator>

namespace kavra::app {

namespace {

const net::OpenContainer* find_window(const std::vector<net::OpenContainer>& list, std::uint8_t index) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const net::OpenContainer& c) { return c.index == index; });
  return found == list.end() ? nullptr : &*found;
}

// The window shows something else than before (or is new): another container item or name.
bool shows_other(const net::OpenContainer* before, const net::OpenContainer& now) {
  return before == nullptr || before->container_item_id != now.container_item_id || before->name != now.name;
}

// `path` runs through the window whose path is `through`: it starts the same way and goes further.
bool runs_through(const ContainerPath& path, const ContainerPath& through) {
  if (!(path.root == through.root) || path.steps.size() <= through.steps.size()) return false;
  return std::equal(through.steps.begin(), through.steps.end(), path.steps.begin());
}

void follow_moved_items(ContainerRecords& records, const std::vector<net::OpenContainer>& snapshot) {
  for (const net::OpenContainer& now : snapshot) {
    const net::OpenContainer* before = find_window(records.open, now.index);
    // Only a window that still shows the same container with other items is followed; a changed
    // container is left to settle.
    if (before == nullptr || before->container_item_id != now.container_item_id || before->name != now.name ||
        before->items == now.items) {
      continue;
    }
    const auto own = records.paths.find(now.index);
    if (own == records.paths.end()) continue;
    const ContainerPath through = own->second;
    const std::size_t depth = through.steps.size();
    for (auto it = records.paths.begin(); it != records.paths.end();) {
      ContainerPath& path = it->second;
      if (!runs_through(path, through)) {
        ++it;
        continue;
      }
      // A path that runs through this window is longer than `depth`, so this step exists and names
      // the slot inside this container. With one step in `through`, it is steps[1] that moves;
      // deeper steps keep their slots.
      ui::ContainerPathStep& step = path.steps[depth];
      const std::optional<std::uint8_t> moved = follow_moved_slot(before->items, now.items, step.first, step.second);
      if (moved) {
        step.first = *moved;
        ++it;
      } else {
        it = records.paths.erase(it);
      }
    }
  }
}

// The path a newly opened window gets from the action that opened it, or none.
std::optional<ContainerPath> opened_path(const ContainerRecords& records, const PendingContainerOpen& action) {
  if (const auto* inventory = std::get_if<net::ItemLocation::Inventory>(&action.location.where)) {
    if (inventory->slot > 0xff) return std::nullopt;
    return ContainerPath{{static_cast<std::uint8_t>(inventory->slot), action.item_id}, {}};
  }
  if (const auto* container = std::get_if<net::ItemLocation::Container>(&action.location.where)) {
    const auto parent = records.paths.find(container->container);
    if (parent == records.paths.end()) return std::nullopt;
    ContainerPath path = parent->second;
    path.steps.push_back({container->slot, action.item_id});
    return path;
  }
  return std::nullopt;
}

std::uint8_t window_of(const PendingContainerOpen& action) {
  const auto* container = std::get_if<net::ItemLocation::Container>(&action.location.where);
  return container != nullptr ? container->container : 0;
}

// True when the snapshot settles the action.
bool settle(ContainerRecords& records, const PendingContainerOpen& action,
            const std::vector<net::OpenContainer>& snapshot) {
  switch (action.kind()) {
    case 0:
      for (const net::OpenContainer& now : snapshot) {
        if (!shows_other(find_window(records.open, now.index), now) || now.container_item_id != action.item_id) {
          continue;
        }
        if (std::optional<ContainerPath> path = opened_path(records, action)) {
          records.paths[now.index] = std::move(*path);
        } else {
          // A window index can be reused: without a new path the old one must go, or it would
          // describe the earlier container.
          records.paths.erase(now.index);
        }
        return true;
      }
      return false;
    case 1: {
      const std::uint8_t index = window_of(action);
      const net::OpenContainer* now = find_window(snapshot, index);
      const net::OpenContainer* before = find_window(records.open, index);
      if (now == nullptr || now->container_item_id != action.item_id) return false;
      // The container opens inside the window it came from, so that window must now show the item
      // and must not have shown it before.
      if (before != nullptr && before->container_item_id == action.item_id) return false;
      const auto* at = std::get_if<net::ItemLocation::Container>(&action.location.where);
      if (const auto path = records.paths.find(index); path != records.paths.end()) {
        path->second.steps.push_back({at->slot, action.item_id});
      }
      return true;
    }
    default: {
      const std::uint8_t index = window_of(action);
      const net::OpenContainer* now = find_window(snapshot, index);
      if (now == nullptr || !shows_other(find_window(records.open, index), *now)) return false;
      // The window went back one level: its last step is dropped, and a path already at its root
      // stays.
      if (const auto path = records.paths.find(index); path != records.paths.end() && !path->second.steps.empty()) {
        path->second.steps.pop_back();
      }
      return true;
    }
  }
}

}  // namespace

std::optional<std::uint8_t> follow_moved_slot(const std::vector<net::SlotItem>& before,
                                              const std::vector<net::SlotItem>& after, std::uint8_t slot,
                                              std::uint16_t item_id) {
  // The changed cells are taken as one block between an equal start and an equal end. From [A, B,
  // C] to [X, A, B, C] the prefix is 0 and the suffix 3, so slot 1 becomes 1 + 4 - 3 = 2, where B
  // now is.
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  // Prefix and suffix together stay within the shorter list, so that no cell counts for both.
  std::size_t suffix = 0;
  while (prefix + suffix < shorter && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;

  std::size_t moved = 0;
  if (slot < prefix) {
    moved = slot;
  } else if (slot >= before.size() - suffix && slot < before.size()) {
    moved = slot + after.size() - before.size();
  } else {
    return std::nullopt;
  }
  // The new slot must fit a byte and hold the expected item id, or the path goes.
  if (moved >= 256 || moved >= after.size() || after[moved].item_id != item_id) return std::nullopt;
  return static_cast<std::uint8_t>(moved);
}

void apply_containers_changed(ContainerRecords& records, std::optional<PendingContainerOpen>& pending,
                              std::vector<net::OpenContainer> snapshot, Clock::time_point now) {
  const std::optional<PendingContainerOpen> action = std::exchange(pending, std::nullopt);
  std::erase_if(records.paths, [&](const auto& entry) { return find_window(snapshot, entry.first) == nullptr; });
  // Shifted items are followed before the action settles, because a newly opened window builds its
  // path on its parent's current one.
  follow_moved_items(records, snapshot);
  if (action && !settle(records, *action, snapshot)) {
    // An action without a time gets this one snapshot; one with a time is kept while less than two
    // seconds old, so at exactly two seconds it is dropped.
    if (action->at && now - *action->at < k_container_action_wait) pending = action;
  }
  records.open = std::move(snapshot);
}

}  // namespace kavra::app
