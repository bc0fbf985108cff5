#pragma once
// Item slots: how every window that shows items draws one (draw_item_slot), and the inventory's
// interactive equipment slot with its drag and drop, look chord and clicks (draw_inventory_slot).

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/hud/hud_widgets.hpp"
#include "net/model.hpp"
#include "net/protocol_types.hpp"
#include "ui/icon_texture.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app::hud {

// The item shown in a slot. An empty slot holds none.
struct SlotItem {
  bool has_count = false;  // the item carries a count byte: a stack count or a subtype (fluid kind)
  std::uint8_t count = 0;
  std::uint16_t item_id = 0;
  bool imbued = false;      // kept on the next death
  bool highlight = false;   // drawn with the running gold border
  std::uint8_t rarity = 0;  // 0..5; 0 has no colour
  friend bool operator==(const SlotItem&, const SlotItem&) = default;
};

// From the session's slot record: the count when present, the first flag bit as the imbuement,
// the second as the highlight, the tier as the rarity.
SlotItem slot_item_from(const net::SlotItem& item);

// What a dragged item carries from one slot to another, whichever kind of slot it left.
struct ItemDrag {
  net::ItemLocation from;
  std::uint16_t item_id = 0;
  std::uint8_t count = 0;
  friend bool operator==(const ItemDrag&, const ItemDrag&) = default;
};
inline constexpr const char* k_item_drag_payload = "item_drag";

// The equipment slot (0..9) an item is being dragged out of, from the toolkit's drag payload.
std::optional<std::uint8_t> dragged_inventory_slot();

// Pictures composed for an item beside the atlas (whole large items, layered items at their current
// animation frame), made when an item is first asked for; none for an item that has no such picture.
class ComposedItemPictures {
 public:
  virtual std::optional<ui::IconTexture> composed_picture(std::uint16_t item_id) = 0;

 protected:
  ComposedItemPictures() = default;
  ComposedItemPictures(const ComposedItemPictures&) = default;
  ComposedItemPictures(ComposedItemPictures&&) = default;
  ComposedItemPictures& operator=(const ComposedItemPictures&) = default;
  ComposedItemPictures& operator=(ComposedItemPictures&&) = default;
  ~ComposedItemPictures() = default;
};

// The look-ups item pictures come from: the composed pictures first, then the atlas's pattern
// cells and first sprites.
struct ItemPictures {
  const ui::ItemSpriteIndex& plain;
  const ui::ItemPatternSprites& patterns;
  ComposedItemPictures* composed = nullptr;
};

// The picture of an item as the slots show it (see ItemPictures); none when no look-up has one.
std::optional<ui::IconTexture> item_picture(const ItemPictures& pictures, std::uint16_t item_id, bool has_subtype,
                                            std::uint8_t subtype);

inline constexpr std::string_view k_imbued_hover_text =
    "Imbued with the Wardstone Amulet: your items are kept on your next death.";
inline constexpr std::string_view k_in_forge_hover_text = "In the forge\nRight-click to take it out.";

// Item id -> a text of the custom content pack (its item names, its descriptions).
using ItemTexts = std::unordered_map<std::uint16_t, std::string>;

// What a slot's tooltip says of its item: the pack's name for it when the pack names the item, else
// the pack's description of it; none when the pack has neither.
std::optional<std::string_view> item_hover_text(std::uint16_t item_id, const ItemTexts& names,
                                                const ItemTexts& descriptions);

// The picture's square inside a slot: the whole slot, or for an item the pack gives a display
// scale below 1, that part of it about the slot's centre.
std::pair<ImVec2, ImVec2> scaled_picture_rect(ImVec2 min, ImVec2 max, std::optional<float> display_scale);

// Rarity frame, picture (shrunk by the pack's display scale of the item), tier badge, running border, in-forge mark and
// count, in that order.
void draw_item_slot(ImDrawList& painter, const ItemPictures& pictures, ImVec2 min, ImVec2 max, const SlotItem& item,
                    std::optional<std::uint32_t> tier_badge, bool in_forge);

void draw_rarity_frame(ImDrawList& painter, ImVec2 min, ImVec2 max, std::uint8_t rarity);
// The gold number badge at the slot's top-left corner.
void draw_tier_badge(ImDrawList& painter, ImVec2 min, std::uint32_t tier);
void draw_marching_border(ImDrawList& painter, ImVec2 min, ImVec2 max);
// The text of the count, when the slot shows one: a stack of 2 or more that is not a fluid.
std::optional<std::uint8_t> shown_count(const ui::ItemPatternSprites& patterns, const SlotItem& item);

// The look chord (primary and secondary held together) as the caller tracks it for a frame.
struct LookChord {
  bool down = false;         // both buttons are held
  bool used_before = false;  // the chord looked at something in an earlier frame
  bool used = false;         // set by the slot that looks in this frame
};

// Empty-slot pictures by slot index.
using SlotPlaceholders = std::unordered_map<std::uint8_t, ui::IconTexture>;

// One equipment slot of the inventory at [min, max]: slot background, item or placeholder, drag
// and drop, look chord and clicks; intents go to `intents`. Slot 2's caller handles a plain
// secondary click itself (the response reports it).
HudResponse draw_inventory_slot(const ItemPictures& pictures, const SlotPlaceholders& placeholders, ImVec2 min,
                                ImVec2 max, std::uint8_t slot, const std::optional<SlotItem>& item,
                                std::optional<std::uint32_t> tier_badge, bool in_forge, LookChord& chord,
                                std::vector<UiIntent>& intents);

}  // namespace kavra::app::hud
