/*
 * Draws the kill-task tab from top to bottom: the active task, a search field with a page label, a
 * row of cards between two arrows, and a line of help. Each frame filters the tasks again, stores
 * how many cards fit, clamps the offset, and only then handles the arrows and draws the cards,
 * because paging relies on those values. Starting and cancelling only append requests to the
 * frame; the task list is left as it is. Search text, offset and the tracking flag live in the
 * shared state and are changed directly.
 */
#include "app/cyclopedia/task_tab.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/cyclopedia/bestiary_texts.hpp"
#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/task_cards.hpp"
#include "app/cyclopedia/wrapped_text.hpp"
#include "app/hud/hud_texts.hpp"
#include "core/text.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/scroll_body.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

constexpr ImU32 k_task_name = 0xffc8e6ef;
constexpr ImU32 k_done_outline = 0x73215062;

void task_portrait(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& box, const net::KillTask& task,
                   float max_scale, ImU32 tint) {
  // Both the picture source and the picture itself may be absent; the dark well that callers paint
  // first then stays empty.
  if (!frame.pictures.portraits) return;
  if (const std::optional<PortraitPicture> picture = frame.pictures.portraits(task.look)) {
    cp::draw_portrait(painter, box, *picture, max_scale, tint);
  }
}

void track_box(CyclopediaState& state, ImDrawList& painter, const WidgetRect& area) {
  // The click area is the whole rectangle, so the label toggles the box as well as the square
  // does.
  const ui::WidgetResponse response = ui::click_area(area, "task_track", "Track kills");
  const float cy = (area.min_y + area.max_y) / 2;
  const float x0 = area.min_x;
  cp::fill(painter, WidgetRect{x0, cy - 7, x0 + 14, cy + 7}, cp::k_well, 2.0f);
  cp::outline(painter, WidgetRect{x0, cy - 7, x0 + 14, cy + 7}, response.hovered ? cp::k_gold : 0xff3a3a3a, 2.0f);
  if (state.track_active_task) {
    const ImVec2 mark[] = {ImVec2(x0 + 3, cy), ImVec2(x0 + 6, cy + 3.5f), ImVec2(x0 + 11, cy - 3.5f)};
    painter.AddPolyline(mark, 3, cp::k_gold, ImDrawFlags_None, 2.0f);
  }
  ui::paint_text_at(painter, ImVec2(x0 + 21, cy), ui::kLeftCentre, "Track kills", 12,
                    cp::argb(state.track_active_task ? cp::k_accent : cp::k_text));
  if (response.hovered) ui::hover_text("Shows its progress in the Kill Tracker window");
  // Flipped after the box is painted, so the tick changes on the next frame.
  if (response.clicked) state.track_active_task = !state.track_active_task;
}

