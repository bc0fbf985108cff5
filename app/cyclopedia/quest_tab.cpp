/*
 * Draws the quest log, with a scrolling list on the left and the selected quest with its missions
 * on the right. draw_quest_tab deals with the loading and empty cases first, then takes the row
 * order from order_and_select_quests, draws the rows, and only then looks up selected_quest, so a
 * row clicked in this frame already fills the details. Tracking goes by quest name: the rows and
 * the details ask quest_tracked, and the box in the details switches it.
 */
#include "app/cyclopedia/quest_tab.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/quest_texts.hpp"
#include "app/cyclopedia/wrapped_text.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

constexpr ImU32 k_name = 0xffc8e6ef;
constexpr ImU32 k_done_text = 0xffbdbdbd;
constexpr ImU32 k_done_green = 0xff9ac49e;

// The advice under an empty quest log.
constexpr std::string_view k_advice =
    "Talk to the people you meet, some of them need a hand. Ask the ferryman in Harbourgate about the crossing.";

// The order holds indices into state.quests, not quest ids. A click is kept aside and stored after
// the loop, so all rows of a frame are painted with the same selection.
void quest_rows(CyclopediaState& state, const std::vector<std::size_t>& order) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  std::optional<std::uint16_t> clicked;
  for (const std::size_t index : order) {
    const net::QuestEntry& quest = state.quests[index];
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x - 10;
    const WidgetRect r{origin.x, origin.y, origin.x + width, origin.y + 52};
    const ui::WidgetResponse response = ui::click_area(r, ui::WidgetId("quest_row", index), quest.name);
    // Reserves the row in the layout, since the painting below does not move the cursor.
    ImGui::Dummy(ImVec2(width, 52));
    const bool selected = state.selected_quest == quest.id;
    cp::fill(painter, r, selected ? 0xff1f3033 : response.hovered ? 0xff2a2a2a : 0xff232323, 4.0f);
    cp::outline(painter, r, selected ? 0xb3347d98 : cp::k_rule, 4.0f);
    const bool tracked = quest_tracked(state, quest.name);
    // A tracked quest gives up 62 pixels on the right instead of 12, so a long name does not run
    // into the "Tracked" mark.
    ui::paint_text(painter, WidgetRect{r.min_x + 12, r.min_y + 6, r.max_x - (tracked ? 62.0f : 12.0f), r.min_y + 26},
                   ui::kLeftCentre, quest.name, 13.5f, cp::argb(quest.completed ? k_done_text : k_name));
    if (tracked)
      cp::text_at(painter, ImVec2(r.max_x - 10, r.min_y + 16), ui::kRightCentre, "Tracked", 10.5f, cp::k_accent);
    const QuestLine line = quest_row_line(quest);
    cp::text_in(painter, WidgetRect{r.min_x + 12, r.min_y + 28, r.max_x - 12, r.max_y - 4}, ui::kLeftCentre, line.text,
                11.5f, line.colour);
    if (response.clicked) clicked = quest.id;
  }
  if (clicked) state.selected_quest = clicked;
}

// Completed wins over current. The plain ring is left for an unfinished mission of a quest that is
// itself completed, as missions passes current as false there.
void mission_marker(ImDrawList& painter, ImVec2 c, bool completed, bool current) {
  if (completed) {
    painter.AddCircleFilled(c, 7, 0xd983a786);
    const ImVec2 mark[] = {ImVec2(c.x - 3.5f, c.y + 0.2f), ImVec2(c.x - 1, c.y + 2.8f), ImVec2(c.x + 3.8f, c.y - 2.8f)};
    painter.AddPolyline(mark, 3, 0xff1c1c1c, ImDrawFlags_None, 1.8f);
  } else if (current) {
    painter.AddCircle(c, 7, cp::k_gold, 0, 2.0f);
    painter.AddCircleFilled(c, 2.5f, cp::k_gold);
  } else {
    painter.AddCircle(c, 7, cp::k_pane_line, 0, 1.5f);
  }
}

