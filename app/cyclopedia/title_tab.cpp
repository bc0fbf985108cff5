/*
 * Draws the titles pane from the frame's state: a hint, a button that clears the shown title, and
 * a scrolling list with one row per title. Until the state holds a title list, only the hint and a
 * loading text appear. A click changes nothing here; it appends a request to the frame, and the
 * rows go on showing the state's current title.
 */
#include "app/cyclopedia/title_tab.hpp"

#include <imgui.h>

#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/title_progress.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

// An id of 0 asks for no title at all; the other ids come from the rows.
void choose(CyclopediaFrame& frame, std::uint8_t title_id) {
  CyclopediaRequest request;
  request.kind = static_cast<std::uint8_t>(CyclopediaRequestKind::ChooseTitle);
  request.query = net::cyclopedia_query::ChooseTitle{title_id};
  frame.requests.push_back(std::move(request));
}

void title_row(CyclopediaFrame& frame, const net::TitleEntry& title, std::uint8_t current, std::size_t index) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x - 10;
  const WidgetRect r{origin.x, origin.y, origin.x + width, origin.y + 56};
  // The painter's calls take screen positions and do not move the layout cursor, so this item
  // reserves the row's space. Without it the rows would overlap and the list would have no height
  // to scroll.
  ImGui::Dummy(ImVec2(width, 56));
  cp::fill(painter, r, title.unlocked ? 0xff232323 : cp::k_well, 4.0f);
  cp::outline(painter, r, title.id == current ? 0xcc3b8eae : cp::k_rule, 4.0f);
  cp::text_at(painter, ImVec2(r.min_x + 14, r.min_y + 18), ui::kLeftCentre, title.name, 14,
              title.unlocked ? cp::k_accent : 0xffbdbdbd);
  cp::text_at(painter, ImVec2(r.min_x + 14, r.min_y + 39), ui::kLeftCentre,
              title_second_line(title, frame.state.bestiary), 11.5f, cp::k_grey);
  const float cy = (r.min_y + r.max_y) / 2;
  const WidgetRect box{r.max_x - 110, cy - 13, r.max_x - 14, cy + 13};
  const ImVec2 box_centre((box.min_x + box.max_x) / 2, cy);
  // The current title is tested before the unlocked flag, so its row reads "Shown" whatever that
  // flag says and offers no button.
  if (title.id == current) {
    cp::text_at(painter, box_centre, ui::kCentre, "Shown", 12, cp::k_accent);
  } else if (title.unlocked) {
    const ui::WidgetResponse response =
        ui::tab_button(box, ui::WidgetId("title_show", index), "Show", ui::TabButtonState{true, true}, 12);
    ui::note_rect("Show", ImVec2(box.min_x, box.min_y), ImVec2(box.max_x, box.max_y));
    if (response.clicked) choose(frame, title.id);
  } else {
    cp::text_at(painter, box_centre, ui::kCentre, "Locked", 12, cp::k_dim);
  }
}

}  // namespace

void draw_title_tab(CyclopediaFrame& frame) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect area{frame.body.min_x, frame.top(), frame.body.max_x, frame.body.max_y};
  cp::fill(painter, WidgetRect{area.min_x + 0.5f, area.min_y, area.max_x - 0.5f, area.max_y}, cp::k_pane, 6.0f,
           ImDrawFlags_RoundCornersBottom);
  cp::text_at(painter, ImVec2(area.min_x + 16, area.min_y + 24), ui::kLeftCentre,
              "Complete bestiary entries to earn titles. The one you pick shows when someone looks at you, and on the "
              "website.",
              12, 0xffbdbdbd);
  if (!frame.state.titles) {
    cp::text_at(painter, ImVec2((area.min_x + area.max_x) / 2, (area.min_y + area.max_y) / 2), ui::kCentre,
                "Loading...", 13, cp::k_dim);
    // Leaving here keeps the code below from reading an empty optional, and comes before the style
    // push, so push and pop stay paired.
    return;
  }
  const std::uint8_t current = frame.state.titles->current;
  if (cp::button(WidgetRect{area.max_x - 146, area.min_y + 42, area.max_x - 16, area.min_y + 68}, "title_none",
                 "Show no title", current != 0, 12)) {
    choose(frame, 0);
  }
  // Rows are drawn from this frame's copy of the list, in the server's order.
  const std::vector<net::TitleEntry> titles = frame.state.titles->titles;
  ImGui::SetCursorScreenPos(ImVec2(area.min_x + 16, area.min_y + 80));
  // The toolkit takes a child height of zero or less as relative to the space left, so a short
  // pane is held at 1: a pane 90 high would give 90 - 16 - 80 = -6.
  const ImVec2 size(area.max_x - 16 - (area.min_x + 16), std::max(area.max_y - 16 - (area.min_y + 80), 1.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  if (ImGui::BeginChild("titles_list", size, false, ImGuiWindowFlags_NoBackground)) {
    for (std::size_t i = 0; i < titles.size(); ++i) title_row(frame, titles[i], current, i);
  }
  // EndChild must follow BeginChild even when that returned false, so it stands outside the
  // condition.
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace kavra::app
