/*
 * Draws items in slots and turns what the pointer does on an equipment slot into intents.
 * draw_item_slot paints the layers of one item; draw_inventory_slot uses it, or a placeholder, and
 * then handles hover text, drag and drop, the look chord and clicks in that order. Moves, looks,
 * uses and menus are pushed to the caller's list and not carried out here. A drag travels as the
 * bytes of an ItemDrag in the toolkit's payload, from which dragged_inventory_slot reads the
 * source slot. The caller's LookChord is shared by the slots of a frame: the first one that looks
 * marks it used, and the slots after it then ignore clicks.
 */
#include "app/hud/item_slot.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "app/hud/marching_border.hpp"
#include "app/hud/slot_colours.hpp"
#include "assets/custom_merge.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/item_rects_fmt.hpp"

namespace kavra::app::hud {

// The toolkit copies a drag payload as bytes.
static_assert(std::is_trivially_copyable_v<ItemDrag>);

namespace {

constexpr ImU32 k_gold = IM_COL32(240, 200, 80, 255);

void hover_text(std::string_view text) {
  ui::hover_text(text);
  ui::note_item(text);
}

void draw_forge_mark(ImDrawList& painter, ImVec2 min, ImVec2 max) {
  // A half-transparent dark film over what is already painted, so the mark has to come after the
  // picture.
  painter.AddRectFilled(min, max, IM_COL32(0, 0, 0, 135), 2.0f);
  painter.AddRect(min, max, k_gold, 2.0f, 0, 1.5f);
  const ImVec2 badge(max.x - 18.0f, min.y);
  painter.AddRectFilled(badge, ImVec2(badge.x + 18.0f, badge.y + 14.0f), IM_COL32(29, 18, 6, 255), 2.0f);
  painter.AddRect(badge, ImVec2(badge.x + 18.0f, badge.y + 14.0f), k_gold, 2.0f, 0, 1.0f);
  const auto at = [&](float x, float y) { return ImVec2(badge.x + x, badge.y + y); };
  // Three quads form an anvil inside the 18 × 14 badge: a top whose left side slants from 2.5 to
  // 7, a waist and a foot. Each overlaps the one above by half a point, so no gap shows between
  // them.
  painter.AddQuadFilled(at(2.5f, 3), at(15.5f, 3), at(15.5f, 6.5f), at(7, 6.5f), k_gold);
  painter.AddQuadFilled(at(8.5f, 6), at(13, 6), at(13, 9.5f), at(8.5f, 9.5f), k_gold);
  painter.AddQuadFilled(at(6, 9), at(15.5f, 9), at(15.5f, 11.5f), at(6, 11.5f), k_gold);
}

}  // namespace

std::optional<std::uint8_t> dragged_inventory_slot() {
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  // Type and size are both checked before the copy below, which would otherwise read another kind
  // of payload as an ItemDrag.
  if (payload == nullptr || !payload->IsDataType(k_item_drag_payload) ||
      payload->DataSize != static_cast<int>(sizeof(ItemDrag))) {
    return std::nullopt;
  }
  ItemDrag drag;
  std::memcpy(&drag, payload->Data, sizeof drag);
  const auto* from = std::get_if<net::ItemLocation::Inventory>(&drag.from.where);
  // A drag that began outside the inventory holds another kind of location and gives none. The
  // range check comes before the narrowing cast, so a large number cannot turn into a valid slot.
  if (from == nullptr || from->slot >= 10) return std::nullopt;
  return static_cast<std::uint8_t>(from->slot);
}

SlotItem slot_item_from(const net::SlotItem& item) {
  SlotItem slot;
  slot.has_count = item.count.has_value();
  // A missing count becomes 0; has_count tells it apart from a count that is present and 0.
  slot.count = item.count.value_or(0);
  slot.item_id = item.item_id;
  slot.imbued = item.flag_bit6;
  slot.highlight = item.flag_bit7;
  // The record's tier is used as the rarity, which picks the frame's colours. The number that
  // draw_tier_badge shows is passed separately by the caller.
  slot.rarity = item.tier;
  return slot;
}

void draw_rarity_frame(ImDrawList& painter, ImVec2 min, ImVec2 max, std::uint8_t rarity) {
  const std::optional<std::uint32_t> fill = rarity_fill32(rarity);
  const std::optional<std::uint32_t> line = rarity_color32(rarity);
  // Both colours are needed; a rarity that lacks either gets no frame at all.
  if (!fill || !line) return;
  painter.AddRectFilled(min, max, *fill, 2.0f);
  painter.AddRect(min, max, *line, 2.0f, 0, 1.5f);
}

void draw_tier_badge(ImDrawList& painter, ImVec2 min, std::uint32_t tier) {
  const std::string text = std::to_string(tier);
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(10.0f, FLT_MAX, 0.0f, text.c_str());
  const ImVec2 top_left(min.x + 1.0f, min.y + 1.0f);
  // Three points of margin on both sides of the number, but at least 12 in width: a text 5 wide
  // gets a square badge of 12, one 11 wide gets 17.
  const ImVec2 bottom_right(top_left.x + std::max(size.x + 6.0f, 12.0f), top_left.y + 12.0f);
  painter.AddRectFilled(top_left, bottom_right, IM_COL32(217, 178, 74, 255), 3.0f);
  painter.AddRect(top_left, bottom_right, IM_COL32(0, 0, 0, 200), 3.0f, 0, 1.0f);
  const ImVec2 at((top_left.x + bottom_right.x - size.x) * 0.5f, (top_left.y + bottom_right.y - size.y) * 0.5f);
  painter.AddText(font, 10.0f, at, IM_COL32(29, 18, 6, 255), text.c_str());
}

void draw_marching_border(ImDrawList& painter, ImVec2 min, ImVec2 max) {
  const float x = min.x + 1.0f;
  const float y = min.y + 1.0f;
  const float w = std::max(max.x - min.x - 2.0f, 0.0f);
  const float h = std::max(max.y - min.y - 2.0f, 0.0f);
  const float perimeter = 2.0f * (w + h);
  // Written as a negation so that a NaN size returns here too, not just an empty rectangle.
  if (!(perimeter > 0.0f)) return;
  // Corner positions, so a segment that turns a corner follows the edge instead of cutting it.
  const float corners[] = {0.0f, w, w + h, 2.0f * w + h, perimeter};
  for (const BorderSegment& segment : border_segments(perimeter, ImGui::GetTime())) {
    const auto fade = static_cast<float>(segment.fade);
    // The fade scales the colour channels along with the alpha, so the tail darkens as it thins
    // out: at 0.5 the colour is 120, 100, 40 with alpha 127.
    const ImU32 colour = IM_COL32(static_cast<int>(240 * fade), static_cast<int>(200 * fade),
                                  static_cast<int>(80 * fade), static_cast<int>(255 * fade));
    // Walk backwards from the segment's head end to its tail end.
    float from = segment.from;
    float to = segment.to;
    // A segment that crosses the start of the path has its tail at a higher position than its
    // head. With a perimeter of 168, from 10 to 150 becomes 10 to -18, a run of 28, so
    // border_point has to accept negative positions.
    if (to > from) to -= perimeter;
    painter.PathLineTo(ImVec2(border_point(x, y, w, h, from).x, border_point(x, y, w, h, from).y));
    // Corners are tried from the highest position down, first as they are and then one perimeter
    // lower, which keeps the points in path order. A run from 20 to -48 on the 168 path meets
    // corner 0 and then 126 - 168 = -42.
    for (float base : {0.0f, -perimeter}) {
      for (int c = 4; c >= 0; --c) {
        const float corner = corners[c] + base;
        // Strict on both sides, because a corner that falls exactly on an end is already covered
        // by that end's own point.
        if (corner < from && corner > to) {
          const BorderPoint p = border_point(x, y, w, h, corner);
          painter.PathLineTo(ImVec2(p.x, p.y));
        }
      }
    }
    const BorderPoint end = border_point(x, y, w, h, to);
    painter.PathLineTo(ImVec2(end.x, end.y));
    // Stroking also empties the path, so the next segment starts afresh.
    painter.PathStroke(colour, 0, 2.0f);
  }
}

std::optional<std::uint8_t> shown_count(const ui::ItemPatternSprites& patterns, const SlotItem& item) {
  // For a fluid the count byte tells its kind, so printing it as an amount would mislead.
  if (!item.has_count || item.count < 2 || ui::is_fluid_item(patterns, item.item_id)) return std::nullopt;
  return item.count;
}

std::optional<ui::IconTexture> item_picture(const ItemPictures& pictures, std::uint16_t item_id, bool has_subtype,
                                            std::uint8_t subtype) {
  if (pictures.composed != nullptr) {
    // The composed picture is looked up by id alone; the subtype matters only to the atlas look-up
    // below, which also serves items without a composed picture.
    if (std::optional<ui::IconTexture> composed = pictures.composed->composed_picture(item_id)) return composed;
  }
  return ui::item_sprite_for(pictures.plain, pictures.patterns, item_id, has_subtype, subtype);
}

std::optional<std::string_view> item_hover_text(std::uint16_t item_id, const ItemTexts& names,
                                                const ItemTexts& descriptions) {
  // The result is a view into the map's string, so it must not outlive the entry. A name that is
  // found wins even if it is empty.
  if (const auto name = names.find(item_id); name != names.end()) return name->second;
  if (const auto text = descriptions.find(item_id); text != descriptions.end()) return text->second;
  return std::nullopt;
}

std::pair<ImVec2, ImVec2> scaled_picture_rect(ImVec2 min, ImVec2 max, std::optional<float> display_scale) {
  // Only a scale that shrinks counts; the pack's reader keeps those below 1.
  if (!display_scale || !(*display_scale > 0.0f && *display_scale < 1.0f)) return {min, max};
  // Half of what the scale removes goes to each side. In a 44-point slot a scale of 0.75 gives an
  // inset of 5.5, so the picture is 33 wide and runs from 5.5 to 38.5.
  const float inset_x = (max.x - min.x) * (1.0f - *display_scale) / 2.0f;
  const float inset_y = (max.y - min.y) * (1.0f - *display_scale) / 2.0f;
  return {ImVec2(min.x + inset_x, min.y + inset_y), ImVec2(max.x - inset_x, max.y - inset_y)};
}

void draw_item_slot(ImDrawList& painter, const ItemPictures& pictures, ImVec2 min, ImVec2 max, const SlotItem& item,
                    std::optional<std::uint32_t> tier_badge, bool in_forge) {
  draw_rarity_frame(painter, min, max, item.rarity);
  // An item without a picture skips just this layer; its frame, badges and count are still drawn.
  if (const std::optional<ui::IconTexture> picture = item_picture(pictures, item.item_id, item.has_count, item.count)) {
    const auto [from, to] = scaled_picture_rect(min, max, assets::custom_display_scale(item.item_id));
    painter.AddImage(picture->texture_id, from, to, ImVec2(picture->uv[0], picture->uv[1]),
                     ImVec2(picture->uv[2], picture->uv[3]));
  }
  if (tier_badge) draw_tier_badge(painter, min, *tier_badge);
  if (item.highlight) draw_marching_border(painter, min, max);
  if (in_forge) draw_forge_mark(painter, min, max);
  // Drawn after the forge's dark film so that the number stays readable.
  if (const std::optional<std::uint8_t> count = shown_count(pictures.patterns, item)) {
    const std::string text = std::to_string(*count);
    draw_outlined_text(painter, max, ImVec2(1.0f, 1.0f), text, ImGui::GetFont(), 14.0f, IM_COL32(255, 255, 255, 255));
    ui::note_item(text);
  }
}

HudResponse draw_inventory_slot(const ItemPictures& pictures, const SlotPlaceholders& placeholders, ImVec2 min,
                                ImVec2 max, std::uint8_t slot, const std::optional<SlotItem>& item,
                                std::optional<std::uint32_t> tier_badge, bool in_forge, LookChord& chord,
                                std::vector<UiIntent>& intents) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(min, max, IM_COL32(20, 20, 20, 255), 2.0f);
  painter.AddRect(min, max, IM_COL32(90, 90, 90, 255), 2.0f, 0, 1.0f);
  if (item) {
    draw_item_slot(painter, pictures, min, max, *item, tier_badge, in_forge);
  } else if (const auto placeholder = placeholders.find(slot); placeholder != placeholders.end()) {
    const ui::IconTexture& icon = placeholder->second;
    painter.AddImage(icon.texture_id, min, max, ImVec2(icon.uv[0], icon.uv[1]), ImVec2(icon.uv[2], icon.uv[3]));
  }

