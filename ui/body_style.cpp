/*
 * Pushes a table of colours and one border width on ImGui's style stacks at construction and pops
 * as many at destruction, so scopes must nest.
 */
#include "ui/body_style.hpp"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <utility>

#include "ui/imgui_renderer.hpp"

namespace kavra::ui {

namespace {

constexpr std::uint32_t k_text = 0xffd6d6d6;
constexpr std::uint32_t k_darkest = 0xff161616;
constexpr std::uint32_t k_rest = 0xff2e2e2e;
constexpr std::uint32_t k_hovered = 0xff3a3a3a;
constexpr std::uint32_t k_pressed = 0xff4a4229;
constexpr std::uint32_t k_border = 0xff454545;
// The top byte is alpha: 0x73 is 115 of 255, about 45% opaque, so what lies beneath shows through.
constexpr std::uint32_t k_selection = 0x73625021;
constexpr std::uint32_t k_stroke = 0xffe8d9a0;

// The size must match the rows: a missing row would be zero-filled, which is ImGuiCol_Text with a
// fully transparent colour.
constexpr std::array<std::pair<ImGuiCol, std::uint32_t>, 21> k_colours = {{
    {ImGuiCol_Text, k_text},
    {ImGuiCol_FrameBg, k_darkest},
    {ImGuiCol_FrameBgHovered, k_hovered},
    {ImGuiCol_FrameBgActive, k_pressed},
    {ImGuiCol_TextSelectedBg, k_selection},
    {ImGuiCol_Header, k_selection},
    {ImGuiCol_HeaderHovered, k_hovered},
    {ImGuiCol_HeaderActive, k_pressed},
    {ImGuiCol_Button, k_rest},
    {ImGuiCol_ButtonHovered, k_hovered},
    {ImGuiCol_ButtonActive, k_pressed},
    {ImGuiCol_Border, k_border},
    {ImGuiCol_ScrollbarBg, k_darkest},
    {ImGuiCol_ScrollbarGrab, k_rest},
    {ImGuiCol_ScrollbarGrabHovered, k_hovered},
    {ImGuiCol_ScrollbarGrabActive, k_pressed},
    {ImGuiCol_SliderGrab, k_stroke},
    {ImGuiCol_SliderGrabActive, k_stroke},
    {ImGuiCol_CheckMark, k_stroke},
    {ImGuiCol_NavHighlight, k_stroke},
    {ImGuiCol_Separator, k_border},
}};

}  // namespace

ScopedBodyStyle::ScopedBodyStyle() {
  for (const auto& [which, argb] : k_colours) ImGui::PushStyleColor(which, imgui_color(argb));
  // ImGui's default frame border is 0, which would leave k_border unseen around frames.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
}

ScopedBodyStyle::~ScopedBodyStyle() {
  ImGui::PopStyleVar();
  // Counted from the table, so added rows stay balanced.
  ImGui::PopStyleColor(static_cast<int>(k_colours.size()));
}

}  // namespace kavra::ui
