/*
 * Draws the bodies of the kill and quest trackers and works out the texts, fractions and least
 * width their rows need. Each body sets its fade, draws the title bar with its opacity menu, then
 * fills a scrolling rows region, with a placeholder text when there are no rows. Results go back
 * through the outputs: the close click from the title bar and, for quests, a click on a row. The
 * label, counts and fraction helpers are shared between drawing and measuring, so the layout of a
 * kill row and its width calculation have to change together.
 */
#include "app/windows/trackers.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/cyclopedia/quest_texts.hpp"
#include "app/windows/panel_frame.hpp"
#include "app/windows/side_panel_window.hpp"
#include "net/cyclopedia_queries.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/shown_text.hpp"
#include "ui/widgets.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

constexpr ImU32 k_empty_text = 0xff969696;
constexpr ImU32 k_counts = 0xffbebebe;
constexpr ImU32 k_bar_track = 0xff282828;
constexpr ImU32 k_description = 0xffc8c8c8;
constexpr float k_slot = 34.0f;
constexpr float k_least_width = 170.0f;
constexpr std::string_view k_task_suffix = " (task)";

float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

// The text is replaced by its drawable form first, so that what is drawn and what is noted are the
// same.
void coloured(std::string_view text, ImU32 colour) {
  text = ui::drawable_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ui::note_item(text);
}

// Expects a fraction of at most 1, as a larger one would paint past the track. At a width of 200,
// a fraction of 0.25 fills 50. The closing Dummy claims the room, because painting alone does not
// move the layout cursor.
void bar(float fraction, ImU32 colour) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(at, ImVec2(at.x + width, at.y + 6), k_bar_track, 2.0f);
  if (fraction > 0.0f) painter.AddRectFilled(at, ImVec2(at.x + width * fraction, at.y + 6), colour, 2.0f);
  ImGui::Dummy(ImVec2(width, 6));
}

// The body's fade, taken before the title bar so that the whole window dims.
float body_opacity(float opacity) { return std::isfinite(opacity) ? opacity : 1.0f; }

// The title bar with its menu.
bool begin_body(float& opacity, std::string_view title, const char* menu) {
  const PanelTitleBar title_bar = panel_title_bar(std::nullopt, title);
  // The popup is opened on the click but begun in each frame, as BeginPopup returns true for as
  // long as it stays open. The menu writes to the caller's opacity after this frame's fade was
  // set, so a new value dims the body from the next frame on.
  if (title_bar.bar.secondary_clicked) ImGui::OpenPopup(menu);
  if (ImGui::BeginPopup(menu)) {
    window_menu(opacity);
    ImGui::EndPopup();
  }
  return title_bar.close_clicked;
}

void kill_row(const KillTrackerRow& row, const PortraitProvider& portraits) {
  // A requirement of 0 counts as complete at once, in agreement with kill_tracker_fraction, which
  // gives a full bar for it.
  const bool complete = row.kills >= row.required;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // Painted whether or not a portrait follows, so a row without a picture keeps the same shape.
  painter.AddRectFilled(at, ImVec2(at.x + k_slot, at.y + k_slot), 0x5a000000, 2.0f);
  if (portraits) {
    if (const std::optional<PortraitPicture> picture = portraits(row.outfit);
        picture && picture->texture != nullptr && picture->width > 0 && picture->height > 0) {
      // Shrinks to fit but never enlarges. A 64 × 32 picture is scaled by 34/64 to 34 × 17 and
      // sits 8.5 below the slot's top; a 20 × 20 one keeps its size with 7 free on each side. The
      // size checks above keep the division from meeting a zero.
      const float scale = std::min(k_slot / std::max(picture->width, picture->height), 1.0f);
      const ImVec2 size(picture->width * scale, picture->height * scale);
      const ImVec2 min(at.x + (k_slot - size.x) / 2, at.y + (k_slot - size.y) / 2);
      painter.AddImage(picture->texture, min, ImVec2(min.x + size.x, min.y + size.y));
    }
  }
  ImGui::Dummy(ImVec2(k_slot, k_slot));
  ImGui::SameLine();
  // The group keeps the bar under the name, to the right of the portrait; without it the second
  // line would start back at the left edge.
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
  coloured(kill_tracker_label(row), complete ? k_tracker_complete_text : ImGui::GetColorU32(ImGuiCol_Text));
  ImGui::SameLine();
  coloured(kill_tracker_counts(row).view(), k_counts);
  bar(kill_tracker_fraction(row), complete ? k_tracker_complete_bar : k_tracker_progress_bar);
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

}  // namespace

std::string kill_tracker_label(const KillTrackerRow& row) {
  return row.is_task ? fmt::format("{}{}", row.name, k_task_suffix) : row.name;
}

ui::ShortText<48> kill_tracker_counts(const KillTrackerRow& row) {
  return ui::ShortText<48>("{} / {}", row.kills, row.required);
}

float kill_tracker_least_width(std::span<const KillTrackerRow> rows) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // The rows' scrollbar has its room whether it shows or not: it comes and goes with the rows'
  // height (for a frame while the window's height catches up with new rows), and the width must
  // not follow it.
  const float scroll_bar = style.ScrollbarSize;
  float widest = k_least_width;
  for (const KillTrackerRow& row : rows) {
    // As kill_row lays it out: the portrait's slot, then the name and the counts on one line.
    const float name = text_width(row.name) + (row.is_task ? text_width(k_task_suffix) : 0.0f);
    const float counts = text_width(kill_tracker_counts(row).view());
    // With a spacing of 8 and a scrollbar of 14, a name of 120 and counts of 40 need 34 + 8 + 120
    // + 8 + 40 + 14 = 224, which beats the least width of 170.
    widest = std::max(widest, k_slot + style.ItemSpacing.x + name + style.ItemSpacing.x + counts + scroll_bar);
  }
  return widest;
}

