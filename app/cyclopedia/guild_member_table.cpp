// The guild window's member table: a sortable header and one row per member, in the order the
// header chose, sorted again when the server's list or the order changes; a click on a row selects
// its member by name.
#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "app/cyclopedia/guild_paint.hpp"
#include "app/cyclopedia/guild_rules.hpp"
#include "app/cyclopedia/guild_window_parts.hpp"
#include "ui/hover_text.hpp"
#include "ui/list_orders.hpp"
#include "ui/short_text.hpp"

namespace kavra::app {

namespace {

namespace gp = guild_paint;

constexpr float k_row_height = 28.0f;
constexpr float k_cell_size = 13.0f;
// The VOCATION column's cells and title start this far inside it.
constexpr float k_vocation_inset = 14.0f;
// In the order of ui::kGuildHeader and guild_member_columns. Only the header reads these; row()
// names its alignments cell by cell, so a change here has to be repeated there.
constexpr std::array<ui::ColumnAlign, 5> k_align = {ui::ColumnAlign::Left, ui::ColumnAlign::Left,
                                                    ui::ColumnAlign::Right, ui::ColumnAlign::Left,
                                                    ui::ColumnAlign::Right};

// The labels are made before the clicks are handled. A click that changes state.sort therefore
// shows in the titles on the next frame, while the rows, which are checked after this call,
// already follow it in this one.
void header(GuildWindowState& state, const ui::WidgetRect& rect) {
  // The columns hold views of these labels, so the array has to live until the click areas are
  // done.
  std::array<ui::ShortText<32>, 5> labels;
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = ui::sort_header_label(ui::kGuildHeader[i], state.sort);
  const std::array<GuildColumnSpan, 5> spans = guild_member_columns(rect.min_x, rect.max_x - rect.min_x);
  std::array<ui::TableColumn, 5> columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    columns[i] = ui::TableColumn{spans[i].x0, spans[i].x1, labels[i].view(), k_align[i]};
  }
  ui::draw_table_header(*ImGui::GetWindowDrawList(), rect, columns);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ui::WidgetResponse cell = ui::click_area(ui::WidgetRect{spans[i].x0, rect.min_y, spans[i].x1, rect.max_y},
                                                   ui::WidgetId("guild_sort", i), labels[i].view());
    if (cell.hovered) ui::hover_text(ui::kSortHeaderHint);
    if (cell.clicked) ui::click_sort_header(state.sort, ui::kGuildHeader[i].column);
  }
  gp::line(ImVec2(rect.min_x, rect.max_y), ImVec2(rect.max_x, rect.max_y), gp::k_rule);
}

// The index is the row's place on screen, not the member's place in the guild's list, so a widget
// id stays with the place when sorting moves the members.
void row(const ui::GuildMember& member, const ui::WidgetRect& rect, std::size_t index,
         std::optional<std::string>& selected) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ui::WidgetResponse response =
      ui::click_area(rect, ui::WidgetId("guild_member", index), ui::ShortText<128>("member {}", member.name).view());
  // The selected fill wins over the hovered one.
  if (selected && *selected == member.name) {
    gp::fill(rect, gp::k_selected_row);
  } else if (response.hovered) {
    gp::fill(rect, gp::k_hovered_row);
  }
  // One pixel inside the row: the next row is painted later and its fill starts at rect.max_y,
  // where it would cover the line.
  gp::line(ImVec2(rect.min_x, rect.max_y - 1), ImVec2(rect.max_x, rect.max_y - 1), gp::k_row_line);

  const std::array<GuildColumnSpan, 5> spans = guild_member_columns(rect.min_x, rect.max_x - rect.min_x);
  const float cy = (rect.min_y + rect.max_y) / 2;
  // The inset moves only the left edge, so the right edge stays on the column's.
  const auto cell = [&](std::size_t column, float inset) {
    return ui::WidgetRect{spans[column].x0 + inset, rect.min_y, spans[column].x1, rect.max_y};
  };
  const ImU32 name_colour = member.rank == ui::kGuildRankLeader ? gp::k_gold : gp::k_text;
  ui::draw_header_label(painter, spans[0].x0, spans[0].x1, cy, member.name, gp::argb(name_colour),
                        ui::ColumnAlign::Left);
  ui::paint_text(painter, cell(1, 0), ui::kLeftCentre, member.rank_title, k_cell_size, gp::argb(gp::k_cell));
  ui::paint_text(painter, cell(2, 0), ui::kRightCentre, fmt::format("{}", member.level), k_cell_size,
                 gp::argb(gp::k_cell));
  ui::paint_text(painter, cell(3, k_vocation_inset), ui::kLeftCentre, member.vocation, k_cell_size,
                 gp::argb(gp::k_cell));
  ui::draw_header_label(painter, spans[4].x0, spans[4].x1, cy, member.online ? "Online" : "Offline",
                        gp::argb(member.online ? gp::k_online : gp::k_dim), ui::ColumnAlign::Right);

  // Handled after the painting, so a newly clicked row gets its fill on the next frame. The name
  // is copied, which lets the selection outlast this list of members.
  if (response.clicked) selected = member.name;
}

}  // namespace

// Each entry of `rows` is an index into `members` and must be below its size; nothing here checks
// it.
void draw_guild_member_list(std::span<const ui::GuildMember> members, std::span<const std::size_t> rows,
                            std::optional<std::string>& selected) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row 3 starts 84 below the origin (3 * 28). The origin is taken once, before any row moves
    // the cursor.
    const float top = origin.y + static_cast<float>(i) * k_row_height;
    row(members[rows[i]], ui::WidgetRect{origin.x, top, origin.x + width, top + k_row_height}, i, selected);
  }
  // The rows as one item of the scroll area, so that it scrolls over all of them.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, static_cast<float>(rows.size()) * k_row_height));
}

void draw_guild_member_table(GuildWindowState& state, const ui::InGuild& guild, const ui::WidgetRect& header_rect,
                             const ui::WidgetRect& rows_rect) {
  header(state, header_rect);
  // The kept order holds indexes into guild.members, so a changed count must rebuild it before
  // drawing, or an index could point past a shorter list. Emptying member_rows is enough to force
  // a new sort.
  if (state.member_rows_sort != state.sort || state.member_rows.size() != guild.members.size()) {
    ui::sort_guild_members(guild.members, state.sort, state.member_rows);
    state.member_rows_sort = state.sort;
  }

  ImGui::SetCursorScreenPos(ImVec2(rows_rect.min_x, rows_rect.min_y));
  // Both style changes are meant for the start of the child window alone and are popped in reverse
  // order right after it, so the rows are drawn with the caller's style. The transparent
  // background lets the guild window's own fill show through.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  const bool shown = ImGui::BeginChild(ui::WidgetId("guild_members").resolve(),
                                       ImVec2(rows_rect.max_x - rows_rect.min_x, rows_rect.max_y - rows_rect.min_y));
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // BeginChild returns false when nothing of the child is visible, which saves drawing the rows;
  // EndChild has to follow in both cases.
  if (shown) draw_guild_member_list(guild.members, state.member_rows, state.selected_member);
  ImGui::EndChild();
}

}  // namespace kavra::app
