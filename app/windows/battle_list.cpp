/*
 * Turns the game's creature table into the rows of the battle panel and draws them with the sort
 * and filter controls. Each frame battle_list_window_body draws the controls first, so a change
 * made there already shapes the rows below. The rows come from visible_creatures, get their
 * numbers in update_appearances, are put in order by sort_battle_rows and are drawn one at a time.
 * Sort, filter, opacity and appearance numbers belong to the caller and are changed through
 * references in the inputs. Clicks on rows and player ids lacking a vocation are only recorded in
 * the outputs; nothing here talks to the server.
 */
#include "app/windows/battle_list.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "app/frame/ui_context_services.hpp"
#include "app/windows/menu_place.hpp"
#include "app/windows/panel_frame.hpp"
#include "app/windows/side_panel_window.hpp"
#include "ui/glyph_text.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

// Reorders a 0xAARRGGBB colour into ImGui's packing: 0xffe04040 gives red 0xe0, green 0x40, blue
// 0x40 and alpha 0xff.
constexpr ImU32 argb(std::uint32_t c) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24); }

constexpr float k_row_height = 22.0f;
constexpr float k_text_size = 11.0f;
constexpr const char* k_window_menu = "battle_window_menu";
constexpr const char* k_filter_menu = "battle_filter_menu";

