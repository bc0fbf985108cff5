#include "ui/item_rects.hpp"

#ifdef KAVRA_ITEM_RECTS
#include <imgui.h>
#include <imgui_internal.h>
#endif

namespace kavra::ui {

#ifdef KAVRA_ITEM_RECTS

namespace {
ItemRectSink* g_sink = nullptr;
}  // namespace

void set_item_rect_sink(ItemRectSink* sink) { g_sink = sink; }

void note_item(std::string_view label) {
  if (g_sink == nullptr || ImGui::GetCurrentContext() == nullptr) return;
  g_sink->item(ImGui::GetItemID(), label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

#else

void note_item(std::string_view) {}

#endif

}  // namespace kavra::ui