void active_block(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& area) {
  const float x0 = area.min_x;
  const float x1 = area.max_x;
  const float t = area.min_y + 12;
  cp::fill(painter, WidgetRect{x0 + 12, t, x1 - 12, t + 80}, cp::k_pane, 6.0f);
  // Points into the task list, which nothing in this block changes, so it holds until the end of
  // the function.
  const net::KillTask* active = active_task(frame.state);
  if (active == nullptr) {
    cp::text_at(painter, ImVec2(x0 + 28, t + 31), ui::kLeftCentre, "No active task", 15, k_task_name);
    cp::text_at(painter, ImVec2(x0 + 28, t + 52), ui::kLeftCentre,
                "Pick one below. You can have one task at a time, and each task can be done once per character.", 12,
                cp::k_grey);
    return;
  }
  const WidgetRect portrait{x0 + 22, t + 10, x0 + 82, t + 70};
  cp::fill(painter, portrait, cp::k_well, 4.0f);
  task_portrait(frame, painter,
                WidgetRect{portrait.min_x + 2, portrait.min_y + 2, portrait.max_x - 2, portrait.max_y - 2}, *active,
                2.0f, cp::k_white);
  track_box(frame.state, painter, WidgetRect{x1 - 134, t + 10, x1 - 24, t + 30});
  cp::text_at(painter, ImVec2(x0 + 96, t + 16), ui::kLeftCentre, "ACTIVE TASK", 11, cp::k_grey);
  // The measured width places the creature list 10 points after the name: a name 120 wide puts it
  // at x0 + 226. The list ends at x1 - 248, which leaves 90 points for the kill counter that is
  // right-aligned at x1 - 158.
  const float name_width =
      cp::text_at(painter, ImVec2(x0 + 96, t + 34), ui::kLeftCentre, active->name, 15, k_task_name);
  ui::paint_text(painter, WidgetRect{x0 + 96 + name_width + 10, t + 26, x1 - 248, t + 42}, ui::kLeftCentre,
                 creature_list(*active), 11, cp::argb(cp::k_grey));
  cp::text_at(painter, ImVec2(x1 - 158, t + 34), ui::kRightCentre,
              fmt::format("{} / {} kills", active->current_kills, active->required_kills), 12, cp::k_text);
  const float fraction = task_fraction(active->current_kills, active->required_kills);
  // Ends at x1 - 158 like the counter above it, clear of the tracking box and the cancel button,
  // which start at x1 - 134.
  cp::progress_bar(painter, WidgetRect{x0 + 96, t + 48, x1 - 158, t + 56}, fraction,
                   fraction >= 1.0f ? cp::k_gold : cp::k_green);
  cp::text_at(painter, ImVec2(x0 + 96, t + 68), ui::kLeftCentre, active_reward_line(*active), 11, cp::k_grey);
  // A click only queues the request. The block goes on showing the task until the state no longer
  // marks it active.
  if (cp::button(WidgetRect{x1 - 134, t + 40, x1 - 24, t + 70}, "task_cancel", "Cancel task", true, 12)) {
    CyclopediaRequest request;
    request.kind = static_cast<std::uint8_t>(CyclopediaRequestKind::CancelTask);
    request.query = net::cyclopedia_query::CancelKillTask{};
    frame.requests.push_back(std::move(request));
  }
}

// A reward piece that has both a known item and a picture. The item id is kept beside the texture
// because placing the icon needs it.
struct RewardIcon {
  std::uint16_t item_id = 0;
  ui::IconTexture texture;
  std::string hover;
};