void missions(const net::QuestEntry& quest) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  for (const net::QuestMission& m : quest.missions) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float area = ImGui::GetContentRegionAvail().x;
    const float x = origin.x;
    const float y = origin.y;
    const float right = x + area - 10;
    // Every unfinished mission of an unfinished quest counts as current, so several can carry the
    // gold marker at once.
    const bool current = !m.completed && !quest.completed;
    // A goal of zero means there is nothing to count, and a completed mission drops its bar.
    const bool bar = m.goal != 0 && !m.completed;
    // Measured with the same width and text size as the painting below; if they differed, the bar
    // and the next mission would sit at the wrong height.
    const float description = wrapped_height(m.description, area - 36, 12);
    mission_marker(painter, ImVec2(x + 8, y + 11), m.completed, current);
    cp::text_at(painter, ImVec2(x + 26, y + 11), ui::kLeftCentre, m.name, 14, m.completed ? k_done_text : k_name);
    if (!m.description.empty()) {
      paint_wrapped(painter, ImVec2(x + 26, y + 22), area - 36, m.description, 12,
                    m.completed ? cp::k_grey : cp::k_text, false);
    }
    if (bar) {
      const MissionBar counter = mission_bar(m);
      const float yb = y + 22 + description + 8;
      cp::progress_bar(painter, WidgetRect{x + 26, yb, right - 70, yb + 10}, counter.fraction, counter.colour);
      cp::text_at(painter, ImVec2(right - 4, yb + 5), ui::kRightCentre, counter.text, 12, cp::k_text);
    }
    // Adds up the heading (22), the description, the bar with its gaps (22) and a space of 6. A
    // description 30 high with a bar takes 80, and the bar ends at 70. The child's scroll range
    // comes from these heights, so a change to the positions above must be made here too.
    ImGui::Dummy(ImVec2(area - 10, description + 22 + (bar ? 22.0f : 0.0f) + 6));
  }
}

void details(CyclopediaState& state, const net::QuestEntry& quest, const WidgetRect& area) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // The list ends at 302 and the dividing rule stands at 314, which leaves 16 pixels before the
  // details.
  const float dx0 = area.min_x + 330;
  const float dx1 = area.max_x - 18;
  const float dy0 = area.min_y + 16;

  const WidgetRect track{dx1 - 130, dy0, dx1, dy0 + 22};
  // The click area covers the whole 130 by 22 strip, so the words react as well as the small box.
  const ui::WidgetResponse response = ui::click_area(track, ui::WidgetId("quest_track", quest.id), "Track quest");
  const bool tracked = quest_tracked(state, quest.name);
  const float cy = dy0 + 11;
  const float bx = dx1 - 130;
  cp::fill(painter, WidgetRect{bx, cy - 7, bx + 14, cy + 7}, cp::k_well, 2.0f);
  cp::outline(painter, WidgetRect{bx, cy - 7, bx + 14, cy + 7}, response.hovered ? cp::k_gold : cp::k_pane_line, 2.0f);
  if (tracked) {
    const ImVec2 mark[] = {ImVec2(bx + 3, cy), ImVec2(bx + 6, cy + 3.5f), ImVec2(bx + 11, cy - 3.5f)};
    painter.AddPolyline(mark, 3, cp::k_gold, ImDrawFlags_None, 2.0f);
  }
  ui::paint_text_at(painter, ImVec2(bx + 21, cy), ui::kLeftCentre, "Track quest", 12,
                    cp::argb(tracked ? cp::k_accent : cp::k_text));
  if (response.hovered) ui::hover_text("Shows its current mission in the Quest Tracker window");

  // Ends 142 before the right edge, which is the width of the tracking strip plus a gap of 12.
  cp::text_in(painter, WidgetRect{dx0, dy0, dx1 - 142, dy0 + 22}, ui::kLeftCentre, quest.name, 17, k_name);
  const std::string info = quest_info_line(quest);
  // "Completed" follows the info text after a gap of 14, or starts at the left edge when there is
  // no info.
  float info_end = dx0;
  if (!info.empty())
    info_end += cp::text_at(painter, ImVec2(dx0, dy0 + 36), ui::kLeftCentre, info, 12, cp::k_grey) + 14;
  if (quest.completed) cp::text_at(painter, ImVec2(info_end, dy0 + 36), ui::kLeftCentre, "Completed", 12, k_done_green);
  // Both branches yield a height, and everything below hangs on it: with 45, the rule lies 109
  // under dy0 and the mission list starts at 141.
  const float description = quest.description.empty() ? wrapped_height("", dx1 - dx0, 12.5f)
                                                      : paint_wrapped(painter, ImVec2(dx0, dy0 + 52), dx1 - dx0,
                                                                      quest.description, 12.5f, k_done_text, false);
  const float ys = dy0 + 52 + description + 12;
  cp::line(painter, ImVec2(dx0, ys), ImVec2(dx1, ys), cp::k_rule);
  cp::text_at(painter, ImVec2(dx0, ys + 18), ui::kLeftCentre, "MISSIONS", 11, cp::k_grey);

  ImGui::SetCursorScreenPos(ImVec2(dx0, ys + 32));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 10));
  const ImVec2 size(dx1 - dx0, std::max(area.max_y - 12 - (ys + 32), 1.0f));
  // The quest id is part of the child's id, so ImGui keeps a separate scroll position for each
  // quest.
  if (ImGui::BeginChild(ui::WidgetId("quest_missions", quest.id).resolve(), size, false,
                        ImGuiWindowFlags_NoBackground)) {
    missions(quest);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  // Switched last, so the box and the text of this frame agree; the new state shows in the next
  // one.
  if (response.clicked) toggle_tracked_quest(state, quest.name);
}

}  // namespace

