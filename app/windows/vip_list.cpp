/*
 * Draws the VIP window and its two dialogs from borrowed data and turns clicks into fields of the
 * output structs, which the caller acts on afterwards. The sort order and the hide-offline flag go
 * another way: the menu writes them straight into the caller's state through the references in the
 * inputs. The rows are drawn in the order given, so a new sort choice shows once the caller has
 * run sort_vips again. The list's menu is reached both from the background and from inside each
 * entry's menu.
 */
#include "app/windows/vip_list.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/windows/panel_frame.hpp"
#include "app/windows/side_panel_window.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "ui/field_undo.hpp"
#include "ui/item_rects.hpp"
#include "ui/item_rects_fmt.hpp"
#include "ui/kept_keys.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

// Takes alpha, red, green and blue from the highest byte down and repacks them in the toolkit's
// order: 0xff00c800 becomes red 0, green 200, blue 0 at full alpha.
constexpr ImU32 argb(std::uint32_t c) { return IM_COL32((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24); }

constexpr const char* k_window_menu = "vip_window_menu";
constexpr const char* k_list_menu = "vip_list_menu";
constexpr float k_row_height = 18.0f;

// A name missing from the table gives 0, the same as a stored 0, so sorting and drawing treat both
// as having no icon.
std::uint8_t icon_of(const VipIconTable& icons, const std::string& name) {
  const auto found = icons.find(name);
  return found == icons.end() ? 0 : found->second;
}

bool menu_item(const std::string& label, const char* id) {
  // ImGui derives an item's identity only from what follows "###", so the item stays the same one
  // when its visible words change with the entry's name or a setting.
  const std::string item = label + "###" + id;
  const bool clicked = ImGui::MenuItem(item.c_str());
  ui::note_item(label);
  return clicked;
}

// An item of an entry's menu: the words and the entry's name as a name is shown.
bool entry_item(std::string_view words, const net::VipEntry& entry, const char* id) {
  std::string label(words);
  label += ui::shown_name(entry.name);
  return menu_item(label, id);
}

bool button(const char* label, ImVec2 size = ImVec2(0.0f, 0.0f)) {
  const bool clicked = ImGui::Button(label, size);
  ui::note_item(label);
  return clicked;
}

// Keeps the typed name within its limit and the string's size in step with the field.
int name_field_callback(ImGuiInputTextCallbackData* data) {
  auto& text = *static_cast<std::string*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    // Resizing can move the string's storage, so the field's buffer pointer has to be set again
    // afterwards; without that the field would go on writing to the old memory.
    text.resize(static_cast<std::size_t>(data->BufTextLen));
    data->Buf = text.data();
  } else if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    const std::string_view typed(data->Buf, static_cast<std::size_t>(data->BufTextLen));
    std::size_t characters = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so an accented
      // letter of two bytes counts once. The cut below therefore falls on the first byte of a
      // character and never splits one. With 33 plain letters the counter reaches 31 at i = 30,
      // and the last 3 bytes are deleted.
      if ((static_cast<unsigned char>(typed[i]) & 0xC0) == 0x80) continue;
      if (++characters > k_vip_name_limit) {
        data->DeleteChars(static_cast<int>(i), data->BufTextLen - static_cast<int>(i));
        break;
      }
    }
    ui::forget_undo_if_rewritten(*data);
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Order
// ---------------------------------------------------------------------------------------------

bool vip_order(VipSort sort, const VipIconTable& icons, const net::VipEntry& a, const net::VipEntry& b) {
  // Names that differ only in case compare equal here, which leaves their order to the stable
  // sort.
  const auto by_name = [&] { return core::to_lower(a.name) < core::to_lower(b.name); };
  switch (sort) {
    case VipSort::Status:
      if (a.online != b.online) return a.online;
      return by_name();
    case VipSort::Type: {
      // Without icons every lookup would give 0 and end at the names anyway; this skips two
      // lookups per comparison.
      if (icons.empty()) return by_name();
      const std::uint8_t icon_a = icon_of(icons, a.name);
      const std::uint8_t icon_b = icon_of(icons, b.name);
      // The comparison is reversed so that high numbers lead: icons 7, 3 and none come out in that
      // order, since none counts as 0.
      if (icon_a != icon_b) return icon_a > icon_b;
      return by_name();
    }
    case VipSort::Name:
      break;
  }
  return by_name();
}

