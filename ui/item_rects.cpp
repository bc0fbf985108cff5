/*
 * Passes widget rectangles on to a single installed sink when KAVRA_ITEM_RECTS is defined.
 * Otherwise the reporting functions have empty bodies, so drawing code calls them without
 * conditionals.
 */
#include "ui/item_rects.hpp"

#include "ui/item_rects_fmt.hpp"

#ifdef KAVRA_ITEM_RECTS
#include <imgui.h>
#include <imgui_internal.h>
#endif

namespace kavra::ui {

#ifdef KAVRA_ITEM_RECTS

namespace {
ItemRectSink* g_sink = nullptr;
}  // namespace

// The pointer is not owned: the sink has to stay alive until another one or null is installed.
void set_item_rect_sink(ItemRectSink* sink) { g_sink = sink; }

bool item_rects_wanted() { return g_sink != nullptr; }

void note_item(std::string_view label) {
  // The last item's id and rectangle are read from the toolkit's context, so there must be one.
  if (g_sink == nullptr || ImGui::GetCurrentContext() == nullptr) return;
  g_sink->item(ImGui::GetItemID(), label, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
}

void note_item_part(std::string_view label, const ImVec2& min, const ImVec2& max) {
  if (g_sink == nullptr || ImGui::GetCurrentContext() == nullptr) return;
  g_sink->item(ImGui::GetItemID(), label, min, max);
}

void note_rect(std::string_view label, const ImVec2& min, const ImVec2& max) {
  // Needs no context, as the caller supplies the whole rectangle.
  if (g_sink != nullptr) g_sink->item(0, label, min, max);
}

#else

bool item_rects_wanted() { return false; }
void note_item(std::string_view) {}
void note_item_part(std::string_view, const ImVec2&, const ImVec2&) {}
void note_rect(std::string_view, const ImVec2&, const ImVec2&) {}

#endif

}  // namespace kavra::ui
