#pragma once
// The VIP list: a side-panel window with the account's VIP entries, their online state and the
// icon the user chose for each, menus to add, remove, message and sort them, and its two small
// dialogs, "Add VIP" and the icon editor. The bodies keep nothing: they draw from the records they
// are handed and report what the player asked for; the game-view layer carries it out right after
// each window (vip_list_app.hpp).
//
// Sections:
//   [SECTION] Order
//   [SECTION] VIP window
//   [SECTION] Add VIP
//   [SECTION] Icon editor

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/shell/character_files.hpp"
#include "app/windows/game_lists_state.hpp"
#include "net/model.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Order
// ---------------------------------------------------------------------------------------------

// Whether `a` comes before `b`. Names compare lower-cased, byte by byte. Status: online first;
// Type: the higher icon first, entries without an icon last (an empty icon table compares names
// only).
bool vip_order(VipSort sort, const VipIconTable& icons, const net::VipEntry& a, const net::VipEntry& b);
// The entries in that order; equal ones keep theirs.
void sort_vips(std::vector<net::VipEntry>& entries, VipSort sort, const VipIconTable& icons);

// ---------------------------------------------------------------------------------------------
// [SECTION] VIP window
// ---------------------------------------------------------------------------------------------

struct VipListInputs {
  float& opacity;
  bool& hide_offline;
  VipSort& sort;
  // Already in the chosen order.
  std::span<const net::VipEntry> entries;
  const VipIconTable& icons;
  // Icons 1 to 10.
  std::span<const ui::IconTexture> icon_images;
  // The "body" family; none: the current font.
  ImFont* font = nullptr;
};

struct VipListOutputs {
  bool closed = false;
  bool open_ignore_list = false;
  bool add_vip = false;
  std::optional<std::uint32_t> remove_vip;
  std::optional<std::string> message_to;
  std::optional<std::string> edit_icon;
  std::optional<std::string> copy_name;
};

// The body: title bar "VIP List", the "Ignored..." button, the list.
void vip_list_window_body(const VipListInputs& in, VipListOutputs& out);
// The rows ("No VIPs" without entries), then the background whose right-click opens the list menu.
void vip_list_body(const VipListInputs& in, VipListOutputs& out);
// The list's menu: add, the three orders, hiding or showing offline entries.
void vip_list_menu(const VipListInputs& in, VipListOutputs& out);
// An entry's menu: edit, remove, message, the list's items, copy the name.
void vip_entry_menu(const net::VipEntry& entry, const VipListInputs& in, VipListOutputs& out);

// ---------------------------------------------------------------------------------------------
// [SECTION] Add VIP
// ---------------------------------------------------------------------------------------------

// A name is at most this many characters.
inline constexpr std::size_t k_vip_name_limit = 30;

struct AddVipOutputs {
  bool submit = false;
  bool cancel = false;
};

// "Name:", the field (Enter submits), "Ok" and "Cancel".
void add_vip_window_body(std::string& name, AddVipOutputs& out);

// ---------------------------------------------------------------------------------------------
// [SECTION] Icon editor
// ---------------------------------------------------------------------------------------------

struct VipIconOutputs {
  std::optional<std::uint8_t> chosen;  // 0 no icon
  bool cancel = false;
};

// "Icon:", the eleven choices (none, 1 to 10) in rows of six with the current one outlined, and
// "Cancel".
void edit_vip_icon_window_body(std::span<const ui::IconTexture> icon_images, std::uint8_t current, VipIconOutputs& out);

}  // namespace kavra::app
