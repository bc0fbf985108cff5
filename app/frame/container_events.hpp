#pragma once
// A new list of open containers from the server, applied to the frame's container records: paths
// of closed windows go, paths through a container whose items shifted follow the moved container
// item, and the player's last container action settles the path of the window it opened.

#include <optional>
#include <vector>

#include "app/frame/interaction_state.hpp"
#include "app/frame/window_states.hpp"

namespace kavra::app {

// How long an unsettled container action waits for the snapshot that shows its container.
inline constexpr auto k_container_action_wait = std::chrono::seconds(2);

// Applies the snapshot: `pending` is taken, and put back only when the snapshot does not settle
// it and it is younger than the wait.
void apply_containers_changed(ContainerRecords& records, std::optional<PendingContainerOpen>& pending,
                              std::vector<net::OpenContainer> snapshot, Clock::time_point now);

// The step that continues a path from inside a moved container: the new slot of a step at `slot`
// when the container's cells went from `before` to `after`, or none when the path must go.
std::optional<std::uint8_t> follow_moved_slot(const std::vector<net::SlotItem>& before,
                                              const std::vector<net::SlotItem>& after, std::uint8_t slot,
                                              std::uint16_t item_id);

}  // namespace kavra::app
