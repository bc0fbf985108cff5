#pragma once
// What the battle list, the VIP list with its two dialogs and the ignore list keep between frames.
// The windows' bodies keep nothing themselves: the game-view layer hands them these records. The
// battle list's filter and sort live beside them in the application (battle_list_records.hpp),
// the known vocations and the VIP entries in the window states the server's events feed.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "app/windows/sort_orders.hpp"

namespace kavra::app {

// Portrait textures a cache let go of. The rows drawn earlier in the same frame still point at
// them, so they are dropped only in a later frame, once that frame's UI has been rendered.
struct RetiredTextures {
  std::vector<UiTextureHandle> textures;
  // The toolkit frame in which the last of them was retired.
  int frame = 0;
};

// The battle list's opacity, place, size and open flag are the layout's (PanelWindows::battle_list).
struct BattleListState {
  // Creature id -> when it came into the list; the next number to give.
  AppearanceTable appearances;
  std::uint64_t next_appearance = 0;
  // Players whose vocation was asked of the server.
  std::unordered_set<std::uint32_t> asked;
  // The creature whose row the pointer hovers; none while the window is not shown.
  std::optional<std::uint32_t> highlighted;
};

// The icon editor's subject: the VIP's name and its icon when the editor opened (0 none).
struct VipIconEdit {
  std::string name;
  std::uint8_t icon = 0;
  friend bool operator==(const VipIconEdit&, const VipIconEdit&) = default;
};

// How the VIP list is ordered.
enum class VipSort : std::uint8_t { Status = 0, Name = 1, Type = 2 };

struct VipListState {
  VipSort sort = VipSort::Status;
  bool hide_offline = false;
  float opacity = 1.0f;
  // Present exactly while the "Add VIP" window is open: the name being typed.
  std::optional<std::string> add_vip_name;
  // Present exactly while the icon editor is open.
  std::optional<VipIconEdit> icon_edit;
};

// Whether the VIP and ignore list windows are open: the key actions and the menu bar toggle them
// and the windows' close buttons clear them. The battle list's open flag is its layout record's
// (PanelWindows::battle_list), which the layout file keeps.
struct SideWindowFlags {
  bool vip_list_open = false;
  bool ignore_list_open = false;
};

struct GameListsState {
  BattleListState battle;
  VipListState vip;
  float ignore_list_opacity = 1.0f;
  RetiredTextures retired_portraits;
};

}  // namespace kavra::app
