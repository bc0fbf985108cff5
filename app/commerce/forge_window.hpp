#pragma once
// The forge window: the five forge operations as tabs, the slots the player drags or right-clicks
// items into, the server's preview with its cost, Cancel and Confirm, a status line, and after a
// confirmation the animated reveal of the outcome. It never talks to the network: each frame it
// returns what it asks for, and act_on_forge_actions sends it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/commerce/offer_labels.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// The window's fixed id source; its title is "Forge".
inline constexpr const char* k_forge_window_name = "Forge###forge_window";

// Draws the window for one frame in the current toolkit context (once per frame while the state
// is held, right after collect_forge_items); `now` is the toolkit's clock in seconds. Ends with
// the preview cycle. Returns the frame's requests in order.
std::vector<ForgeAction> show_forge_window(ForgeState& state, const ItemIconLookup& icons, double now);

// Sends each request; Close also drops the state, which closes the window.
void act_on_forge_actions(const std::vector<ForgeAction>& actions, std::optional<ForgeState>& forge,
                          net::NetClient& client);

// The cost line under the preview: its pieces joined by "   ·   ", and whether the player can pay.
struct ForgeCostLine {
  std::string text;
  bool affordable = true;
};
ForgeCostLine forge_cost_line(const ForgeResult& result);

// Columns of the Salvage grid for a content width, and how many cells it shows for its entries
// (one empty cell to drop into, at most the Salvage limit).
int forge_salvage_columns(float content_width);
std::size_t forge_salvage_cells(std::size_t entries);

}  // namespace kavra::app
