#pragma once
// The NPC windows on screen: each window shows its conversation, the trade panel while the NPC's
// shop is open, the confirmation of a pending trade, and the chat line. Unlike the other game
// windows the trade panel sends its purchase or sale itself, when the player confirms it; what the
// player types is queued for the frame, which says it after the UI pass.

#include <vector>

#include "app/frame/ui_handoff.hpp"
#include "app/hud/item_slot.hpp"
#include "app/windows/npc_shop_state.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app::windows {

struct NpcShopContext {
  net::NetClient& client;
  hud::ItemPictures pictures;
  // The chat line is disabled while the player is dead.
  bool player_dead = false;
  // (NPC name, text) pairs for the frame to say after the pass.
  std::vector<NpcLine>& chat_queue;
};

// Draws one window for this frame, carries out its confirmation's answer, and returns its open
// flag. A window already closed is not drawn.
bool open_npc_shop_window(NpcShopContext& context, NpcWindow& window);

// Every window in list order; those that report closed are removed, the rest keep their order.
void show_npc_shop_windows(std::vector<NpcWindow>& windows, NpcShopContext& context);

}  // namespace kavra::app::windows
