/*
 * Connects the cyclopedia's state to the running app along two paths. Server events enter through
 * apply_cyclopedia_event, where the Apply visitor passes each payload to a setter of
 * app.cyclopedia. Each frame's drawing goes through show_cyclopedia_of, which lends the window its
 * pictures, acts on map requests itself and then sends the queue. app.house_preview is shared with
 * the preview pass: the finished image is read from it and the house to mark on the map is written
 * to it.
 */
#include "app/cyclopedia/cyclopedia_app.hpp"

#include <string>
#include <variant>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/env.hpp"
#include "app/windows/creature_portraits.hpp"
#include "core/log.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_log = "kavra_app";

// A fresh state for a new world, keeping what the trackers follow (read from the layout already).
void renew_for_world(CyclopediaState& state) {
  // Whatever isn't carried over below falls back to its default. A new field that should survive
  // entering a world has to be added here, before the final assignment overwrites the old state.
  CyclopediaState fresh;
  fresh.tracked_creatures = std::move(state.tracked_creatures);
  fresh.track_active_task = state.track_active_task;
  fresh.tracked_quests = std::move(state.tracked_quests);
  state = std::move(fresh);
}

void send(App& app, std::vector<CyclopediaRequest>& requests) {
  // Without a connection the requests are dropped, not kept for later: the list is emptied either
  // way.
  if (app.net) send_cyclopedia_requests(*app.net, requests);
  requests.clear();
}

}  // namespace

std::optional<CyclopediaTab> cyclopedia_start_tab(std::string_view words) {
  // Matches anywhere in the text and minds the case, so "mytasks" counts as "tasks" but "Tasks"
  // doesn't.
  const auto has = [&](std::string_view word) { return words.find(word) != std::string_view::npos; };
  if (!has("cyclopedia") && !has("tasks") && !has("quests") && !has("houses") && !has("titles")) return std::nullopt;
  // Checked in this order, the last match winning.
  CyclopediaTab tab = CyclopediaTab::Bestiary;
  // "cyclopedia quests" ends on Quests, and "tasks houses" passes through Tasks and ends on
  // Houses.
  if (has("tasks")) tab = CyclopediaTab::Tasks;
  if (has("quests")) tab = CyclopediaTab::Quests;
  if (has("titles")) tab = CyclopediaTab::Titles;
  if (has("houses")) tab = CyclopediaTab::Houses;
  return tab;
}

namespace {

void open_at_start(App& app) {
  const std::optional<std::string> autoopen = env_text("PELMORA_AUTOOPEN");
  if (!autoopen || app.cyclopedia.open) return;
  const std::optional<CyclopediaTab> tab = cyclopedia_start_tab(*autoopen);
  if (!tab) return;
  app.cyclopedia.tab = *tab;
  set_cyclopedia_autoselect(app.cyclopedia, *autoopen);
  // The toggle can only open here, because an open window has already returned above. The tab and
  // the selection words are set first so that it opens with them in place.
  std::vector<CyclopediaRequest> requests = toggle_cyclopedia(app.cyclopedia);
  send(app, requests);
}

// Visitor for one drained event, made anew for each. It reaches the state through `app`, so a
// handler sees the state as it is at that moment.
struct Apply {
  App& app;
  Clock::time_point now;
  CyclopediaState& state() { return app.cyclopedia; }