ImFont* font_or_current(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

float text_width(ImFont* font, std::string_view text) { return text_width_in_font(text, *font, k_text_size); }

// Any leaves the switch and reaches the final return, so it passes every creature.
bool skull_passes(const net::CreatureInfo& creature, ui::SkullFilter skull) {
  switch (skull) {
    case ui::SkullFilter::With:
      return creature.skull != 0;
    case ui::SkullFilter::Without:
      return creature.skull == 0;
    case ui::SkullFilter::Any:
      break;
  }
  return true;
}

struct SortButton {
  const char* label;
  std::uint8_t column;
  const char* tooltip;
};

// The labels double as ImGui ids and must differ from each other. The column numbers are the ones
// cycle_battle_sort stores, and column 0 has to stay first because battle_sort_header starts the
// line with it.
constexpr SortButton k_sort_buttons[] = {
    {"HP", 0, "Sort by health \xE2\x80\x94 click again for descending, a third time to restore appearance order"},
    {"Dist", 1,
     "Sort by distance (SQM) \xE2\x80\x94 click again for descending, a third time to restore appearance order"},
    {"Name", 2, "Sort by name \xE2\x80\x94 click again for descending, a third time to restore appearance order"},
};

// Lays one invisible button over the whole row to take the pointer, then paints everything on top
// through the draw list. Painting does not move the layout cursor, so the button alone sets the
// row's height.
void draw_row(const BattleListInputs& in, BattleListOutputs& out, const net::CreatureInfo& creature) {
  // Every row uses the same button label; the creature id on the id stack keeps their clicks
  // apart.
  ImGui::PushID(static_cast<int>(creature.id));
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // ImGui does not accept a button of zero width, hence the floor of one point in a collapsed
  // panel.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const bool clicked = ImGui::InvisibleButton("##battle_row", ImVec2(width, k_row_height));
  const bool hovered = ImGui::IsItemHovered();
  ui::note_item("battle_row " + std::to_string(creature.id));
  ImGui::PopID();
  const float x = min.x;
  const float y = min.y;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(min, ImVec2(x + width, y + k_row_height), argb(0xff232323));

  // Marks: the attack target before the follow target, each lighter while highlighted.
  if (hovered) out.highlighted = creature.id;
  // Pointing at the creature in the game view lights its row too. An empty optional equals no id,
  // so no separate check is needed here or for the two targets below.
  const bool highlighted = hovered || in.hovered == creature.id;
  std::optional<std::uint32_t> outline;
  if (in.attack_target == creature.id) {
    outline = highlighted ? 0xfff8a4a4 : 0xffe04040;
  } else if (in.follow_target == creature.id) {
    outline = highlighted ? 0xffb4f8b4 : 0xff40e040;
  } else if (highlighted) {
    outline = 0xfff8f8f8;
  }
  if (outline) painter.AddRect(ImVec2(x + 1.0f, y + 1.0f), ImVec2(x + 21.0f, y + 21.0f), argb(*outline), 0.0f, 0, 2.0f);

  if (in.portrait) in.portrait(painter, creature, ImVec2(x + 2.0f, y + 2.0f), ImVec2(x + 20.0f, y + 20.0f));

  const std::optional<std::uint32_t> rarity = rarity_dot_colour(creature.creature_flag);
  if (rarity) {
    const ImVec2 centre(x + 26.0f, y + 8.05f);
    painter.AddCircleFilled(centre, 3.0f, argb(*rarity));
    painter.AddCircle(centre, 3.0f, IM_COL32(0, 0, 0, 255), 0, 1.0f);
  }

  ImFont* font = font_or_current(in.font);
  // The dot moves the name nine points to the right, and the smaller limit makes up for it: 32 +
  // 101 and 23 + 110 both end at 133.
  const float max_width = creature.creature_flag != 0 ? 101.0f : 110.0f;
  const std::string name =
      shortened_name(creature.name, max_width, [font](std::string_view text) { return text_width(font, text); });
  const ImVec2 name_at(x + (rarity ? 32.0f : 23.0f), y + 2.0f);
  painter.AddText(font, k_text_size, name_at, argb(rarity.value_or(0xffb0b0b0)), name.data(),
                  name.data() + name.size());
  ui::note_rect("battle_name " + name, name_at, ImVec2(name_at.x + text_width(font, name), name_at.y + k_text_size));

  painter.AddRectFilled(ImVec2(x + 23.0f, y + 14.0f), ImVec2(x + 145.0f, y + 19.0f), IM_COL32(0, 0, 0, 255));
  // The black box is 122 by 5 points and the bar at most 120 by 3, which leaves a one-point black
  // edge around a full bar.
  const float bar = health_bar_length(creature.health);
  painter.AddRectFilled(ImVec2(x + 24.0f, y + 15.0f), ImVec2(x + 24.0f + bar, y + 18.0f),
                        argb(health_bar_colour(creature.health)));

  // A waiting use-with takes the click for itself, so choosing its target does not also start or
  // stop an attack.
  if (clicked) {
    if (in.use_with_waiting) {
      out.use_with_target = creature.id;
    } else {
      out.attack_toggle = creature.id;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Listing
// ---------------------------------------------------------------------------------------------

bool battle_filter_matches(const net::CreatureInfo& creature, const BattleFilter& filter,
                           const KnownVocations& vocations, const AskedIds& asked,
                           std::vector<std::uint32_t>& needing_details) {
  const bool skull = skull_passes(creature, filter.skull);
  // Monsters never reach the vocation lookup, so no details are requested for them and the
  // vocation boxes do not hide them.
  if (creature.id >= k_first_monster_id) return filter.show_monsters && skull;
  const auto known = vocations.find(creature.id);
  if (known == vocations.end()) {
    // The id is noted before the player and skull boxes are applied, so even a player they hide
    // gets its vocation looked up.
    if (!asked.contains(creature.id)) needing_details.push_back(creature.id);
    return filter.show_players && skull;
  }
  // The size test comes first because it also guards the index: a vocation number past the last
  // box passes instead of reading outside the array.
  const bool vocation = known->second >= filter.vocations.size() || filter.vocations[known->second];
  return filter.show_players && skull && vocation;
}

// The returned pointers point into the table, so they hold only while those entries stay in it;
// use them within the frame and do not store them.
std::vector<const net::CreatureInfo*> visible_creatures(const CreatureTable& table,
                                                        std::span<const std::uint32_t> order, std::uint8_t floor,
                                                        const std::optional<BattleView>& view,
                                                        const BattleFilter& filter, const KnownVocations& vocations,
                                                        const AskedIds& asked,
                                                        std::vector<std::uint32_t>& needing_details) {
  std::vector<const net::CreatureInfo*> listed;
  if (!view) return listed;
  for (const std::uint32_t id : order) {
    const auto found = table.find(id);
    // The order may name a creature the table does not hold; such an id is skipped.
    if (found == table.end()) continue;
    const net::CreatureInfo& creature = found->second;
    // Read as signed, ids from 0x80000000 on turn negative, so one comparison drops them all.
    if (static_cast<std::int32_t>(creature.id) < 0) continue;
    if (static_cast<std::uint8_t>(creature.position.z) != floor) continue;
    // A tile is 32 world pixels wide and 16 reaches its middle. With the camera at 3216, zoom 2,
    // left 10 and width 400, tile 100 has its middle at 3216 and lands on 210, the view's centre;
    // tile 101 lands on 274.
    const float sx = (static_cast<float>(creature.position.x) * 32.0f + 16.0f - view->camera[0]) * view->zoom +
                     view->left + view->width / 2.0f;
    const float sy = (static_cast<float>(creature.position.y) * 32.0f + 16.0f - view->camera[1]) * view->zoom +
                     view->top + view->height / 2.0f;
    if (!(view->left <= sx && sx <= view->left + view->width && view->top <= sy && sy <= view->top + view->height)) {
      continue;
    }
    if (creature.id >= k_first_monster_id && creature.outfit.invisible) continue;
    // The filter runs last because it has a side effect: only creatures that passed the floor and
    // view tests can add to needing_details.
    if (battle_filter_matches(creature, filter, vocations, asked, needing_details)) listed.push_back(&creature);
  }
  return listed;
}

// With next at 0, listing 5 and 9 gives them 0 and 1. If the next list is 9 and 7, then 5 is
// forgotten, 9 keeps 1 and 7 gets 2. A creature that drops out and returns therefore counts as new
// and gets a higher number.
void update_appearances(AppearanceTable& appearances, std::uint64_t& next,
                        std::span<const net::CreatureInfo* const> listed) {
  std::erase_if(appearances, [&](const auto& entry) {
    return std::ranges::none_of(listed, [&](const net::CreatureInfo* c) { return c->id == entry.first; });
  });
  for (const net::CreatureInfo* creature : listed) {
    // try_emplace leaves an existing number alone, and the counter moves only when an entry was
    // really added, so no number is given out twice.
    if (appearances.try_emplace(creature->id, next).second) ++next;
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Order and sort buttons
// ---------------------------------------------------------------------------------------------

void sort_battle_rows(std::vector<const net::CreatureInfo*>& rows, const BattleSort& sort, const core::Position& player,
                      const AppearanceTable& appearances) {
  const std::optional<ui::BattleSortKey> key = battle_sort_key(sort);
  const bool ascending = sort.direction == 0;
  // The comparison must stay strict (below zero, not equal), as std::stable_sort requires; rows
  // that compare equal keep the order visible_creatures gave them.
  std::stable_sort(rows.begin(), rows.end(), [&](const net::CreatureInfo* a, const net::CreatureInfo* b) {
    return battle_order(*a, *b, key, ascending, player, appearances) < 0;
  });
}

// Three clicks on column 1 from the unsorted state give {1, 0}, then {1, 1}, then
// {k_no_battle_sort, 0}. Direction 0 is ascending, and a new column always starts there.
void cycle_battle_sort(BattleSort& sort, std::uint8_t column) {
  if (sort.key != column) {
    sort = {column, 0};
  } else if (sort.direction == 0) {
    sort.direction = 1;
  } else {
    sort = {k_no_battle_sort, 0};
  }
}

void battle_sort_header(BattleSort& sort) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Three equal buttons share what two gaps leave over: 112 points with a spacing of 8 give (112 -
  // 16) / 3 = 32 each.
  const float width = (ImGui::GetContentRegionAvail().x - 2.0f * style.ItemSpacing.x) / 3.0f;
  ImFont* font = ImGui::GetFont();
  for (const SortButton& button : k_sort_buttons) {
    if (button.column != 0) ImGui::SameLine();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(std::max(width, 1.0f), 18.0f);
    // Only the hit area is an ImGui item; the face, border, label and arrow are painted by hand
    // below, in the style's own colours, so that the small text size and the arrow can be used.
    const bool clicked = ImGui::InvisibleButton(button.label, size);
    ui::note_item(button.label);
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    const bool selected = sort.key == button.column;
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImGuiCol fill = held ? ImGuiCol_ButtonActive : hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
    // The sort column borrows the header colours, which sets it apart while it still reacts to
    // hovering and pressing.
    if (selected) fill = held ? ImGuiCol_HeaderActive : hovered ? ImGuiCol_HeaderHovered : ImGuiCol_Header;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    painter.AddRectFilled(min, max, ImGui::GetColorU32(fill), style.FrameRounding);
    if (style.FrameBorderSize > 0.0f) {
      painter.AddRect(min, max, ImGui::GetColorU32(ImGuiCol_Border), style.FrameRounding, 0, style.FrameBorderSize);
    }
    const ImU32 label_colour = ImGui::GetColorU32(ImGuiCol_Text);
    const ImVec2 label = font->CalcTextSizeA(k_text_size, FLT_MAX, 0.0f, button.label);
    painter.AddText(font, k_text_size, ImVec2((min.x + max.x - label.x) / 2.0f, (min.y + max.y - label.y) / 2.0f),
                    label_colour, button.label);
    if (selected) {
      const float cx = max.x - 7.0f;
      const float cy = (min.y + max.y) / 2.0f;
      // The arrow points up for ascending and down for descending.
      if (sort.direction == 0) {
        painter.AddTriangleFilled(ImVec2(cx - 3.5f, cy + 2.5f), ImVec2(cx + 3.5f, cy + 2.5f), ImVec2(cx, cy - 2.5f),
                                  label_colour);
      } else {
        painter.AddTriangleFilled(ImVec2(cx - 3.5f, cy - 2.5f), ImVec2(cx, cy + 2.5f), ImVec2(cx + 3.5f, cy - 2.5f),
                                  label_colour);
      }
    }
    if (hovered) ui::hover_text(button.tooltip);
    // The click is applied after this button is painted, so its own look changes on the next
    // frame, while the buttons to its right already see the new sort in this one.
    if (clicked) cycle_battle_sort(sort, button.column);
  }
}

void battle_filter_button(const ImVec2& bar_min, const ImVec2& bar_max, BattleFilter& filter) {
  const float cy = (bar_min.y + bar_max.y) / 2.0f;
  // An 18-point square centred on the bar's height, ending 22 points short of its right edge: a
  // bar ending at 200 puts it from 160 to 178.
  const ImRect square(ImVec2(bar_max.x - 40.0f, cy - 9.0f), ImVec2(bar_max.x - 22.0f, cy + 9.0f));
  const ImGuiID id = ImGui::GetID("battle_filter_button");
  bool hovered = false;
  bool clicked = false;
  // The item is added without ItemSize, so the layout cursor stays put and the title bar can be
  // drawn over the same strip. ItemAdd returns false when the square is clipped, and then both
  // flags stay false.
  if (ImGui::ItemAdd(square, id)) {
    bool held = false;
    clicked = ImGui::ButtonBehavior(square, id, &hovered, &held);
  }
  ui::note_item("battle_filter_button");
  // Any departure from the default filter tints the button, so the user can see why creatures may
  // be missing from the list.
  const bool default_filter = filter == BattleFilter{};
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(square.Min, square.Max,
                        argb(!default_filter ? 0xff466ea0
                             : hovered       ? 0xff5a5a5a
                                             : 0xff3c3c3c),
                        2.0f);
  for (const float dy : {-4.0f, 0.0f, 4.0f}) {
    const float line_y = square.GetCenter().y + dy;
    painter.AddLine(ImVec2(square.Min.x + 4.0f, line_y), ImVec2(square.Max.x - 4.0f, line_y),
                    IM_COL32(255, 255, 255, 255), 1.5f);
  }
  if (hovered) ui::hover_text("Filters");
  // OpenPopup and BeginPopup must run at the same level of the id stack, or the name resolves to
  // two different ids and the menu never opens.
  if (clicked) ImGui::OpenPopup(k_filter_menu);
  place_next_popup(k_filter_menu, square);
  if (ImGui::BeginPopup(k_filter_menu)) {
    battle_filter_menu(filter);
    ImGui::EndPopup();
  }
}

void battle_filter_menu(BattleFilter& filter) {
  // An item of no height that only keeps the menu at least 150 points wide.
  ImGui::Dummy(ImVec2(150.0f, 0.0f));
  ImGui::TextUnformatted("Show");
  ImGui::Checkbox("Players", &filter.show_players);
  ui::note_item("Players");
  ImGui::Checkbox("Monsters", &filter.show_monsters);
  ui::note_item("Monsters");
  ImGui::Separator();
  ImGui::TextUnformatted("Skull");
  constexpr std::pair<const char*, ui::SkullFilter> k_skulls[] = {{"Any", ui::SkullFilter::Any},
                                                                  {"With skull", ui::SkullFilter::With},
                                                                  {"Without skull", ui::SkullFilter::Without}};
  for (const auto& [label, value] : k_skulls) {
    if (ImGui::RadioButton(label, filter.skull == value)) filter.skull = value;
    ui::note_item(label);
  }
  ImGui::Separator();
  ImGui::TextUnformatted("Vocation (players)");
  constexpr const char* k_vocations[] = {"No vocation", "Sorcerer", "Druid", "Paladin", "Knight"};
  // The box index is the vocation number battle_filter_matches looks up, so the labels must keep
  // that order and there must be one for each box.
  for (std::size_t i = 0; i < filter.vocations.size(); ++i) {
    ImGui::Checkbox(k_vocations[i], &filter.vocations[i]);
    ui::note_item(k_vocations[i]);
  }
  ImGui::Separator();
  if (ImGui::Button("Reset filters")) filter = BattleFilter{};
  ui::note_item("Reset filters");
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------

std::string shortened_name(std::string_view name, float max_width,
                           const std::function<float(std::string_view)>& width_of) {
  // The name's drawn form, read no further than a name shows or than the first character that no
  // longer fits: a server's name of thousands of characters is measured a few characters at a time.
  std::string drawn;
  // Cutting at these byte offsets keeps a character of several bytes from being split.
  std::array<std::size_t, ui::kNameChars> ends{};  // where each character read ends in `drawn`
  std::size_t count = 0;
  bool whole = true;
  ui::DrawnChars chars(name);
  while (chars.next()) {
    // Tested before the character is added, so a name of exactly kNameChars characters can still
    // come back whole; one more marks it as cut.
    if (count == ends.size()) {
      whole = false;
      break;
    }
    drawn += chars.utf8();
    ends[count++] = drawn.size();
    // Measures the whole text so far, not the single character. The character that overflows is
    // already counted in `ends`, which is why the search below starts one lower.
    if (width_of(drawn) > max_width) {
      whole = false;
      break;
    }
  }
  if (whole) return drawn;
  // The longest start of fewer characters that fits with "..." after it.
  for (std::size_t keep = count - 1; keep > 0; --keep) {
    // With 10 points per character, dots included, and a limit of 50, "abcdefg" stops at its sixth
    // character. Five, four and three characters plus dots measure 80, 70 and 60, so "ab..." at 50
    // is returned.
    std::string candidate = drawn.substr(0, ends[keep - 1]);
    candidate += "...";
    if (width_of(candidate) <= max_width) return candidate;
  }
  return "...";
}

// 50 percent gives 60 points; values above 100 are held at 120 so the bar stays inside its box.
float health_bar_length(std::uint8_t percent) { return 120.0f * std::min(1.0f, static_cast<float>(percent) / 100.0f); }

// The tests run from the highest threshold down and the first match wins, so 94 gets the second
// colour; their order must not change.
std::uint32_t health_bar_colour(std::uint8_t percent) {
  if (percent >= 95) return 0xff00c000;
  if (percent >= 60) return 0xff60c060;
  if (percent >= 30) return 0xffc0c000;
  if (percent >= 10) return 0xffc03030;
  if (percent >= 4) return 0xffc00000;
  return 0xff600000;
}

std::optional<std::uint32_t> rarity_dot_colour(std::uint8_t tier) {
  constexpr std::uint32_t k_colours[] = {0xff54cc5b, 0xff4c8ef2, 0xffa360ea, 0xfff28c33, 0xffffd13f};
  // Also guards the index below: tier 0 would read before the array and tier 6 past its end.
  if (tier < 1 || tier > 5) return std::nullopt;
  return k_colours[tier - 1];
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Window body
// ---------------------------------------------------------------------------------------------

void battle_list_rows(const BattleListInputs& in, BattleListOutputs& out) {
  std::vector<const net::CreatureInfo*> rows = visible_creatures(in.creatures, in.order, in.floor, in.view, in.filter,
                                                                 in.vocations, in.asked, out.needing_details);
  // Must come before the sort, which reads these numbers, and before the early return, so that an
  // empty list also clears the table. The counter is not reset then.
  update_appearances(in.appearances, in.next_appearance, rows);
  sort_battle_rows(rows, in.sort, in.player, in.appearances);
  if (rows.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, argb(0xff8c8c8c));
    ImGui::TextUnformatted("No creatures");
    ImGui::PopStyleColor();
    ui::note_item("No creatures");
    return;
  }
  for (const net::CreatureInfo* creature : rows) draw_row(in, out, *creature);
}

void battle_list_window_body(const BattleListInputs& in, BattleListOutputs& out) {
  // A saved opacity that is infinite or not a number falls back to fully opaque; the scope covers
  // the whole body.
  const ui::ScopedOpacity fade(std::isfinite(in.opacity) ? in.opacity : 1.0f);

  // The filter button goes in before the bar under it so that it, not the bar, takes the pointer.
  const ImVec2 bar_min = ImGui::GetCursorScreenPos();
  const ImVec2 bar_max(bar_min.x + std::max(ImGui::GetContentRegionAvail().x, 1.0f), bar_min.y + 22.0f);
  battle_filter_button(bar_min, bar_max, in.filter);
  const PanelTitleBar bar = panel_title_bar(std::nullopt, "Battle");
  out.closed = bar.close_clicked;
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(k_window_menu);
  if (ImGui::BeginPopup(k_window_menu)) {
    window_menu(in.opacity);
    ImGui::EndPopup();
  }

  battle_sort_header(in.sort);
  ImGui::Separator();
  // end_panel_rows is called whether or not the rows were begun; keep it outside the condition.
  if (begin_panel_rows("battle_rows")) battle_list_rows(in, out);
  end_panel_rows();
}

}  // namespace kavra::app
