#pragma once
// The two plain pieces around the store window that the frame and the game-view layer call:
// applying the server's store events to the open store, and carrying out the window's asks.

#include <chrono>
#include <optional>

#include "app/commerce/store_state.hpp"
#include "net/events.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// Applies one of the store's events (offers, status, transfer result, packages, payment) to the
// open store; with no store open they are dropped, since opening asks for them again. The coin
// balance is not handled here: the frame keeps it for every store opened. Returns true when the
// event was one of the store's.
bool apply_store_event(std::optional<StoreState>& store, const net::NetEventPayload& event,
                       std::chrono::steady_clock::time_point now);

// Sends the window's asks in their order, then drops the store when the window closed. Closing
// sends nothing.
void act_on_store_output(StoreWindowOutput output, std::optional<StoreState>& store, net::NetClient& client);

// The pix request's sub-commands: the package list, a new payment, cancelling the payment.
inline constexpr std::uint16_t k_pix_packages = 0;
inline constexpr std::uint16_t k_pix_create = 1;
inline constexpr std::uint16_t k_pix_cancel = 2;

}  // namespace kavra::app
