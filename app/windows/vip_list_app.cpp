/*
 * Shows the VIP list, its dialogs and the ignore list, and carries out what their bodies report
 * once each window has ended. The VIP list opens a dialog by filling an optional in the shared VIP
 * state. That optional is both the dialog's working data and its open flag, so resetting it closes
 * the dialog. The act functions take the state they change as arguments instead of the whole App.
 */
#include "app/windows/vip_list_app.hpp"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/frame/keyed_tables.hpp"
#include "app/hud/chat_model.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/side_panel_window.hpp"
#include "core/text.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

bool escape_pressed(const App& app) { return app.frame_input.key_pressed(SDL_SCANCODE_ESCAPE); }

// The list `id` at its default place, or where the player left it in an earlier session of this run
// (the layout keeps no place for it).
SidePanelPlacement list_placement(const App& app, std::string_view id) {
  SidePanelPlacement placement = default_panel_placement(id);
  if (const std::optional<ui::Vec2f> kept = ui::waiting_place(app.window_places, ui::window_id(id))) {
    placement.position = ImVec2(kept->x, kept->y);
  }
  return placement;
}

// The list's small dialogs open in the middle of the screen, over the windows at its edges.
void centre_next_dialog() {
  // The condition applies the position only when the dialog appears, so the player can drag it
  // afterwards. The pivot of 0.5 puts the dialog's middle, not its corner, on the screen's centre.
  // It affects the next window begun, so call it directly before that.
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}

}  // namespace

void act_on_vip_list(const VipListOutputs& out, VipListTargets& targets, net::NetClient& net) {
  if (out.remove_vip) {
    net.remove_vip(*out.remove_vip);
    // The entry is also erased locally, so the row goes without waiting for an answer. It is
    // looked up by id because the drawn rows came from a sorted copy whose positions don't match
    // this list; an id no longer present is ignored.
    const auto found = std::ranges::find(targets.entries, *out.remove_vip, &net::VipEntry::creature_id);
    if (found != targets.entries.end()) targets.entries.erase(found);
  }
  if (out.copy_name) ImGui::SetClipboardText(out.copy_name->c_str());
  if (out.message_to && targets.chat != nullptr && targets.chat_window != nullptr) {
    hud::open_private_tab(*targets.chat, *targets.chat_window, *out.message_to);
  }
  // An empty string, unlike an empty optional, opens the dialog; text from a dialog already open
  // is replaced.
  if (out.add_vip) targets.state.add_vip_name = std::string();
  if (out.edit_icon) {
    const auto found = targets.icons.find(*out.edit_icon);
    targets.state.icon_edit =
        VipIconEdit{*out.edit_icon, found == targets.icons.end() ? std::uint8_t{0} : found->second};
  }
  if (out.open_ignore_list) targets.ignore_list_open = true;
  if (out.closed) targets.vip_list_open = false;
}

void act_on_add_vip(const AddVipOutputs& out, bool escape, bool window_closed, std::optional<std::string>& name,
                    net::NetClient& net) {
  if (!name) return;
  // Submitting wins over cancelling in the same frame. A name of blanks only sends nothing but
  // still closes the dialog.
  if (out.submit) {
    const std::string_view trimmed = core::trim(*name);
    // `trimmed` is a view into the name's own storage, so the request has to go out before the
    // reset below.
    if (!trimmed.empty()) net.add_vip(trimmed);
    name.reset();
  } else if (out.cancel || escape || window_closed) {
    name.reset();
  }
}

void act_on_vip_icon_edit(const VipIconOutputs& out, bool escape, bool window_closed, std::optional<VipIconEdit>& edit,
                          VipIconTable& icons) {
  if (!edit) return;
  // This asks whether a choice was made, not whether it is nonzero, so picking 0 also reaches the
  // table.
  if (out.chosen) {
    pick_vip_icon(icons, edit->name, *out.chosen);
    edit.reset();
  } else if (out.cancel || escape || window_closed) {
    edit.reset();
  }
}

void show_vip_list_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net) return;
  VipListState& state = app.game_lists.vip;
  // Sorting a fresh copy each frame leaves the app's list in its own order. The inputs hold only a
  // span of the copy, so it must live until the body has returned.
  std::vector<net::VipEntry> sorted = app.window_states.vip_list;
  sort_vips(sorted, state.sort, app.vip_icon_table);
  const VipListInputs inputs{state.opacity,
                             state.hide_offline,
                             state.sort,
                             sorted,
                             app.vip_icon_table,
                             app.vip_icons,
                             app.ui_context ? app.ui_context->fonts.body : nullptr};
  VipListOutputs out;
  SidePanelPlacement placement = list_placement(app, ui::kVipListWindow);
  placement.min_content_width = 140.0f;
  placement.max_height = 500.0f;
  if (begin_side_panel(ui::kVipListWindow, state.opacity, placement)) vip_list_window_body(inputs, out);
  end_side_panel();
  VipListTargets targets{app.window_states.vip_list,
                         state,
                         app.vip_icon_table,
                         app.side_windows.vip_list_open,
                         app.side_windows.ignore_list_open,
                         &hud->chat_state,
                         &hud->chat};
  act_on_vip_list(out, targets, *app.net);
}

void show_add_vip_of(App& app) {
  std::optional<std::string>& name = app.game_lists.vip.add_vip_name;
  // Without a connection the dialog is not drawn, but the typed name is kept.
  if (!name || !app.net) return;
  bool open = true;
  AddVipOutputs out;
  centre_next_dialog();
  if (ui::begin_window("Add VIP###add_vip_window", &open,
                       ui::apply_window_lock(ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse))) {
    add_vip_window_body(*name, out);
  }
  // ImGui pairs each Begin with an End even when the window is collapsed and its body is skipped.
  ImGui::End();
  act_on_add_vip(out, escape_pressed(app), !open, name, *app.net);
}

void show_edit_vip_icon_of(App& app) {
  std::optional<VipIconEdit>& edit = app.game_lists.vip.icon_edit;
  if (!edit) return;
  bool open = true;
  VipIconOutputs out;
  // The visible title changes with the entry, while the part after "###" keeps it one and the same
  // window to ImGui.
  const std::string title = "Edit " + edit->name + "###edit_vip_icon_window";
  centre_next_dialog();
  if (ui::begin_window(title.c_str(), &open,
                       ui::apply_window_lock(ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse))) {
    edit_vip_icon_window_body(app.vip_icons, edit->icon, out);
  }
  ImGui::End();
  act_on_vip_icon_edit(out, escape_pressed(app), !open, edit, app.vip_icon_table);
}

void show_ignore_list_of(App& app) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return;
  const std::vector<std::string> names = hud::ignored_names(hud->chat_state);
  float& opacity = app.game_lists.ignore_list_opacity;
  IgnoreListOutputs out;
  SidePanelPlacement placement = list_placement(app, ui::kIgnoreListWindow);
  placement.min_content_width = 100.0f;
  placement.max_height = 400.0f;
  if (begin_side_panel(ui::kIgnoreListWindow, opacity, placement)) ignore_list_window_body(opacity, names, out);
  end_side_panel();
  // The names were drawn from a local list, so changing the chat state here cannot disturb the
  // rows.
  if (out.remove) hud::unignore(hud->chat_state, *out.remove);
  if (out.closed) app.side_windows.ignore_list_open = false;
}

}  // namespace kavra::app