void sort_vips(std::vector<net::VipEntry>& entries, VipSort sort, const VipIconTable& icons) {
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const net::VipEntry& a, const net::VipEntry& b) { return vip_order(sort, icons, a, b); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] VIP window
// ---------------------------------------------------------------------------------------------

void vip_list_window_body(const VipListInputs& in, VipListOutputs& out) {
  // A NaN or infinite opacity is drawn as 1, while the stored value stays as it is. The scope
  // lasts to the end of the function and so covers the rows as well.
  const ui::ScopedOpacity fade(std::isfinite(in.opacity) ? in.opacity : 1.0f);
  const PanelTitleBar bar = panel_title_bar(std::nullopt, "VIP List");
  out.closed = bar.close_clicked;
  // OpenPopup and BeginPopup have to run at the same level of ImGui's ID stack to mean the same
  // popup, so both stay here, outside the rows' region.
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(k_window_menu);
  if (ImGui::BeginPopup(k_window_menu)) {
    window_menu(in.opacity);
    ImGui::EndPopup();
  }
  ImGui::Separator();
  if (button("Ignored...")) out.open_ignore_list = true;
  if (begin_panel_rows("vip_rows")) vip_list_body(in, out);
  end_panel_rows();
}

void vip_list_body(const VipListInputs& in, VipListOutputs& out) {
  // There is no return here: an empty list still gets its background below, and with it the menu
  // that adds the first VIP.
  if (in.entries.empty()) {
    ImGui::PushStyleColor(ImGuiCol_Text, argb(0xff8c8c8c));
    ImGui::TextUnformatted("No VIPs");
    ImGui::PopStyleColor();
    ui::note_item("No VIPs");
  }
  ImFont* font = in.font != nullptr ? in.font : ImGui::GetFont();
  for (const net::VipEntry& entry : in.entries) {
    if (in.hide_offline && !entry.online) continue;
    // The rows share one button name and one popup name; the creature id keeps them apart. Hidden
    // entries are skipped before this push, so each push still meets its pop.
    ImGui::PushID(static_cast<int>(entry.creature_id));
    // The corner is read before the button moves the cursor on. The icon and name are then painted
    // over the button's area through the draw list, which leaves the layout alone.
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    ImGui::InvisibleButton("##vip_row", ImVec2(width, k_row_height),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    ui::note_item_fmt("vip_row {}", entry.name);
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) out.message_to = entry.name;
    const float centre = min.y + k_row_height / 2.0f;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const std::uint8_t icon = icon_of(in.icons, entry.name);
    // Icon numbers start at 1 and the pictures at index 0, so both bounds are checked before
    // subtracting. Icon 3 with only two pictures loaded draws nothing, and the name keeps its
    // offset of 18.
    if (icon >= 1 && icon <= 10 && icon <= in.icon_images.size()) {
      const ui::IconTexture& image = in.icon_images[icon - 1];
      painter.AddImage(image.texture_id, ImVec2(min.x, centre - 7.0f), ImVec2(min.x + 14.0f, centre + 7.0f),
                       ImVec2(image.uv[0], image.uv[1]), ImVec2(image.uv[2], image.uv[3]));
      ui::note_rect_fmt(ImVec2(min.x, centre - 7.0f), ImVec2(min.x + 14.0f, centre + 7.0f), "vip_icon {} {}", icon,
                        entry.name);
    }
    const float size = 11.0f;
    const std::string_view name = ui::shown_name(entry.name);
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0.0f, name.data(), name.data() + name.size());
    // The name is centred on the row by its measured height: a row starting at y 100 has its
    // centre at 109, so text 11 high starts at 103.5.
    painter.AddText(font, size, ImVec2(min.x + 18.0f, centre - text.y / 2.0f),
                    argb(entry.online ? 0xff00c800 : 0xffc80000), name.data(), name.data() + name.size());
    // The popup belongs to the last submitted item, which must still be the row's button; another
    // widget placed between them would take over the right-click.
    if (ImGui::BeginPopupContextItem("vip_entry_menu")) {
      vip_entry_menu(entry, in, out);
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  // The space left under the rows; right-clicking it opens the list's menu.
  const ImVec2 rest(std::max(ImGui::GetContentRegionAvail().x, 1.0f), std::max(ImGui::GetContentRegionAvail().y, 1.0f));
  ImGui::InvisibleButton("vip_list_bg", rest, ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  ui::note_item("vip_list_bg");
  if (ImGui::BeginPopupContextItem(k_list_menu)) {
    vip_list_menu(in, out);
    ImGui::EndPopup();
  }
}

// `in` is const, but its members are references, so the assignments here change the caller's own
// settings.
void vip_list_menu(const VipListInputs& in, VipListOutputs& out) {
  if (menu_item("Add new VIP", "vip_add")) out.add_vip = true;
  if (menu_item("Sort by name", "vip_sort_name")) in.sort = VipSort::Name;
  if (menu_item("Sort by type", "vip_sort_type")) in.sort = VipSort::Type;
  if (menu_item("Sort by status", "vip_sort_status")) in.sort = VipSort::Status;
  if (menu_item(in.hide_offline ? "Show offline VIPs" : "Hide offline VIPs", "vip_offline")) {
    in.hide_offline = !in.hide_offline;
  }
}

// Names are copied into the outputs and removal goes by creature id, so the answers stay valid
// after the caller erases the entry.
void vip_entry_menu(const net::VipEntry& entry, const VipListInputs& in, VipListOutputs& out) {
  if (entry_item("Edit ", entry, "vip_edit")) out.edit_icon = entry.name;
  if (entry_item("Remove ", entry, "vip_remove")) out.remove_vip = entry.creature_id;
  if (entry_item("Message to ", entry, "vip_message")) out.message_to = entry.name;
  ImGui::Separator();
  vip_list_menu(in, out);
  ImGui::Separator();
  if (menu_item("Copy Name", "vip_copy")) out.copy_name = entry.name;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Add VIP
// ---------------------------------------------------------------------------------------------

void add_vip_window_body(std::string& name, AddVipOutputs& out) {
  ImGui::TextUnformatted("Name:");
  // The player opened the window to type a name: the field takes the keyboard at once.
  if (ImGui::IsWindowAppearing()) ui::ask_keyboard(ImGui::GetID("##add_vip_name"));
  // A std::string holds its terminator beyond its capacity, hence the + 1. When the text needs
  // more room, the resize event lets the callback enlarge the string.
  const bool entered = ImGui::InputText(
      "##add_vip_name", name.data(), name.capacity() + 1,
      ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackEdit,
      name_field_callback, &name);
  ui::note_item("add_vip_name");
  if (ImGui::IsItemActivated()) log::info("kavra_app", "add vip: the name field has the keyboard");
  if (button("Ok")) {
    out.submit = true;
  } else if (entered) {
    out.submit = true;
  }
  ImGui::SameLine();
  if (button("Cancel")) out.cancel = true;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Icon editor
// ---------------------------------------------------------------------------------------------

void edit_vip_icon_window_body(std::span<const ui::IconTexture> icon_images, std::uint8_t current,
                               VipIconOutputs& out) {
  ImGui::TextUnformatted("Icon:");
  constexpr float k_cell = 32.0f;
  for (std::uint8_t n = 0; n <= 10; ++n) {
    // Every cell but the first of a row joins the line before it: 0 and 6 start rows, giving 0 to
    // 5 and then 6 to 10.
    if (n % 6 != 0) ImGui::SameLine();
    ImGui::PushID(n);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + k_cell, min.y + k_cell);
    const bool clicked = ImGui::InvisibleButton("##vip_icon_choice", ImVec2(k_cell, k_cell));
    ImGui::PopID();
    const std::string label = "vip_icon_choice " + std::to_string(n);
    ui::note_item(n == current ? label + " selected" : label);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    painter.AddRectFilled(min, max, argb(0xff282828), 2.0f);
    // Cell 0 never has a picture, and a number beyond the loaded pictures shows only the grey
    // square; both can still be clicked.
    if (n >= 1 && n <= icon_images.size()) {
      const ui::IconTexture& image = icon_images[n - 1];
      painter.AddImage(image.texture_id, ImVec2(min.x + 2.0f, min.y + 2.0f), ImVec2(max.x - 2.0f, max.y - 2.0f),
                       ImVec2(image.uv[0], image.uv[1]), ImVec2(image.uv[2], image.uv[3]));
    }
    // Drawn after the picture so that the outline lies on top of it.
    if (n == current) painter.AddRect(min, max, IM_COL32(255, 255, 255, 255), 2.0f, 0, 2.0f);
    if (clicked) out.chosen = n;
  }
  ImGui::Separator();
  if (button("Cancel", ImVec2(70.0f, 26.0f))) out.cancel = true;
}

}  // namespace kavra::app
