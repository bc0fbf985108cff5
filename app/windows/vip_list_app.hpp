#pragma once
// The VIP list, its "Add VIP" and icon-editor dialogs and the ignore list in the running client:
// the game-view layer's steps show them from the application's records and carry out what the
// player asked for right after each window.

#include <optional>
#include <string>
#include <vector>

#include "app/shell/character_files.hpp"
#include "app/windows/ignore_list.hpp"
#include "app/windows/vip_list.hpp"
#include "net/client.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app {

struct App;

// What the VIP window's answers change.
struct VipListTargets {
  std::vector<net::VipEntry>& entries;
  VipListState& state;
  const VipIconTable& icons;
  bool& vip_list_open;
  bool& ignore_list_open;
  // The chat, in the game: "Message to" opens the player's private tab there.
  ui::ChatState* chat = nullptr;
  ui::HudWindow* chat_window = nullptr;
};

// Remove: the request goes out and the entry leaves the local list (the others keep their order);
// copy: the name goes to the clipboard; message: the private tab; add: the "Add VIP" window opens
// empty; edit: the icon editor opens with the entry's icon; the ignore list opens; close.
void act_on_vip_list(const VipListOutputs& out, VipListTargets& targets, net::NetClient& net);

// Submit: the trimmed name, when not empty, is asked to be added; the window closes either way.
// Cancel, Escape or the window's close button close it without a request.
void act_on_add_vip(const AddVipOutputs& out, bool escape, bool window_closed, std::optional<std::string>& name,
                    net::NetClient& net);

// A choice sets the name's icon (0 removes it), saves the icon file and closes the editor; cancel,
// Escape or the window's close button close it without a change.
void act_on_vip_icon_edit(const VipIconOutputs& out, bool escape, bool window_closed, std::optional<VipIconEdit>& edit,
                          VipIconTable& icons);

// The layer's steps, each in its own condition.
void show_vip_list_of(App& app);
void show_add_vip_of(App& app);
void show_edit_vip_icon_of(App& app);
void show_ignore_list_of(App& app);

}  // namespace kavra::app