float kill_tracker_fraction(const KillTrackerRow& row) {
  // Avoids a division by zero. Below, the cap keeps the bar inside its track: 30 kills of 25 would
  // be 1.2 and become 1.
  if (row.required == 0) return 1.0f;
  return std::min(static_cast<float>(row.kills) / static_cast<float>(row.required), 1.0f);
}

void kill_tracker_window_body(float& opacity, std::span<const KillTrackerRow> rows, bool loaded,
                              const PortraitProvider& portraits, KillTrackerOutputs& out) {
  // Has to come before the title bar and live to the end of the function, so that the fade covers
  // bar and rows alike.
  const ui::ScopedOpacity fade(body_opacity(opacity));
  out.closed = begin_body(opacity, "Kill Tracker", "kill_tracker_menu");
  if (begin_panel_rows("kill_tracker_rows")) {
    if (rows.empty()) coloured(loaded ? "Nothing to show: no active task." : "Loading...", k_empty_text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      kill_row(rows[i], portraits);
      ImGui::PopID();
    }
  }
  end_panel_rows();
}

// Shows one of three states: completed, the current mission with its progress, or a plain "In
// progress" when no mission is current. A mission with a goal of 0 gets neither counter nor bar.
void draw_quest_tracker_row_state(const net::QuestEntry& quest, ImU32 done_colour, ImU32 progress_colour) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
  coloured(quest.name, quest.completed ? done_colour : ImGui::GetColorU32(ImGuiCol_Text));
  if (quest.completed) {
    coloured("Completed", done_colour);
  } else if (const net::QuestMission* mission = net::current_mission(quest)) {
    // In screen points: an offset given to SameLine counts from the enclosing group's start, not
    // from the line's, and would push the counter past the right edge.
    const float line_start = ImGui::GetCursorScreenPos().x;
    // Taken before the name is drawn, while the cursor is still at the line's start and the
    // available width is that of the whole line.
    const float right = line_start + ImGui::GetContentRegionAvail().x;
    coloured(mission->name, progress_colour);
    if (mission->goal != 0) {
      const std::string counts = tracker_mission_bar(*mission).text;
      const float width = ImGui::CalcTextSize(counts.c_str()).x;
      ImGui::SameLine();
      // Aligns the counter to the right edge on the name's line. With a line from 10 to 210 and a
      // counter 40 wide it starts at 170; a counter wider than the line starts at the line's left
      // edge instead.
      ImGui::SetCursorScreenPos(ImVec2(std::max(right - width, line_start), ImGui::GetCursorScreenPos().y));
      coloured(counts, k_counts);
    }
    // A position of 0 wraps at the right edge of the content region. The inner block limits the
    // smaller text size to the description.
    ImGui::PushTextWrapPos(0.0f);
    {
      ui::ScopedTextSize size(12.0f);
      coloured(mission->description, k_description);
    }
    ImGui::PopTextWrapPos();
    if (mission->goal != 0) bar(tracker_mission_bar(*mission).fraction, tracker_mission_bar(*mission).colour);
  } else {
    coloured("In progress", progress_colour);
  }
  ImGui::PopStyleVar();
}

// Draws the row first, because its height is known only once the group has ended, then lays a
// single clickable item over it. The group has already claimed the layout room, so the item is
// only added and not sized again, which would leave a gap below.
bool draw_quest_tracker_row(const net::QuestEntry& quest) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  draw_quest_tracker_row_state(quest, k_quest_done, k_quest_progress);
  ImGui::EndGroup();
  // Widens the hit area to the full content width, so the empty space beside a short name can be
  // clicked too.
  const ImVec2 max(std::max(ImGui::GetItemRectMax().x, at.x + ImGui::GetContentRegionAvail().x),
                   ImGui::GetItemRectMax().y);
  // The whole row answers the pointer, over what it drew.
  const ImRect box(at, ImVec2(std::max(max.x, at.x + 1), std::max(max.y, at.y + 1)));
  const ImGuiID id = ui::WidgetId("quest_tracker_row", quest.id).resolve();
  // False when the row is scrolled out of view; it then takes no hover and reports no click.
  if (!ImGui::ItemAdd(box, id)) return false;
  bool hovered = false;
  bool held = false;
  const bool clicked = ImGui::ButtonBehavior(box, id, &hovered, &held);
  if (hovered) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ui::hover_text("Open it in the Cyclopedia");
  }
  return clicked;
}

void quest_tracker_window_body(float& opacity, std::span<const net::QuestEntry> rows, bool loaded,
                               QuestTrackerOutputs& out) {
  const ui::ScopedOpacity fade(body_opacity(opacity));
  out.closed = begin_body(opacity, "Quest Tracker", "quest_tracker_menu");
  if (begin_panel_rows("quest_tracker_rows")) {
    if (rows.empty()) coloured(loaded ? "Nothing to show." : "Loading...", k_empty_text);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i != 0) ImGui::Separator();
      ImGui::PushID(static_cast<int>(i));
      // Only ever set to true here, while closed is overwritten in each call; the caller has to
      // clear this one itself.
      if (draw_quest_tracker_row(rows[i])) out.open_cyclopedia = true;
      ImGui::PopID();
    }
  }
  end_panel_rows();
}

}  // namespace kavra::app
