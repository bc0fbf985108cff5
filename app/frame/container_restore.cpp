/*
 * Reopens saved container windows one after another by replaying how each was opened. The front
 * entry of the queue becomes records.restore; its root item is used from the inventory, then each
 * step is opened inside the same window, and after every such request the replay waits until that
 * window shows the requested item. A call sends at most one request, so a restore needs repeated
 * calls, and once all steps are done the path is recorded.
 */
#include "app/frame/container_restore.hpp"

#include <algorithm>

#include "app/shell/app_state.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_container_restore_log = "kavra_app";

const net::OpenContainer* find_open_window(const std::vector<net::OpenContainer>& list, std::uint8_t index) {
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const net::OpenContainer& c) { return c.index == index; });
  return found == list.end() ? nullptr : &*found;
}

// Ends the current entry; a window the replay opened is closed again when asked.
void give_up(ContainerRecords& records, const net::OpenContainer* window, bool close, net::NetClient& net) {
  if (close && window != nullptr) net.close_container(records.restore->entry.index);
  records.restore.reset();
}

}  // namespace

void advance_container_restore(ContainerRecords& records, std::vector<ui::ContainerLayout>& queue,
                               const InventoryCells& inventory, net::NetClient& net, Clock::time_point now) {
  if (!records.restore) {
    if (queue.empty()) return;
    ui::ContainerLayout entry = std::move(queue.front());
    queue.erase(queue.begin());
    // An index that is already open is left as it is and its saved entry is dropped.
    if (find_open_window(records.open, entry.index) != nullptr) return;
    records.restore = ContainerRestore{std::move(entry), now, 0, std::nullopt};
  }
  ContainerRestore& current = *records.restore;
  const std::uint8_t index = current.entry.index;
  const net::OpenContainer* window = find_open_window(records.open, index);

  if (current.pending) {
    if (window != nullptr && window->container_item_id == current.pending->item_id) {
      current.pending.reset();
      ++current.next_step;
    } else if (now - current.pending->sent_at > k_restore_wait) {
      log::info(k_container_restore_log, "container {}: restore timed out", index);
      give_up(records, window, true, net);
    }
    // Even a confirmed open ends the call here; the next step goes out on the next one.
    return;
  }

  const std::size_t k = current.next_step;
  if (k == 0) {
    const ui::ContainerPathStep root = current.entry.root;
    const std::optional<net::SlotItem> held = root.first < inventory.size() ? inventory[root.first] : std::nullopt;
    // An empty slot may only mean that the inventory isn't known yet, so it is waited for; another
    // item in the slot ends the entry at once.
    if (!held) {
      if (now - current.started_at > k_restore_wait) give_up(records, window, false, net);
    } else if (held->item_id == root.second) {
      net.use_item_in_window(net::ItemLocation::inventory(root.first), root.second, index);
      current.pending = RestorePendingOpen{root.second, now};
    } else {
      give_up(records, window, false, net);
    }
    return;
  }
  // Step k is at k - 1 because 0 stands for the root: with two steps, k runs 0, 1, 2, and at 3 the
  // path is recorded.
  if (k <= current.entry.steps.size()) {
    const ui::ContainerPathStep step = current.entry.steps[k - 1];
    if (window != nullptr && step.first < window->items.size() && window->items[step.first].item_id == step.second) {
      net.open_container_in_window(index, step.first, step.second);
      current.pending = RestorePendingOpen{step.second, now};
    } else {
      log::info(k_container_restore_log, "container {}: saved item {} no longer at slot {}", index, step.second,
                step.first);
      give_up(records, window, true, net);
    }
    return;
  }
  records.paths[index] = ContainerPath{current.entry.root, current.entry.steps};
  records.restore.reset();
}

void restore_containers(App& app, Clock::time_point now) {
  if (!is_game_screen(app.screen)) return;
  static const InventoryCells none{};
  const auto& inventory = app.world_events.hud.inventory;
  advance_container_restore(app.window_states.containers, app.container_restore_queue,
                            inventory ? inventory->slots : none, *app.net, now);
}

}  // namespace kavra::app
