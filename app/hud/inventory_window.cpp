// [SECTION] Title bar and opacity
// [SECTION] Equipment
// [SECTION] Capacity and badges
// [SECTION] Combat buttons
// [SECTION] Skills window

#include "app/hud/inventory_window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include <fmt/format.h>

#include "app/hud/hud_widgets.hpp"
#include "app/hud/inventory_badges.hpp"
#include "app/hud/side_window.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/item_rects_fmt.hpp"
#include "ui/opacity_scope.hpp"

namespace kavra::app::hud {

namespace {

// The area ends where the outermost parts do: the right combat column starts at 187 and is 25
// wide, giving 212, and the middle slot at y 150 is 44 high, giving 194. A part moved past these
// edges needs a larger area here.
constexpr float k_area_width = 212.0f;
constexpr float k_area_height = 194.0f;
constexpr float k_slot = 44.0f;
constexpr ImU32 k_inventory_white = IM_COL32(255, 255, 255, 255);

// -----------------------------------------------------------------------------
// [SECTION] Title bar and opacity
// -----------------------------------------------------------------------------

void title_bar_with_opacity_menu(const char* title, const char* popup, float& opacity, bool& close_requested) {
  const TitleBar bar = draw_window_title_bar(title, Sense::Click);
  // The flag is raised here but not lowered, so clearing a handled request is up to the caller.
  if (bar.close_clicked) close_requested = true;
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(popup);
  // Asked on every call, not just after the click, because the popup stays open over many frames.
  // Opening and beginning must use the same name in the same window, since the toolkit matches
  // them by an id made from both.
  if (ImGui::BeginPopup(popup)) {
    draw_opacity_menu(opacity);
    ImGui::EndPopup();
  }
}

ImVec2 at(ImVec2 origin, float x, float y) { return ImVec2(origin.x + x, origin.y + y); }

// -----------------------------------------------------------------------------
// [SECTION] Capacity and badges
// -----------------------------------------------------------------------------

void draw_box(ImDrawList& painter, ImVec2 min, ImVec2 max) {
  painter.AddRectFilled(min, max, IM_COL32(20, 20, 20, 255), 2.0f);
  painter.AddRect(min, max, IM_COL32(90, 90, 90, 255), 2.0f, 0, 1.0f);
}

void draw_capacity(ImDrawList& painter, ImVec2 min, ImVec2 max, std::uint16_t capacity) {
  // format_to_n writes at most 31 characters and returns the position after the last one, so there
  // is room for the terminator. The longest text, "Cap:", a line break and 65535, takes 10.
  std::array<char, 32> text{};
  *fmt::format_to_n(text.data(), text.size() - 1, "Cap:\n{}", capacity).out = '\0';
  ImFont* font = ImGui::GetFont();
  constexpr float k_size = 12.0f;
  const ImVec2 extent = font->CalcTextSizeA(k_size, FLT_MAX, 0.0f, text.data());
  // Centres the text block in the box. In a box from 106 to 150, a text 30 wide starts at (106 +
  // 150 - 30) / 2 = 113 and leaves 7 points on both sides.
  const ImVec2 pos((min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f);
  // GetColorU32 multiplies the style's alpha into the constant, as the draw list takes a colour
  // just as it is given.
  painter.AddText(font, k_size, pos, ImGui::GetColorU32(k_inventory_white), text.data());
  ui::note_rect(text.data(), pos, ImVec2(pos.x + extent.x, pos.y + extent.y));
}

void draw_badges(ImDrawList& painter, ImVec2 origin, const Badges& badges) {
  // With no badges the loop does not run, so the column count is used as a divisor only when there
  // is a badge to place. For one badge or more, badge_grid must return at least one column.
  const BadgeGrid grid = badge_grid(badges.size());
  ImGui::PushID("status_icon_badge");
  for (std::size_t i = 0; i < badges.size(); ++i) {
    const Badge& badge = badges[i];
    // Badges fill a row from left to right before the next row starts: with 3 columns, badge 4
    // lands in column 1 of row 1.
    const float column = static_cast<float>(i % grid.columns);
    const float row = static_cast<float>(i / grid.columns);
    // The badge box starts at (0, 160) and measures 44 × 34. Starting 2 points inside it leaves
    // the 40 × 30 that badge_grid counts on, so the two must change together.
    const ImVec2 min = at(origin, 2.0f + column * grid.pitch, 162.0f + row * grid.pitch);
    const ImVec2 max(min.x + grid.side, min.y + grid.side);
    if (badge.picture) {
      const ui::IconTexture& p = *badge.picture;
      painter.AddImage(p.texture_id, min, max, ImVec2(p.uv[0], p.uv[1]), ImVec2(p.uv[2], p.uv[3]));
    } else {
      painter.AddRectFilled(min, max, ImGui::GetColorU32(IM_COL32(badge.rgb[0], badge.rgb[1], badge.rgb[2], 255)),
                            2.0f);
      ImFont* font = ImGui::GetFont();
      // The letter is a string view with no promise of a terminator, so both the measuring and the
      // drawing get its end as well.
      const char* begin = badge.letter.data();
      const char* end = begin + badge.letter.size();
      const ImVec2 extent = font->CalcTextSizeA(9.0f, FLT_MAX, 0.0f, begin, end);
      painter.AddText(font, 9.0f, ImVec2((min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f),
                      ImGui::GetColorU32(k_inventory_white), begin, end);
    }
    // The id comes from the letter and not from the index, so a badge keeps its id when one before
    // it appears or goes away. A badge drawn as a picture is identified by its letter too.
    const ImGuiID id = ImGui::GetID(badge.letter.data(), badge.letter.data() + badge.letter.size());
    const ImRect bb(min, max);
    // Registers the rectangle without ItemSize, so the layout cursor stays where it is, and keeps
    // the badge out of keyboard navigation.
    ImGui::ItemAdd(bb, id, nullptr, ImGuiItemFlags_NoNav);
    ui::note_rect_fmt(min, max, "badge {}", badge.letter);
    // The rectangle test knows nothing of windows lying on top, so the window must be hovered as
    // well before the text shows.
    if (ImGui::IsMouseHoveringRect(min, max) && ImGui::IsWindowHovered()) {
      ui::hover_text(badge.hover_text);
      ui::note_item(badge.hover_text);
    }
  }
  ImGui::PopID();
}

// -----------------------------------------------------------------------------
// [SECTION] Combat buttons
// -----------------------------------------------------------------------------

std::optional<IconPair> icon_pair(const ui::IconTexture& normal, const ui::IconTexture& selected) {
  // The normal picture alone decides whether there is a pair; the selected one is passed on as it
  // is.
  if (normal.texture_id == nullptr) return std::nullopt;
  return IconPair{normal, selected};
}

void draw_combat_buttons(ui::GameHud& hud, ImVec2 origin, std::vector<UiIntent>& intents) {
  const ui::CombatControlIcons& icons = hud.combat_controls;
  // Clicks change these copies while the buttons are drawn from the HUD's values, so all six show
  // the state the frame began with. The copies are compared and written back once at the end.
  std::uint8_t mode = hud.attack_mode;
  bool chase = hud.chase;
  bool unmarked = hud.attack_unmarked;
  // Buttons are 25 points square and 28 apart, which leaves gaps of 3: rows at 10, 38 and 66,
  // columns at 159 and 187.
  const auto button = [&](const char* label, float x, float y, bool selected, const std::optional<IconPair>& pair) {
    const ImVec2 min = at(origin, x, y);
    const bool clicked = draw_combat_button(min, ImVec2(min.x + 25.0f, min.y + 25.0f), pair, selected, label).clicked;
    ui::note_rect(label, min, ImVec2(min.x + 25.0f, min.y + 25.0f));
    return clicked;
  };
  if (button("Full Attack", 159, 10, hud.attack_mode == 0, icon_pair(icons.full_attack, icons.full_attack_selected)))
    mode = 0;
  if (button("Balanced", 159, 38, hud.attack_mode == 1, icon_pair(icons.balanced, icons.balanced_selected))) mode = 1;
  if (button("Full Defense", 159, 66, hud.attack_mode == 2, icon_pair(icons.full_defence, icons.full_defence_selected)))
    mode = 2;
  // This button and the next are the two halves of one flag: each sets its own value, so clicking
  // the one already selected changes nothing.
  if (button("Stand Ground", 187, 10, !hud.chase, icon_pair(icons.stand_ground, icons.stand_ground_selected)))
    chase = false;
  if (button("Chase Opponent", 187, 38, hud.chase, icon_pair(icons.chase, icons.chase_selected))) chase = true;
  if (button("Attack Unmarked (PK)", 187, 66, hud.attack_unmarked,
             icon_pair(icons.attack_unmarked, icons.attack_unmarked_selected))) {
    // Unlike the other five, this button toggles, so a second click turns the setting off again.
    unmarked = !unmarked;
  }
  // Without this return the intent would be sent on every frame, and also for a click on the mode
  // already selected.
  if (mode == hud.attack_mode && chase == hud.chase && unmarked == hud.attack_unmarked) return;
  hud.attack_mode = mode;
  hud.chase = chase;
  hud.attack_unmarked = unmarked;
  // The intent carries all three settings even when one changed: Balanced clicked in mode 0 while
  // chasing sends mode 1 with chase still true.
  intents.push_back(intent::SetFightModes{mode, chase, unmarked});
}

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] Equipment
// -----------------------------------------------------------------------------

void draw_inventory_window(ui::GameHud& hud, const InventoryView& view, float& opacity, bool& close_requested,
                           std::vector<UiIntent>& intents) {
  const ui::ScopedOpacity fade(content_opacity(opacity));
  title_bar_with_opacity_menu("Inventory", "inventory_opacity_menu", opacity, close_requested);

  // Read after the title bar and before the slots move the cursor, because every position in the
  // body is relative to this point.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();

  // The look chord: once used, nothing acts again until both buttons are up.
  const bool primary = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  const bool secondary = ImGui::IsMouseDown(ImGuiMouseButton_Right);
  LookChord chord;
  chord.down = primary && secondary;
  // used_before keeps the old flag for this frame even when the next line clears `used`. In the
  // frame where the last button comes up, the slots therefore still ignore that release, and
  // clicks work again from the following frame.
  chord.used_before = hud.look_chord_used;
  chord.used = (primary || secondary) ? hud.look_chord_used : false;

  const ItemPictures pictures{hud.item_first_sprites, hud.item_patterns, view.composed_icons};
  for (const SlotPlace& place : k_equipment_grid) {
    const ImVec2 min = at(origin, place.x, place.y);
    // The slot lays itself out at the cursor.
    ImGui::SetCursorScreenPos(min);
    const auto tier = view.tiers.find(place.slot);
    const bool in_forge = std::ranges::find(view.in_forge, place.slot) != view.in_forge.end();
    std::optional<SlotItem> cell = view.cells[place.slot];
    // The cell is a copy, so the added highlight lasts for this drawing and leaves the view alone.
    // An unset forge target equals no slot.
    if (cell && view.forge_target == place.slot) cell->highlight = true;
    const HudResponse response = draw_inventory_slot(
        pictures, hud.slot_placeholders, min, ImVec2(min.x + k_slot, min.y + k_slot), place.slot, cell,
        tier == view.tiers.end() ? std::nullopt : std::optional<std::uint32_t>(tier->second), in_forge, chord, intents);
    // The backpack opens on a plain secondary click; with Ctrl the slot has opened the item's menu.
    if (place.slot == 2 && response.secondary_clicked && !ImGui::GetIO().KeyCtrl) {
      // The slot reports this click only when it holds an item, and it sends no UseItem for slot 2
      // itself.
      intents.push_back(intent::OpenBackpack{});
    }
  }
  // Stored after the loop, since any of the slots may have set it through the shared chord.
  hud.look_chord_used = chord.used;

  const ImVec2 badge_min = at(origin, 0, 160);
  const ImVec2 badge_max = at(origin, 44, 194);
  const ImVec2 cap_min = at(origin, 106, 160);
  const ImVec2 cap_max = at(origin, 150, 194);
  draw_box(painter, badge_min, badge_max);
  draw_box(painter, cap_min, cap_max);
  draw_capacity(painter, cap_min, cap_max, view.capacity);
  draw_badges(painter, origin,
              inventory_badges(view.party_shield, view.skull, view.conditions, hud.shield_icons, hud.skull_icons,
                               hud.condition_icons));
  draw_combat_buttons(hud, origin, intents);
  // The area the body takes, and so at least 212 points of width.
  ImGui::SetCursorScreenPos(origin);
  // The two boxes are plain draw-list shapes that the layout does not see, so this item reserves
  // the space down to their bottom edge.
  ImGui::Dummy(ImVec2(k_area_width, k_area_height));
}

// -----------------------------------------------------------------------------
// [SECTION] Skills window
// -----------------------------------------------------------------------------

void draw_skills_window(ui::GameHud& hud, const HudStatistics& statistics, std::chrono::steady_clock::time_point now,
                        float& opacity, bool& close_requested) {
  const ui::ScopedOpacity fade(content_opacity(opacity));
  title_bar_with_opacity_menu("Skills", "skills_opacity_menu", opacity, close_requested);
  // Pushed before the child begins so that the rows inside it are 6 points apart; the horizontal
  // spacing keeps its value.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
  if (ImGui::BeginChild("skills_scroll")) {
    draw_skills_panel(hud, statistics, now);
  }
  // EndChild is due even when BeginChild returned false, and the pop must match the push above, so
  // neither belongs inside the condition.
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace kavra::app::hud
