#pragma once
// The store window: header with the coins and VIP time, the offers in tabs, the "Buy coins" tab
// with the coin purchase panel, the footer with "Send coins" and the status line, and the
// send-coins dialog over it. It sends nothing itself: it changes the state and returns its asks,
// which act_on_store_output carries out.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/commerce/store_state.hpp"
#include "app/windows/modal_standing.hpp"
#include "ui/icon_texture.hpp"
#include "ui/payment_qr.hpp"

namespace kavra::app {

// The item icon of an item id, when the game-view layer has one.
using StoreIconLookup = std::function<std::optional<ui::IconTexture>(std::uint16_t item_id)>;

// The two clocks the window reads: the monotonic one (loading time-out) and the wall clock in
// Unix seconds (VIP time left, the payment code's expiry).
struct StoreClock {
  std::chrono::steady_clock::time_point now{};
  std::int64_t unix_now = 0;
};

// Draws the window (and the dialog while `send_form` is present) for one frame inside the UI
// pass. `textures` makes the payment's QR texture. Under a logout or quit question the dialog is
// drawn beneath it and answers nothing.
StoreWindowOutput show_store_window(StoreState& state, const StoreIconLookup& icons, const StoreClock& clock,
                                    ui::UiTextureHost& textures,
                                    windows::ModalStanding dialog_standing = windows::ModalStanding::OnTop);

}  // namespace kavra::app
