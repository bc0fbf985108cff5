/*
 * Draws one creature's page from top to bottom, from the state as it is on this frame. page_column
 * fixes the horizontal extent; rows take their height through reserve or as wrapped text, which
 * moves the toolkit's cursor on, and reserved rows are then painted into the window's draw list.
 * draw_bestiary_detail looks the selected name up in the bestiary list and then in the details,
 * where optional parts that are absent become a line saying when they are revealed. Clicks change
 * the shared state through toggle_tracked and go_to_task.
 */
#include "app/cyclopedia/bestiary_page.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/cyclopedia/bestiary_texts.hpp"
#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_pieces.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

// The page's column: x0 .. x0 + width, laid out downwards from the toolkit's cursor.
struct Column {
  float x0 = 0.0f;
  float width = 0.0f;
  float x1() const { return x0 + width; }
};

// The page's column: from the pane's left edge to 8 points short of the scroll area's content edge.
// While the area shows its scrollbar that edge lies left of it, so the values aligned against the
// column's right edge stay clear of the bar.
Column page_column(const WidgetRect& rect) {
  // GetWindowContentRegionMax is relative to the window, so the window's position turns it into a
  // screen coordinate like those of rect.
  const float content_right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float right = std::min(rect.max_x, content_right) - 8;
  // With rect from 100 to 304 and the content edge at 290, right is 282 and the width 182. The
  // floor of 1 keeps the width positive in a very narrow pane.
  return Column{rect.min_x, std::max(right - rect.min_x, 1.0f)};
}

// Reserves width × height at the cursor and returns where it went.
WidgetRect reserve(const Column& column, float height) {
  // Painting into the draw list does not move the cursor, so the Dummy is what pushes the next row
  // down and makes the scroll area count this height. The position has to be read before it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(column.width, height));
  return WidgetRect{at.x, at.y, at.x + column.width, at.y + height};
}

void label(const Column& column, std::string_view text, float size, ImU32 colour) {
  // The wrap position is taken relative to the window, while x1 is a screen coordinate, hence the
  // subtraction.
  ImGui::PushTextWrapPos(column.x1() - ImGui::GetWindowPos().x);
  ui::sized_label(text, size, cp::argb(colour));
  ImGui::PopTextWrapPos();
}

void caption(const Column& column, std::string_view text) { label(column, text, 11.5f, cp::k_dim); }

void section(const Column& column, std::string_view title) { ui::divider_caption(column.x0, column.x1(), title); }

// A key at the left in grey and a value against the column's right edge, both at 12 points.
void key_value(const Column& column, std::string_view key, std::string_view value, ImU32 colour) {
  const WidgetRect row = reserve(column, ImGui::GetFrameHeight());
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float cy = (row.min_y + row.max_y) / 2;
  cp::text_at(painter, ImVec2(row.min_x, cy), ui::kLeftCentre, key, 12, cp::k_grey);
  cp::text_at(painter, ImVec2(row.max_x, cy), ui::kRightCentre, value, 12, colour);
}

// Rows 4 points apart, the block followed by the page's usual spacing.
template <class Rows>
void row_block(Rows&& rows) {
  // The group makes the rows one item. The style is popped before EndGroup, which adds the spacing
  // after the block, so that gap is the page's 10 points and not 4.
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 4));
  rows();
  ImGui::PopStyleVar();
  ImGui::EndGroup();
}

void header_box(const Column& column, const net::BestiaryEntry& entry, bool complete,
                const CyclopediaPictures& pictures) {
  const WidgetRect box = reserve(column, 112);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  cp::fill(painter, box, cp::k_well, 4.0f);
  cp::outline(painter, box, complete ? 0xb3347d98 : cp::k_rule, 4.0f);
  // Without a portrait source, or when it has no picture for this look, the empty box stays and
  // the layout below does not move.
  if (!pictures.portraits) return;
  if (const std::optional<PortraitPicture> picture = pictures.portraits(entry.look)) {
    const WidgetRect inner{box.min_x + 8, box.min_y + 8, box.max_x - 8, box.max_y - 8};
    cp::draw_portrait(painter, inner, *picture, 3.0f, entry.kills != 0 ? cp::k_white : cp::k_dimmed_picture);
  }
}