// Sorts the reward pieces into icons and text, sizes the icons to the space left, then centres the
// whole block between top and bottom. The index is the task's place in the task list and serves
// only to build widget ids.
void reward_block(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& card, float top, float bottom,
                  const net::KillTask& task, std::size_t index, bool done) {
  std::vector<RewardIcon> icons;
  std::vector<std::string> rest;
  for (std::string& piece : reward_pieces(task.reward_text)) {
    const RewardItem item = lookup_reward_item(piece);
    std::optional<ui::IconTexture> texture;
    // A known item whose picture is not available stays without a texture and is listed as text,
    // so no reward is dropped.
    if (item.known && frame.pictures.item_icons) texture = frame.pictures.item_icons(item.item_id);
    if (texture) {
      icons.push_back(RewardIcon{item.item_id, *texture, item.hover});
    } else {
      // The piece can be moved out because the lookup result holds its own strings and the list of
      // pieces is discarded after the loop.
      rest.push_back(std::move(piece));
    }
  }
  const float w = card.max_x - card.min_x;
  const float available = bottom - top;
  const float k = static_cast<float>(icons.size());
  // The width left after 10 points of margin on each side and gaps of 6 is shared among the icons:
  // a card 170 wide with two icons gives (150 - 6) / 2 = 72. The case without icons avoids
  // dividing by zero.
  float q = icons.empty() ? 24.0f : ((w - 20) - 6 * (k - 1)) / k;
  // The height also limits the size: 40 points go to the two lines of text and 4 to the gap under
  // the icons. With 120 available the limit is 76, so the 72 above passes and is then cut to 64.
  q = std::clamp(std::min(q, available - 40 - 4), 24.0f, 64.0f);
  const float height = (icons.empty() ? 0.0f : q + 4) + (rest.empty() ? 0.0f : 20.0f);
  // Half of the spare height goes above the block. With 200 available, icons of 64 and a line of
  // text, the height is 88 and the block starts 36 lower. When nothing is spare it starts at the
  // top.
  const float t = top + std::max((available - 40 - height) / 2, 0.0f);
  const float cx = (card.min_x + card.max_x) / 2;
  cp::text_at(painter, ImVec2(cx, t + 9), ui::kCentre, "REWARD", 11, cp::k_grey);
  cp::text_at(painter, ImVec2(cx, t + 29), ui::kCentre,
              fmt::format("{} exp", hud::format_thousands(task.reward_experience)), 14,
              done ? cp::k_grey : cp::k_accent);
  // Two icons of 64 make a row of 134. The max keeps the number of gaps from going negative when
  // there are no icons.
  const float row_width = k * q + 6 * std::max(k - 1, 0.0f);
  float x = cx - row_width / 2;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    const RewardIcon& icon = icons[i];
    const WidgetRect box{x, t + 44, x + q, t + 44 + q};
    const auto [from, to] = item_icon_rect(icon.item_id, ImVec2(box.min_x, box.min_y), ImVec2(box.max_x, box.max_y));
    painter.AddImage(icon.texture.texture_id, from, to, ImVec2(icon.texture.uv[0], icon.texture.uv[1]),
                     ImVec2(icon.texture.uv[2], icon.texture.uv[3]), done ? 0xff6e6e6e : cp::k_white);
    // Multiplying by 64 keeps the ids of different cards apart as long as a card has at most 64
    // icons: icon 3 of task 2 gets 131.
    const ui::WidgetResponse response = ui::click_area(box, ui::WidgetId("task_reward", index * 64 + i), icon.hover);
    if (response.hovered) ui::hover_text(icon.hover);
    x += q + 6;
  }
  if (!rest.empty()) {
    std::string joined;
    // The leftover pieces are joined with the separator they were cut at, so join_plus_list
    // receives the same form as a whole reward text.
    for (std::size_t i = 0; i < rest.size(); ++i) joined += (i == 0 ? "" : " + ") + rest[i];
    cp::text_at(painter, ImVec2(cx, t + 44 + (icons.empty() ? 0.0f : q + 4) + 10), ui::kCentre,
                "+ " + join_plus_list(joined), 12, done ? cp::k_grey : cp::k_text);
  }
}

