#pragma once
// Reopening the character's saved container windows after entering the world: each saved path is
// replayed with the same open requests the player would send, one request a frame, waiting for the
// server to show each container before the next step.

#include <array>
#include <optional>
#include <vector>

#include "app/frame/window_states.hpp"
#include "net/client.hpp"

namespace kavra::app {

struct App;

// How long the server has to show each container, and how long an empty root slot is waited for.
inline constexpr auto k_restore_wait = std::chrono::seconds(3);

using InventoryCells = std::array<std::optional<net::SlotItem>, net::kInventorySlots>;

// One frame of the replay: takes the next queued entry when none runs, else advances the current
// one by at most one request. A finished path goes into the records' paths.
void advance_container_restore(ContainerRecords& records, std::vector<ui::ContainerLayout>& queue,
                               const InventoryCells& inventory, net::NetClient& net, Clock::time_point now);

// The frame's phase: runs the replay while the game screen is shown.
void restore_containers(App& app, Clock::time_point now);

}  // namespace kavra::app
