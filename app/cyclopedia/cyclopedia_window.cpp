/*
 * Draws the cyclopedia window for one frame and collects what it wants from the server. The outer
 * function sets up the toolkit window, draws the title row and hands the rest to the body, which
 * draws the tab strip and then the chosen tab. One CyclopediaFrame carries the state, the pictures
 * and the request list by reference, so clicks in the strip or in a tab add to the list the caller
 * gets back.
 */
#include "app/cyclopedia/cyclopedia_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <optional>
#include <span>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/cyclopedia/bestiary_tab.hpp"
#include "app/cyclopedia/cyclopedia_actions.hpp"
#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/house_list.hpp"
#include "app/cyclopedia/quest_tab.hpp"
#include "app/cyclopedia/task_tab.hpp"
#include "app/cyclopedia/title_tab.hpp"
#include "ui/layout_ops.hpp"
#include "ui/scroll_body.hpp"
#include "ui/window_chrome.hpp"
#include "ui/window_shadow.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

constexpr float k_default_width = 980.0f;
constexpr ui::WindowFrameLook k_window_frame{0xff1c1c1c, 0xff4a4a4a, 1.0f, 6.0f, {0.0f, 8.0f, 24.0f, 0x8c000000}};
constexpr float k_default_height = 660.0f;
constexpr float k_min_width = 780.0f;
constexpr float k_min_height = 640.0f;
constexpr float k_title_height = 38.0f;
// The cyclopedia's own item: the title bar's picture.
constexpr std::uint16_t k_title_item = 5203;

// The title row over `bar`, at the window's own width. True when its close button was clicked.
bool title_row(const CyclopediaState& state, const CyclopediaPictures& pictures, const WidgetRect& bar) {
  std::optional<ui::TitleIcon> icon;
  // An empty lookup would throw when called; without a picture the title bar gets no icon.
  if (pictures.item_icons) {
    if (const std::optional<ui::IconTexture> picture = pictures.item_icons(k_title_item)) {
      icon = ui::TitleIcon{*picture, "Cyclopedia"};
    }
  }
  const CyclopediaSummary summary = cyclopedia_summary(state);
  std::array<ui::TitleValue, 2> values;
  // `values` has two places, so `summary.count` must not exceed 2. The span passed on covers just
  // the filled ones.
  for (std::size_t i = 0; i < summary.count; ++i) values[i] = {summary.pairs[i].label, summary.pairs[i].value};
  return ui::window_title_bar(bar, "cyclopedia", "Cyclopedia", "Bestiary, kill tasks, quests, houses and titles", icon,
                              std::span(values).first(summary.count))
      .close_clicked;
}

void tab_row(CyclopediaFrame& frame) {
  const WidgetRect& b = frame.body;
  const std::array<CyclopediaTabText, k_cyclopedia_tab_count> texts = cyclopedia_tab_texts(frame.state);
  std::array<ui::TabSpec, k_cyclopedia_tab_count> tabs;
  // Position i stands for the CyclopediaTab of value i, since the clicked position is cast
  // straight back to the enum; the texts must keep the enum's order.
  for (std::size_t i = 0; i < tabs.size(); ++i) tabs[i] = ui::TabSpec{texts[i].label, texts[i].count};
  const WidgetRect strip{b.min_x, b.min_y, b.max_x, frame.top()};
  if (const std::optional<std::size_t> clicked =
          ui::tab_strip(strip, "cyclopedia", tabs, static_cast<std::size_t>(frame.state.tab))) {
    // tab_area reads the state's tab after this, so a tab changed here is drawn in the same frame.
    choose_cyclopedia_tab(frame.state, static_cast<CyclopediaTab>(*clicked), frame.requests);
  }
  // 82 - 12 = 70 points wide and 29 - 7 = 22 high, which keeps the button inside the strip's 36
  // points.
  const WidgetRect refresh{b.max_x - 82, b.min_y + 7, b.max_x - 12, b.min_y + 29};
  if (cp::button(refresh, "cyclopedia_refresh", "Refresh", true, ui::kTabFontNormal)) {
    refresh_cyclopedia(frame.state, frame.requests);
  }
}

void tab_area(CyclopediaFrame& frame) {
  switch (frame.state.tab) {
    case CyclopediaTab::Bestiary:
      draw_bestiary_tab(frame);
      break;
    case CyclopediaTab::Houses:
      draw_house_list(frame);
      break;
    case CyclopediaTab::Tasks:
      draw_task_tab(frame);
      break;
    case CyclopediaTab::Quests:
      draw_quest_tab(frame);
      break;
    case CyclopediaTab::Titles:
      draw_title_tab(frame);
      break;
  }
}

}  // namespace

void draw_cyclopedia_body(CyclopediaFrame& frame) {
  tab_row(frame);
  tab_area(frame);
}

std::vector<CyclopediaRequest> draw_cyclopedia_window(CyclopediaState& state, const CyclopediaPictures& pictures,
                                                      CyclopediaClock::time_point now) {
  std::vector<CyclopediaRequest> requests;
  if (!state.open) return requests;
  // Asked before anything is drawn, so this request precedes those that clicks raise in the same
  // frame.
  ask_selected_page(state, requests);

  const ImGuiIO& io = ImGui::GetIO();
  // The first size and place count only while the toolkit has none saved for this window; the size
  // limits hold in every open frame. On a 1920 by 1080 display the window first opens at 960 - 490
  // = 470 and 540 - 330 = 210.
  ImGui::SetNextWindowSize(ImVec2(k_default_width, k_default_height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_min_width, k_min_height), ImVec2(FLT_MAX, FLT_MAX));
  ImGui::SetNextWindowPos(
      ImVec2(io.DisplaySize.x / 2 - k_default_width / 2, io.DisplaySize.y / 2 - k_default_height / 2),
      ImGuiCond_FirstUseEver);
  // Dear ImGui takes the window's identity from the part after ###, so the visible title can
  // change without losing the saved place.
  const bool shown = ui::begin_painted_window("Cyclopedia###cyclopedia_window", k_window_frame);
  bool close = false;
  if (shown) {
    // This style and the scroll body below last until the end of the block, so both are undone
    // before ImGui::End.
    const cp::ScopedCyclopediaStyle style;
    // The title row keeps the window's own width, so that it stays whole where the room squeezes the
    // window; the body under it keeps its least layout and scrolls.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const WidgetRect bar{origin.x, origin.y, origin.x + ImGui::GetContentRegionAvail().x, origin.y + k_title_height};
    close = title_row(state, pictures, bar);
    // Starts the body right under the bar, wherever drawing the title row left the cursor.
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bar.max_y));
    const ui::ScrollBody body("cyclopedia_body", ImVec2(k_min_width, k_min_height - k_title_height));
    CyclopediaFrame frame{state, pictures, requests, body.area(), now};
    draw_cyclopedia_body(frame);
  }
  // Stands outside the `shown` block because Dear ImGui wants its End also for a window whose
  // contents are skipped.
  ImGui::End();
  // Applied only after drawing, so the tabs see an open window for the whole frame, and requests
  // raised in it are still returned.
  if (close) state.open = false;
  return requests;
}

}  // namespace kavra::app