  void operator()(const net::ev::BestiaryList& list) {
    log::debug(k_log, "bestiary: {} entries", list.entries.size());
    set_bestiary_list(state(), list.entries);
  }
  void operator()(const net::ev::BestiaryDetail& page) { set_bestiary_detail(state(), page.detail); }
  void operator()(const net::ev::TitleList& titles) {
    log::debug(k_log, "titles: {}", titles.titles.titles.size());
    set_title_list(state(), titles.titles);
  }
  void operator()(const net::ev::QuestLog& quests) {
    log::debug(k_log, "quests: {}", quests.quests.size());
    set_quest_list(state(), quests.quests);
  }
  void operator()(const net::ev::KillTasks& tasks) {
    log::debug(k_log, "kill tasks: {} tasks", tasks.tasks.size());
    set_task_list(state(), tasks.tasks);
  }
  void operator()(const net::ev::KillUpdate& kill) {
    set_bestiary_kills(state(), kill.update.name, kill.update.bestiary_kills, kill.update.task_kills);
  }
  void operator()(const net::ev::HouseList& houses) {
    log::debug(k_log, "houses: {} towns, {} houses", houses.list.towns.size(), houses.list.houses.size());
    set_house_list(state(), houses.list, now);
  }
  void operator()(const net::ev::EnteredWorld&) {
    // The renewal has to come first: it replaces the whole state and would undo the tab and the
    // opening done by open_at_start.
    renew_for_world(state());
    open_at_start(app);
  }
  // Takes every payload type without an overload above and ignores it. A new cyclopedia event
  // therefore compiles without a handler and does nothing until it gets one.
  template <class Other>
  void operator()(const Other&) {}
};

}  // namespace

void apply_cyclopedia_event(App& app, const net::NetEventPayload& event, Clock::time_point now) {
  std::visit(Apply{app, now}, event);
}

void show_cyclopedia_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.cyclopedia.open) return;
  CyclopediaPictures pictures = no_cyclopedia_pictures();
  // Both callbacks hold on to the frame's objects, `hud` by pointer and `app` by reference, so
  // they are made anew for each call and must not be kept beyond it.
  pictures.item_icons = [hud](std::uint16_t item_id) {
    return ui::item_sprite_for(hud->item_first_sprites, hud->item_patterns, item_id, false, 0);
  };
  // The creatures' portraits come from the battle list's caches.
  pictures.portraits = [&app](const net::CyclopediaLook& look) -> std::optional<PortraitPicture> {
    const std::optional<ComposedPortrait> portrait =
        creature_portrait(app, PortraitLook{{look.head, look.body, look.legs, look.feet}, look.looktype, 0});
    // A portrait that isn't ready gives an empty answer, so the window never receives a picture
    // without a texture.
    if (!portrait || !portrait->texture) return std::nullopt;
    return PortraitPicture{portrait->texture.id(), portrait->width, portrait->height};
  };
  const HousePreviewState& preview = app.house_preview;
  if (preview.ui_texture != nullptr && preview.last_key) {
    // The image is labelled with the house and floor of last_key, not with the current selection,
    // which may already have moved on.
    pictures.house_preview = HousePreviewImage{preview.ui_texture, preview.last_key->house_id, preview.last_key->floor,
                                               preview.size[0], preview.size[1]};
  }
  std::vector<CyclopediaRequest> requests = draw_cyclopedia_window(app.cyclopedia, pictures, Clock::now());
  // "Map" is the frame's to act on: the render passes show the house on the minimap.
  for (const CyclopediaRequest& request : requests) {
    // The kind is stored as a plain byte, hence the cast. Of several map requests in one frame,
    // the last one with an area wins.
    if (request.kind != static_cast<std::uint8_t>(CyclopediaRequestKind::ShowOnMinimap) || !request.map_area) continue;
    const CyclopediaMapArea& area = *request.map_area;
    app.house_preview.house_on_map = HouseArea{area.x0, area.y0, area.x1, area.y1, area.floor};
  }
  // Has to follow the loop, since sending empties the list. The map requests are still in it.
  send(app, requests);
  // "Track kills" changes what the kill tracker follows; the layout file is saved from the panels.
  if (app.panels.kill_tracker_creatures != app.cyclopedia.tracked_creatures) {
    // Copied only on a difference, so an unchanged list costs a comparison per frame and no
    // allocation.
    app.panels.kill_tracker_creatures = app.cyclopedia.tracked_creatures;
  }
}

std::optional<HousePreviewKey> house_preview_target(const App& app) {
  // Not a recursion: the argument is the cyclopedia's state, so another overload is chosen, and
  // its target is repacked as the preview pass's key.
  const std::optional<HousePreviewTarget> target = house_preview_target(app.cyclopedia);
  if (!target) return std::nullopt;
  return HousePreviewKey{target->house_id, target->floor, target->x0, target->y0, target->x1, target->y1};
}

}  // namespace kavra::app