void track_box(CyclopediaState& state, const Column& column, const std::string& name, std::size_t index) {
  const WidgetRect row = reserve(column, 20);
  const ui::WidgetResponse response = ui::click_area(row, ui::WidgetId("bestiary_track", index), "Track kills");
  // Read before the click is applied at the end, so the tick changes on the frame after the click.
  const bool tracked = std::ranges::find(state.tracked_creatures, name) != state.tracked_creatures.end();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float cy = (row.min_y + row.max_y) / 2;
  const float x0 = row.min_x;
  const WidgetRect box{x0, cy - 7, x0 + 14, cy + 7};
  cp::fill(painter, box, cp::k_well, 2.0f);
  cp::outline(painter, box, response.hovered ? cp::k_gold : 0xff3a3a3a, 2.0f);
  if (tracked) {
    const ImVec2 mark[] = {ImVec2(x0 + 3, cy), ImVec2(x0 + 6, cy + 3.5f), ImVec2(x0 + 11, cy - 3.5f)};
    painter.AddPolyline(mark, 3, cp::k_gold, ImDrawFlags_None, 2.0f);
  }
  ui::paint_text_at(painter, ImVec2(x0 + 21, cy), ui::kLeftCentre, "Track kills", 12,
                    cp::argb(tracked ? cp::k_accent : cp::k_text));
  if (response.hovered) ui::hover_text("Shows its progress in the Kill Tracker window");
  if (response.clicked) toggle_tracked(state, name);
}

void creature_section(const Column& column, const net::BestiaryDetail& detail, std::uint32_t t) {
  // An absent statistics block means not revealed yet, and the threshold shown is worked out from
  // this creature's own kills to complete.
  if (!detail.statistics) {
    caption(column, "Health and speed: revealed at " + hud::format_thousands(stats_revealed_at(t)) + " kills.");
    return;
  }
  const net::BestiaryStatistics& stats = *detail.statistics;
  row_block([&] {
    key_value(column, "Health", hud::format_thousands(stats.health), cp::k_text);
    key_value(column, "Speed", std::to_string(stats.speed), cp::k_text);
    key_value(column, "Pushes items", stats.pushes_items ? "Yes" : "No", cp::k_text);
    key_value(column, "Pushes creatures", stats.pushes_creatures ? "Yes" : "No", cp::k_text);
  });
}

void loot_section(const Column& column, const net::BestiaryDetail& detail, std::uint32_t t,
                  const CyclopediaPictures& pictures) {
  // Absent and empty differ: no list means the loot is still hidden, an empty list means it is
  // known to be nothing.
  if (!detail.loot) {
    caption(column, "Loot and chances: revealed at " + hud::format_thousands(loot_revealed_at(t)) + " kills.");
    return;
  }
  if (detail.loot->empty()) {
    caption(column, "It carries nothing.");
    return;
  }
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  for (const net::LootEntry& loot : *detail.loot) {
    const WidgetRect row = reserve(column, 24);
    if (pictures.item_icons) {
      if (const std::optional<ui::IconTexture> icon = pictures.item_icons(loot.item_id)) {
        const auto [from, to] =
            item_icon_rect(loot.item_id, ImVec2(row.min_x, row.min_y), ImVec2(row.min_x + 24, row.min_y + 24));
        painter.AddImage(icon->texture_id, from, to, ImVec2(icon->uv[0], icon->uv[1]),
                         ImVec2(icon->uv[2], icon->uv[3]));
      }
    }
    const float cy = (row.min_y + row.max_y) / 2;
    const std::string chance = chance_text(loot.chance);
    // The chance goes first because its measured width limits the name: in a row from 0 to 204
    // with a chance 40 wide, the name gets 30 to 158. The 30 leaves room for the icon and is kept
    // when there is none, so the names stay aligned.
    const float chance_width = cp::text_at(painter, ImVec2(row.max_x, cy), ui::kRightCentre, chance, 12, cp::k_accent);
    cp::text_in(painter, WidgetRect{row.min_x + 30, row.min_y, row.max_x - chance_width - 6, row.max_y},
                ui::kLeftCentre, loot_label(loot.item_name, loot.maximum_count), 12, cp::k_text);
  }
}

void modifier_section(const Column& column, const net::BestiaryDetail& detail) {
  if (!detail.modifiers) {
    caption(column, "Revealed when the entry is complete.");
    return;
  }
  if (detail.modifiers->empty()) {
    caption(column, "Nothing special: every damage type hurts it fully.");
    return;
  }
  row_block([&] {
    for (const net::DamageModifier& modifier : *detail.modifiers) {
      const ColouredText value = modifier_text(modifier.value);
      key_value(column, modifier.damage_type, value.text, value.colour);
    }
  });
}

