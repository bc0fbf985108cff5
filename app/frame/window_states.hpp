#pragma once
// What the frame keeps for the game windows that the server's window events feed: the open
// containers with how each was reached, the container being reopened after entering the world,
// the container windows' own per-window values, and the smaller records (hints, VIP list, outfit
// window data, the HUD's server-given values).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/frame/frame_collections.hpp"
#include "app/frame/frame_state.hpp"
#include "app/windows/outfit_window_state.hpp"
#include "core/hint_store.hpp"
#include "net/events.hpp"
#include "net/model.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {

// How a container window was reached: the container item in an inventory slot (slot, item id),
// then one (slot, item id) per nested container.
struct ContainerPath {
  ui::ContainerPathStep root;
  std::vector<ui::ContainerPathStep> steps;
  friend bool operator==(const ContainerPath&, const ContainerPath&) = default;
};

// The reopen request that waits for the server to show the expected container item.
struct RestorePendingOpen {
  std::uint16_t item_id = 0;
  Clock::time_point sent_at;
};

// The saved container window being reopened, one request at a time.
struct ContainerRestore {
  ui::ContainerLayout entry;
  Clock::time_point started_at;
  std::size_t next_step = 0;  // 0 is the root
  std::optional<RestorePendingOpen> pending;
};

struct ContainerRecords {
  // The server's open containers, in its order.
  std::vector<net::OpenContainer> open;
  // Window index -> its path, only while the path is known.
  std::map<std::uint8_t, ContainerPath> paths;
  std::optional<ContainerRestore> restore;
  // Per window index: the opacity the window menu set and the header height the body measured.
  std::unordered_map<std::uint8_t, float> opacity;
  std::unordered_map<std::uint8_t, float> header_height;
  // The indexes whose window was shown in the previous frame.
  ContainerIndexSet shown_before;
};

// The equipment statistics the server sends for the skills window.
struct EquipmentStats {
  std::vector<net::EquipmentBonus> bonuses;
  std::uint16_t attack = 0;
  std::uint16_t defense = 0;
  std::uint16_t armor = 0;
  friend bool operator==(const EquipmentStats&, const EquipmentStats&) = default;
};

struct WindowStates {
  ContainerRecords containers;
  std::vector<net::VipEntry> vip_list;
  windows::OutfitWindowState outfit_window;
  // The HUD's server text and equipment statistics (in game only), and the id -> value map.
  std::optional<EquipmentStats> equipment;
  std::unordered_map<std::uint32_t, std::uint8_t> id_values;
};

}  // namespace kavra::app
