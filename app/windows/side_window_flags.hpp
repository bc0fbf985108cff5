#pragma once
// FIXME: the open flags of the side windows that key actions and the menu bar toggle, until those
// windows exist; their code replaces this file, keeping the name SideWindowFlags.

namespace kavra::app {

struct SideWindowFlags {
  bool battle_list_open = false;
  bool vip_list_open = false;
  bool ignore_list_open = false;
};

}  // namespace kavra::app