// Draws one card, placing the upper parts from its top edge and the button strip from its bottom
// edge, with the reward block filling what remains. The index refers to the full task list, not to
// the search results or the position on screen.
void card(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& r, std::size_t index, bool any_active) {
  const net::KillTask& task = frame.state.tasks[index];
  const bool done = task.state == net::KillTaskState::Done;
  const bool active = task.state == net::KillTaskState::Active;
  const bool selected = frame.state.selected_task == task.name;
  const float x = r.min_x;
  const float w = r.max_x - r.min_x;
  const float c = r.min_y;
  const float b = r.max_y;
  const float cx = x + w / 2;

  cp::fill(painter, r, done ? 0xff1f1f1f : 0xff232323, 6.0f);
  // An active task keeps its own outline colour when selected and only gets a thicker line. For
  // other tasks the selection replaces the colour, including that of a finished one.
  ImU32 stroke = task.state == net::KillTaskState::Available ? cp::k_rule : k_done_outline;
  float thickness = 1.0f;
  if (active) {
    stroke = 0xb36c896f;
    thickness = selected ? 2.0f : 1.0f;
  } else if (selected) {
    stroke = cp::k_gold;
    thickness = 2.0f;
  }
  painter.AddRect(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), stroke, 6.0f, 0, thickness);

  const TaskDifficulty difficulty = task_difficulty(task.required_kills);
  const float badge_text = ui::text_width(difficulty.name, 11);
  // The badge is 14 wider than its text, 7 on each side, and 18 high, so the radius of 9 rounds
  // its ends completely.
  const WidgetRect badge{x + 10, c + 10, x + 24 + badge_text, c + 28};
  cp::fill(painter, badge, badge_colour(difficulty.colour), 9.0f);
  cp::text_at(painter, ImVec2((badge.min_x + badge.max_x) / 2, (badge.min_y + badge.max_y) / 2), ui::kCentre,
              difficulty.name, 11, difficulty.colour);
  if (active) cp::text_at(painter, ImVec2(x + w - 10, c + 19), ui::kRightCentre, "Active", 11, 0xff9ac49e);
  if (done) cp::text_at(painter, ImVec2(x + w - 10, c + 19), ui::kRightCentre, "Done", 11, cp::k_accent);

  const WidgetRect portrait{x + 10, c + 38, x + w - 10, c + 154};
  cp::fill(painter, portrait, cp::k_well, 4.0f);
  task_portrait(frame, painter,
                WidgetRect{portrait.min_x + 6, portrait.min_y + 6, portrait.max_x - 6, portrait.max_y - 6}, task, 3.0f,
                done ? cp::k_dimmed_picture : cp::k_white);
  cp::text_in(painter, WidgetRect{x + 10, c + 162, x + w - 10, c + 182}, ui::kCentre, task.name, 15,
              done ? cp::k_grey : 0xffc8e6ef);
  // The creature list may take several lines, so everything below it moves with the height
  // returned. A height of 28 puts the kill count at c + 223 and the rule at c + 241.
  const float h = paint_wrapped(painter, ImVec2(x + 10, c + 183), w - 20, creature_list(task), 11, cp::k_grey, true);
  cp::text_at(painter, ImVec2(cx, c + 189 + h + 6), ui::kCentre, fmt::format("Kill {}", task.required_kills), 13,
              cp::k_text);
  const float l = c + 189 + h + 24;
  cp::line(painter, ImVec2(x + 10, l), ImVec2(x + w - 10, l), cp::k_rule);
  // Ends 6 points above the strip at the card's bottom, so the rewards shrink or move before they
  // reach the button.
  reward_block(frame, painter, r, l + 6, b - 50, task, index, done);

  const WidgetRect bottom{x + 10, b - 44, x + w - 10, b - 10};
  // The same strip shows a button, a progress bar or a closing label, depending on the state; a
  // value outside these three leaves it blank.
  switch (task.state) {
    case net::KillTaskState::Available: {
      // All these buttons carry the same caption, so the task's index keeps their ids distinct.
      const ui::WidgetResponse response =
          ui::tab_button(bottom, ui::WidgetId("task_start", index), "Start", ui::TabButtonState{true, !any_active}, 13);
      ui::note_rect("Start", ImVec2(bottom.min_x, bottom.min_y), ImVec2(bottom.max_x, bottom.max_y));
      if (any_active && response.hovered) ui::hover_text("Finish or cancel your active task first.");
      if (response.clicked) {
        CyclopediaRequest request;
        request.kind = static_cast<std::uint8_t>(CyclopediaRequestKind::StartTask);
        // The request names the task, so it does not depend on list positions, which mean
        // something only to this list.
        request.query = net::cyclopedia_query::StartKillTask{task.name};
        frame.requests.push_back(std::move(request));
      }
      break;
    }
    case net::KillTaskState::Active: {
      cp::text_at(painter, ImVec2(cx, b - 36), ui::kCentre,
                  fmt::format("{} / {}", task.current_kills, task.required_kills), 12, cp::k_text);
      const float fraction = task_fraction(task.current_kills, task.required_kills);
      cp::progress_bar(painter, WidgetRect{x + 10, b - 20, x + w - 10, b - 10}, fraction,
                       fraction >= 1.0f ? cp::k_gold : cp::k_green);
      break;
    }
    case net::KillTaskState::Done:
      cp::outline(painter, bottom, k_done_outline, 4.0f);
      cp::text_at(painter, ImVec2(cx, (bottom.min_y + bottom.max_y) / 2), ui::kCentre, "Completed", 13, cp::k_accent);
      break;
    default:
      break;
  }
}

}  // namespace

