#pragma once
// What the server sends for the large windows (the Store, the Cyclopedia) and the forge as the
// player fills it, for the whole-frame tests that open those windows with some content.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/shell/app_state.hpp"
#include "net/client.hpp"
#include "net/events.hpp"

namespace kavra::app::testing {

// The Store's coin balance and one service offer, as the server sends them before the Store opens.
inline void send_store_contents(net::SessionChannels& session) {
  session.events.send(net::ev::CoinBalance{500, 0});
  net::StoreOffers offers;
  offers.offers.push_back(net::StoreOffer{.category = "Services",
                                          .name = "Name change",
                                          .description = "A new name for your character.",
                                          .price = 250,
                                          .offer_id = 7,
                                          .icon_item_id = 100,
                                          .kind = 0});
  session.events.send(net::ev::StoreOffers{offers});
}

// Sixty bestiary entries and ten kill tasks: more than one page of each.
inline void send_cyclopedia_lists(net::SessionChannels& session) {
  std::vector<net::BestiaryEntry> entries;
  for (int i = 0; i < 60; ++i) {
    net::BestiaryEntry entry;
    entry.name = "Creature " + std::to_string(i);
    entry.kills_to_complete = 100;
    entries.push_back(entry);
  }
  session.events.send(net::ev::BestiaryList{entries});
  std::vector<net::KillTask> tasks;
  for (int i = 0; i < 10; ++i) {
    net::KillTask task;
    task.name = "Task " + std::to_string(i);
    task.required_kills = 100;
    tasks.push_back(task);
  }
  session.events.send(net::ev::KillTasks{tasks});
}

// The forge open on its fuse tab with item `item`, carried in inventory slot `slot`, put in.
inline void open_forge_with_carried_item(App& app, std::uint8_t slot, std::uint16_t item) {
  net::ev::InventorySlot carried;
  carried.slots[slot] = net::SlotItem{.item_id = item, .count = std::nullopt};
  app.world_events.hud.inventory = carried;
  ForgeState forge = new_forge_state();
  forge.tab = ForgeTab::Fuse;
  reset_forge_slots(forge);
  add_forge_item(forge, net::ItemLocation::inventory(slot), item);
  app.interaction.forge = std::move(forge);
}

}  // namespace kavra::app::testing