void draw_quest_tab(CyclopediaFrame& frame) {
  CyclopediaState& state = frame.state;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect area{frame.body.min_x, frame.top(), frame.body.max_x, frame.body.max_y};
  cp::fill(painter, WidgetRect{area.min_x + 0.5f, area.min_y, area.max_x - 0.5f, area.max_y}, cp::k_pane, 6.0f,
           ImDrawFlags_RoundCornersBottom);
  const ImVec2 centre((area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2);
  // Tells a log that has not arrived yet from one that is empty, which gets the advice below.
  if (!state.quests_loaded) {
    cp::text_at(painter, centre, ui::kCentre, "Loading...", 13, cp::k_dim);
    return;
  }
  if (state.quests.empty()) {
    cp::text_at(painter, ImVec2(centre.x, centre.y - 12), ui::kCentre, "You have not started a quest yet.", 14,
                k_done_text);
    cp::text_at(painter, ImVec2(centre.x, centre.y + 12), ui::kCentre, k_advice, 12, cp::k_grey);
    return;
  }
  const std::vector<std::size_t> order = order_and_select_quests(state);
  ImGui::SetCursorScreenPos(ImVec2(area.min_x + 12, area.min_y + 12));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  // The child must be ended and the spacing popped whether or not this returns true, so both calls
  // stand outside the condition.
  if (ImGui::BeginChild("quest_list", ImVec2(290, std::max(area.max_y - area.min_y - 24, 1.0f)), false,
                        ImGuiWindowFlags_NoBackground)) {
    quest_rows(state, order);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  cp::line(painter, ImVec2(area.min_x + 314, area.min_y + 12), ImVec2(area.min_x + 314, area.max_y - 12), cp::k_rule);
  // Each id is wrapped in an optional to compare it with selected_quest directly. An unset
  // selection equals no id, so the search finds nothing and the right side stays blank.
  const auto selected = std::ranges::find(state.quests, state.selected_quest,
                                          [](const net::QuestEntry& q) { return std::optional<std::uint16_t>(q.id); });
  if (selected != state.quests.end()) details(state, *selected, area);
}

}  // namespace kavra::app