void draw_task_tab(CyclopediaFrame& frame) {
  CyclopediaState& state = frame.state;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect area{frame.body.min_x, frame.top(), frame.body.max_x, frame.body.max_y};
  const float x0 = area.min_x;
  const float y0 = area.min_y;
  const float x1 = area.max_x;
  const float y1 = area.max_y;
  active_block(frame, painter, area);

  // The field edits the text in place, so a copy is needed to notice a change. A new search then
  // starts at its first card instead of somewhere in the middle.
  const std::string before = state.task_search;
  ui::boxed_text_field(WidgetRect{x0 + 12, y0 + 102, x1 - 160, y0 + 132}, "task_search", state.task_search,
                       "Search task or creature... (e.g. troll, dragon)", ui::kNameFieldBytes);
  if (state.task_search != before) state.task_offset = 0;

  const std::vector<std::size_t> matches = matching_tasks(state);
  const std::uint64_t m = matches.size();
  const std::uint64_t n = visible_task_cards(x1 - x0);
  // Stored before the arrows are handled, because both paging functions read their step from it.
  state.task_visible = n;
  std::uint64_t max_offset = max_task_offset(m, n);
  // A wider window, a narrower search or a shorter list can leave the old offset too high. With 12
  // matches, going from 3 cards to 5 lowers the maximum from 9 to 7.
  state.task_offset = std::min(state.task_offset, max_offset);
  if (!state.tasks.empty()) {
    // Drawn before the arrows are handled, so after a click the cards move at once and the label
    // follows on the next frame.
    cp::text_at(painter, ImVec2(x1 - 14, y0 + 117), ui::kRightCentre, task_page_label(state.task_offset, n, m), 12,
                cp::k_grey);
  }
  const float c = y0 + 146;
  const float b = y1 - 40;
  if (cp::button(WidgetRect{x0 + 12, c, x0 + 44, b}, "tasks_left", "<", state.task_offset != 0, 16)) {
    task_page_left(state);
  }
  if (cp::button(WidgetRect{x1 - 44, c, x1 - 12, b}, "tasks_right", ">", state.task_offset < max_offset, 16)) {
    task_page_right(state, max_offset);
  }

  const ImVec2 centre((x0 + 54 + x1 - 54) / 2, (c + b) / 2);
  // An empty task list is taken as not yet received, which keeps it apart from a search that finds
  // nothing.
  if (state.tasks.empty()) {
    cp::text_at(painter, centre, ui::kCentre, "Loading...", 13, cp::k_dim);
  } else if (m == 0) {
    cp::text_at(painter, centre, ui::kCentre, "No task matches this search.", 13, cp::k_dim);
  }
  // Worked out once from the full list, so an active task that the search hides still counts for
  // every card.
  const bool any_active = active_task(state) != nullptr;
  // Each side gives up 54 points: a margin of 12, an arrow 32 wide and a gap of 10.
  const float width = (x1 - 54) - (x0 + 54);
  const float nf = static_cast<float>(n);
  // The cards share the width left after the gaps: a tab 800 wide has 692 for 4 cards, so each
  // gets (692 - 30) / 4 = 165.5.
  const float card_w = (width - 10 * (nf - 1)) / nf;
  // The second test keeps the index inside the matches. When fewer cards match than fit, they keep
  // their width and stand at the left.
  for (std::uint64_t i = 0; i < n && state.task_offset + i < m; ++i) {
    const float x = x0 + 54 + static_cast<float>(i) * (card_w + 10);
    card(frame, painter, WidgetRect{x, c, x + card_w, b}, matches[state.task_offset + i], any_active);
  }

  // Where the body scrolls up and down, the wheel scrolls it.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) &&
      ImGui::IsMouseHoveringRect(ImVec2(x0 + 12, c), ImVec2(x1 - 12, b), false)) {
    // Runs after the cards are drawn, so the move shows on the next frame. The area tested
    // includes both arrows, and the highest offset is the one already used for this frame's clamp.
    wheel_tasks(state, ui::wheel_left_to_body(), max_offset);
  }

  // Lies on the bottom edge of the cards, leaving the last 40 points of the tab to the help line.
  cp::line(painter, ImVec2(x0, b), ImVec2(x1, b), cp::k_rule);
  cp::text_at(painter, ImVec2(x0 + 16, y1 - 20), ui::kLeftCentre,
              "A kill of any creature in a task counts. Its lootbox rolls an item from their loot, with a tier. Scroll "
              "with the mouse wheel or the arrows.",
              11, cp::k_dim);
}

}  // namespace kavra::app
