#pragma once
// A full-screen, borderless window of the headless toolkit driver in which a test draws one
// widget, and the vertices that the frame painted in a given colour.

#include <imgui.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/support/ui_driver.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::ui {

class TestWindow {
 public:
  // Every frame draws `body` inside the window.
  void show(std::function<void()> body) {
    driver.set_body([body = std::move(body)] {
      ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("test", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoSavedSettings);
      body();
      ImGui::End();
    });
  }

  // The vertices of the last frame in the ARGB colour.
  std::vector<ImVec2> points_in(std::uint32_t argb) const {
    std::vector<ImVec2> points;
    const ImU32 colour = imgui_color(argb);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
        if (v.col == colour) points.push_back(v.pos);
      }
    }
    return points;
  }

  // The bounding box of those vertices; min > max when there are none.
  std::pair<ImVec2, ImVec2> bounds_of(std::uint32_t argb) const {
    ImVec2 min(1e9f, 1e9f);
    ImVec2 max(-1e9f, -1e9f);
    for (const ImVec2& p : points_in(argb)) {
      min = ImVec2(std::min(min.x, p.x), std::min(min.y, p.y));
      max = ImVec2(std::max(max.x, p.x), std::max(max.y, p.y));
    }
    return {min, max};
  }

  test::UiDriver driver;
};

}  // namespace kavra::ui