void task_section(CyclopediaState& state, const Column& column, const std::string& name) {
  section(column, "KILL TASK");
  const net::KillTask* task = task_covering(state, name);
  // task_text gets a null task as well, so a creature without a task still has its line; only the
  // button needs a task.
  const ColouredText line = task_text(task);
  label(column, line.text, 12, line.colour);
  if (task == nullptr) return;
  const WidgetRect row = reserve(column, 30);
  if (cp::button(row, "bestiary_go_task", "Go to task", true, ui::kTabFontNormal)) go_to_task(state, name);
}

}  // namespace

void draw_bestiary_detail(CyclopediaState& state, const ui::WidgetRect& rect, const CyclopediaPictures& pictures) {
  const Column column = page_column(rect);
  // Both ways out of this function have to pop this style, or the spacing would leak into what is
  // drawn next.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 10));
  // With nothing selected, or a selected name that is not in the list, entry is the end iterator
  // and the hint is drawn instead.
  const auto entry = state.selected_creature
                         ? std::ranges::find(state.bestiary, *state.selected_creature, &net::BestiaryEntry::name)
                         : state.bestiary.end();
  if (entry == state.bestiary.end()) {
    ImGui::Dummy(ImVec2(column.width, 24));
    const WidgetRect row = reserve(column, 16);
    cp::text_at(*ImGui::GetWindowDrawList(), ImVec2(column.x0 + column.width / 2, (row.min_y + row.max_y) / 2),
                ui::kCentre, "Select a creature to see its details.", 12, cp::k_dim);
    ImGui::PopStyleVar();
    return;
  }
  // The entry is copied: the controls below may change the state's lists.
  const net::BestiaryEntry shown = *entry;
  // Taken here while the iterator is still good; it gives the track box an id that depends on the
  // place in the list and not on the name.
  const std::size_t index = static_cast<std::size_t>(entry - state.bestiary.begin());
  const std::uint32_t k = shown.kills;
  const std::uint32_t t = shown.kills_to_complete;
  const bool complete = k >= t;

  header_box(column, shown, complete, pictures);
  label(column, shown.name, 15, complete ? cp::k_accent : 0xffc8e6ef);
  row_block([&] {
    const ColouredText difficulty = difficulty_text(t);
    key_value(column, "Difficulty", difficulty.text, difficulty.colour);
    key_value(column, "Experience", hud::format_thousands(shown.experience), cp::k_text);
    key_value(column, "Kills", hud::format_thousands(k), cp::k_text);
    key_value(column, "To complete", hud::format_thousands(t), cp::k_text);
  });
  const float fraction = kill_fraction(k, t);
  cp::progress_bar(*ImGui::GetWindowDrawList(), reserve(column, 8), fraction,
                   fraction >= 1.0f || complete ? cp::k_gold : cp::k_green);
  const ColouredText progress = progress_text(k, t);
  label(column, progress.text, 12, progress.colour);
  track_box(state, column, shown.name, index);

  section(column, "CREATURE");
  const auto detail = state.details.find(shown.name);
  // Tested before the lookup result: ask_selected_page sends no request for a creature without
  // kills, so "Loading..." would have nothing to wait for.
  if (k == 0) {
    caption(column, "Kill one to start learning about it.");
  } else if (detail == state.details.end()) {
    caption(column, "Loading...");
  } else {
    creature_section(column, detail->second, t);
    section(column, "LOOT");
    loot_section(column, detail->second, t, pictures);
    section(column, "STRENGTHS AND WEAKNESSES");
    modifier_section(column, detail->second);
    section(column, "HUNTER'S BONUS");
    // The bonus text depends on the kill counts alone, though it is shown only once the detail is
    // there.
    if (complete) {
      label(column, "You deal 5% more damage to it and take 5% less from it.", 12, cp::k_accent);
    } else {
      caption(column, "Complete the entry: 5% more damage to it, 5% less from it.");
    }
  }
  // Outside the branches above, so a creature never killed or still loading shows its kill task
  // too.
  task_section(state, column, shown.name);
  label(column, "A tiered creature counts as more kills: tier 1 counts 2, up to tier 5 counting 6.", 11, cp::k_dim);
  ImGui::PopStyleVar();
}

}  // namespace kavra::app
