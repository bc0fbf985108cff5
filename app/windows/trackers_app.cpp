/*
 * Runs each tracker once a frame in the order count, show, act. The current count is compared with
 * the one remembered from the frame before, a rise sets the window's saved open flag, and the body
 * then draws rows built from the cyclopedia's state. Clicks come back in an outputs struct and
 * take effect only after the panel has ended. The followed-task flag and the tracked quests are
 * copied into app.panels before the early return, so those copies stay current while a window is
 * hidden.
 */
#include "app/windows/trackers_app.hpp"

#include <imgui.h>

#include "app/frame/frame_helpers.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/creature_portraits.hpp"
#include "app/windows/side_panel_window.hpp"
#include "app/windows/trackers.hpp"

namespace kavra::app {

namespace {

// The layout's position and size where it has them, else the tracker's default place and size.
// Rows come and go (the task data replacing "Loading...", another tracked creature or quest): the
// window takes their height, up to 600 points, until the player sets its height.
SidePanelPlacement placement_of(std::string_view id, SidePanelWindow& saved, float min_width) {
  SidePanelPlacement placement = default_panel_placement(id);
  if (saved.pos) placement.position = ImVec2(saved.pos->x, saved.pos->y);
  if (saved.size) placement.size = ImVec2(saved.size->x, saved.size->y);
  placement.size_chosen = saved.size.has_value();
  placement.min_content_width = min_width;
  placement.max_height = 600.0f;
  placement.height = PanelHeight::FollowsContent;
  // The panel gets a pointer into the saved record, not a copy, so `saved` must outlive the
  // placement; both callers pass a record held in app.panels.
  placement.player_height = &saved.player_height;
  return placement;
}

}  // namespace

bool tracker_count_grew(std::optional<std::size_t>& previous, std::size_t now) {
  const bool grew = previous && now > *previous;
  // The count is stored after a fall too, so a later rise is measured from the lower value: none
  // to 3 is false, 3 to 4 true, 4 to 2 false, 2 to 3 true.
  previous = now;
  return grew;
}

std::size_t kill_tracker_count(const CyclopediaState& state) {
  return state.tracked_creatures.size() + (state.track_active_task ? 1 : 0);
}

std::vector<CyclopediaRequest> open_cyclopedia_on_quests(CyclopediaState& state) {
  state.tab = CyclopediaTab::Quests;
  // The tab is already set, which is enough for an open cyclopedia; the toggle is reached only
  // from the closed state.
  if (state.open) return {};
  return toggle_cyclopedia(state);
}

void show_kill_tracker_of(App& app) {
  CyclopediaState& cyclopedia = app.cyclopedia;
  SidePanelWindow& saved = app.panels.kill_tracker;
  const std::size_t count = kill_tracker_count(cyclopedia);
  // This must stay above the return below: a closed tracker would otherwise never notice growth
  // and never reopen.
  if (tracker_count_grew(cyclopedia.kill_tracker_count, count)) saved.open = true;
  app.panels.kill_tracker_task = cyclopedia.track_active_task;
  if (!saved.open || count == 0) return;

  const std::vector<KillTrackerRow> rows = active_task_tracker_rows(cyclopedia);
  const PortraitProvider portraits = [&app](const net::CyclopediaLook& look) -> std::optional<PortraitPicture> {
    const std::optional<ComposedPortrait> portrait =
        creature_portrait(app, PortraitLook{{look.head, look.body, look.legs, look.feet}, look.looktype, 0});
    if (!portrait || !portrait->texture) return std::nullopt;
    return PortraitPicture{portrait->texture.id(), portrait->width, portrait->height};
  };
  KillTrackerOutputs out;
  if (begin_side_panel(kKillTrackerWindow, saved.opacity,
                       placement_of(kKillTrackerWindow, saved, kill_tracker_least_width(rows)))) {
    kill_tracker_window_body(saved.opacity, rows, cyclopedia.tasks_loaded, portraits, out);
  }
  end_side_panel();
  if (out.closed) saved.open = false;
}

void show_quest_tracker_of(App& app) {
  CyclopediaState& cyclopedia = app.cyclopedia;
  SidePanelWindow& saved = app.panels.quest_tracker;
  const std::size_t count = cyclopedia.tracked_quests.size();
  if (tracker_count_grew(cyclopedia.quest_tracker_count, count)) saved.open = true;
  app.panels.tracked_quests = cyclopedia.tracked_quests;
  if (!saved.open || count == 0) return;

  const std::vector<net::QuestEntry> rows = tracked_quest_rows(cyclopedia);
  QuestTrackerOutputs out;
  if (begin_side_panel(kQuestTrackerWindow, saved.opacity, placement_of(kQuestTrackerWindow, saved, 190.0f))) {
    quest_tracker_window_body(saved.opacity, rows, cyclopedia.quests_loaded, out);
  }
  end_side_panel();
  if (out.closed) saved.open = false;
  if (out.open_cyclopedia) {
    std::vector<CyclopediaRequest> requests = open_cyclopedia_on_quests(cyclopedia);
    if (app.net) send_cyclopedia_requests(*app.net, requests);
  }
}

}  // namespace kavra::app