  const net::ItemLocation here = net::ItemLocation::inventory(slot);
  // The id depends on the slot's index and not on its item, so it stays the same when the item
  // changes during a press or drag.
  ImGui::PushID("inventory_slot");
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(slot));
  ImGui::PopID();
  const ImRect bb(min, max);
  HudResponse response;
  response.min = min;
  response.max = max;
  ImGui::ItemSize(bb);
  // A slot that is clipped away stops here: the response has its rectangle, but no hover, drop or
  // click is handled.
  if (!ImGui::ItemAdd(bb, id)) return response;
  bool held = false;
  // Pressed means that a button which went down on this slot was released over it. It does not say
  // which button, so the click code below asks for the released one.
  const bool pressed = ImGui::ButtonBehavior(bb, id, &response.hovered, &held,
                                             ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  ui::note_item_fmt("inventory_slot {}", slot);
  // A release that ends a drag is a drop, not a click.
  const bool dragging = ImGui::GetDragDropPayload() != nullptr;

  if (item && response.hovered) {
    // As the container slots: the forge's mark first, then the pack's text of the item, then the
    // imbuement.
    if (in_forge) {
      hover_text(k_in_forge_hover_text);
    } else if (const auto text =
                   item_hover_text(item->item_id, assets::custom_item_names(), assets::custom_item_descriptions())) {
      hover_text(*text);
    } else if (item->imbued) {
      hover_text(k_imbued_hover_text);
    }
  }

  // An item in the forge cannot be dragged out, and its slot takes no drops either.
  const bool draggable = item.has_value() && !in_forge;
  if (draggable) {
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
      // An item without a count byte travels as 1; one with it takes the byte along unchanged, be
      // it a stack or a subtype.
      const ItemDrag drag{here, item->item_id, item->has_count ? item->count : std::uint8_t{1}};
      ImGui::SetDragDropPayload(k_item_drag_payload, &drag, sizeof drag);
      ImGui::EndDragDropSource();
    } else if (response.hovered) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
  }
  if (!in_forge && ImGui::BeginDragDropTarget()) {
    // With the default flags the payload is handed over only when the button is released, so
    // hovering with a drag sends nothing and a drop sends one move.
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(k_item_drag_payload)) {
      ItemDrag drag;
      std::memcpy(&drag, payload->Data, sizeof drag);
      // An item dropped back on its own slot is not a move.
      if (drag.from != here) intents.push_back(intent::MoveItem{drag.count, drag.item_id, drag.from, here});
    }
    ImGui::EndDragDropTarget();
  }

  // response.hovered can be false while another item holds the mouse press, so the chord uses a
  // plain rectangle test that still works when the first button went down elsewhere.
  const bool pointer_over = ImGui::IsMouseHoveringRect(min, max, false);
  if (item && chord.down && !chord.used_before && !chord.used && pointer_over) {
    chord.used = true;
    intents.push_back(intent::LookItem{item->item_id, here});
  }
  // Once the chord has looked, the releases that end it must not count as clicks, so they stop
  // here along with those that end a drag.
  if (!item || chord.used_before || chord.used || !pressed || dragging) return response;

  // An item in the forge ignores the left click, but the right click below still goes through,
  // which its hover text relies on.
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left) && draggable) {
    response.clicked = true;
    intents.push_back(intent::ItemClick{item->item_id, here});
  }
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Right)) {
    response.secondary_clicked = true;
    if (ImGui::GetIO().KeyCtrl) {
      // Without a valid pointer position there is no place to open the menu; the click is still
      // reported in the response.
      if (ImGui::IsMousePosValid()) {
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        intents.push_back(intent::ItemMenu{item->item_id, slot, pointer.x, pointer.y});
      }
    } else if (slot != 2) {
      // Slot 2 is left out because the inventory window answers its reported click with
      // OpenBackpack; a use sent here as well would make two intents of one click.
      intents.push_back(intent::UseItem{item->item_id, here});
    }
  }
  return response;
}

}  // namespace kavra::app::hud
