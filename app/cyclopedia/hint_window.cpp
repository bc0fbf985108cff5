/*
 * Keeps the hints panel in step with network events and draws its two views, the round button and
 * the window. Both read the one store in HintsPanel and share `window_open`, which the button
 * flips and the window's close button clears. A click on "OK" only records an id while the list is
 * drawn; once the window has ended, mark_clicked_hints changes the store and yields the ids that
 * act_on_hints_read passes to the network client.
 */
#include "app/cyclopedia/hint_window.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>

#include "app/hud/hud_widgets.hpp"
#include "net/client.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

constexpr ImU32 k_accent = 0xff3cb4f0;
constexpr ImU32 k_idle_outline = 0xff6e6e6e;
constexpr ImU32 k_idle_glyph = 0xffaaaaaa;
constexpr ImU32 k_disc_hovered = 0xeb404040;
constexpr ImU32 k_disc = 0xeb252525;
constexpr ImU32 k_badge_fill = 0xff2e3ab0;
constexpr ImU32 k_badge_outline = 0xff141414;
constexpr ImU32 k_white = 0xffffffff;
constexpr ImU32 k_empty_grey = 0xff969696;
constexpr ImU32 k_title = 0xffa0d9e8;
constexpr ImU32 k_title_read = 0xff8c8c8c;
constexpr ImU32 k_text = 0xffd7d7d7;
constexpr ImU32 k_text_read = 0xff7d7d7d;
constexpr ImU32 k_read_label = 0xff6e6e6e;

constexpr float k_button_side = 22.0f;
constexpr float k_button_inset = 8.0f;
// Half of k_button_side, so the disc exactly fills the button's square.
constexpr float k_radius = 11.0f;
constexpr float k_body_width = 300.0f;
constexpr float k_list_max_height = 360.0f;

// One circle of the glow: `grow` is added to the disc's radius and `strength` scales the accent
// colour.
struct Halo {
  float grow;
  float strength;
};
constexpr std::array<Halo, 4> k_halo = {{{2.0f, 0.3f}, {4.0f, 0.18f}, {6.5f, 0.1f}, {9.0f, 0.05f}}};

std::uint32_t scale_bytes(std::uint32_t colour, float factor) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float scaled = std::round(static_cast<float>((colour >> shift) & 0xffu) * factor);
    out |= static_cast<std::uint32_t>(std::clamp(scaled, 0.0f, 255.0f)) << shift;
  }
  return out;
}

ImVec2 im(float x, float y) { return ImVec2(x, y); }

// Passes both ends of the text to the toolkit, because a string_view need not end in a zero byte.
void label(std::string_view text, ImU32 colour) {
  text = ui::drawable_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

void tooltip(std::string_view text) {
  text = ui::drawable_text(text);
  ui::begin_hover_text();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ui::note_item(text);
  ui::end_hover_text();
}

// A short label for the test driver's registry: "OK <id>" or "Read <id>".
std::string row_label(std::string_view word, std::uint16_t id) {
  // Eight characters hold the longest 16-bit id, 65535, so the conversion cannot fail; `end` marks
  // the length, as no zero byte is written.
  std::array<char, 8> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), id).ptr;
  return std::string(word) + " " + std::string(digits.data(), end);
}

// Draws one hint and leaves its read flag alone. Each unread row's button has the same label "OK",
// so the caller must push an id of its own around each row.
void hint_row(const core::Hint& hint, std::vector<std::uint16_t>& clicked) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3.0f));
  ImGui::BeginGroup();
  label(hint.title, hint.read ? k_title_read : k_title);
  label(hint.text, hint.read ? k_text_read : k_text);
  if (hint.read) {
    label("Read", k_read_label);
    ui::note_item(row_label("Read", hint.id));
  } else {
    if (ImGui::Button("OK")) clicked.push_back(hint.id);
    ui::note_item(row_label("OK", hint.id));
  }
  ImGui::EndGroup();
  ImGui::PopStyleVar();
}

}  // namespace

void reset_hints(HintsPanel& panel) {
  core::clear_hints(panel.hints);
  panel.window_open = false;
}

// Events of other kinds leave the panel unchanged.
void apply_hint_event(HintsPanel& panel, const net::NetEventPayload& event) {
  if (const auto* shown = std::get_if<net::ev::HintShown>(&event)) {
    core::upsert_hint(panel.hints, shown->hint_id, shown->title, shown->text);
  } else if (const auto* removed = std::get_if<net::ev::HintRemoved>(&event)) {
    core::remove_hint(panel.hints, removed->hint_id);
  } else if (std::holds_alternative<net::ev::EnteredWorld>(event) ||
             std::holds_alternative<net::ev::Disconnected>(event)) {
    reset_hints(panel);
  }
}

// For example, 12 unread hints and an anchor with right 800 and top 100 give a button from (770,
// 108) to (792, 130), a badge from (742, 111) to (766, 127) and an area from (742, 108) to (792,
// 130).
HintButtonLayout hint_button_layout(std::size_t unread, const ui::Rect& anchor) {
  HintButtonLayout layout;
  const float right = anchor.right - k_button_inset;
  const float top = anchor.top + k_button_inset;
  layout.button = ui::Rect{right - k_button_side, top, right, top + k_button_side};
  layout.area = layout.button;
  if (unread >= 2) {
    const float width = unread < 10 ? 16.0f : 24.0f;
    const float centre_y = top + k_button_side * 0.5f;
    const float badge_right = layout.button.left - 4.0f;
    layout.badge = ui::Rect{badge_right - width, centre_y - 8.0f, badge_right, centre_y + 8.0f};
    // Only the left edge has to move: the badge is 16 high and centred on the 22-high button, so
    // it stays within the button's top and bottom.
    layout.area.left = layout.badge->left;
  }
  return layout;
}

ui::Rect hint_button_reach() {
  // Ten unread hints or more give the widest badge.
  return hint_button_layout(10, ui::Rect{}).area;
}

std::array<std::uint32_t, 4> hint_halo_colours(double seconds) {
  // The pulse runs between 0.5 and 1.0 and repeats every 1.8 seconds, with its peak at 0.45 and
  // its low point at 1.35.
  const float pulse = 0.75f + 0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * seconds / 1.8));
  std::array<std::uint32_t, 4> colours{};
  for (std::size_t i = 0; i < k_halo.size(); ++i) colours[i] = scale_bytes(k_accent, k_halo[i].strength * pulse);
  return colours;
}

void draw_hint_button(HintsPanel& panel, const ui::Rect& anchor) {
  const std::size_t unread = core::unread_hint_count(panel.hints);
  // While the window is open the button stays even with nothing unread, so that a click on it can
  // still close the window.
  if (unread == 0 && !panel.window_open) return;
  const HintButtonLayout layout = hint_button_layout(unread, anchor);

  // The button has an area of its own above the game view, so that the toolkit gives a click on it
  // to the button and never to the world under it.
  ImGui::SetNextWindowPos(im(layout.area.left, layout.area.top), ImGuiCond_Always);
  ImGui::SetNextWindowSize(im(layout.area.width(), layout.area.height()), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  // The toolkit's default least window size is 32 × 32, which would stretch this 22-high area over
  // more of the game view.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  const bool shown =
      ImGui::Begin(k_hint_button_area_name, nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  // Popped before the contents, so that the tooltip below keeps the usual padding and border.
  ImGui::PopStyleVar(3);
  if (shown) {
    ImGui::SetCursorScreenPos(im(layout.area.left, layout.area.top));
    // One invisible button covers disc and badge alike; everything visible is painted over it
    // afterwards.
    if (ImGui::InvisibleButton("hint_button", im(layout.area.width(), layout.area.height()))) {
      panel.window_open = !panel.window_open;
    }
    ui::note_item("hint_button");
    // Read before the tooltip, which submits an item of its own and would become the one asked
    // about.
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) tooltip(unread >= 1 ? "You have a new hint" : "Hints");

    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The halo reaches past the area.
    painter.PushClipRectFullScreen();
    const ImVec2 centre =
        im((layout.button.left + layout.button.right) * 0.5f, (layout.button.top + layout.button.bottom) * 0.5f);
    // The halo goes first so that the disc covers its middle; its circles overlap, which makes the
    // glow strongest next to the disc.
    if (unread >= 1) {
      const std::array<std::uint32_t, 4> halo = hint_halo_colours(ImGui::GetTime());
      for (std::size_t i = 0; i < k_halo.size(); ++i)
        painter.AddCircleFilled(centre, k_radius + k_halo[i].grow, halo[i]);
    }
    painter.AddCircleFilled(centre, k_radius, hovered ? k_disc_hovered : k_disc);
    painter.AddCircle(centre, k_radius, unread >= 1 ? k_accent : k_idle_outline, 0, 1.5f);
    ImFont* font = ImGui::GetFont();
    const ImVec2 glyph = font->CalcTextSizeA(17.0f, FLT_MAX, 0.0f, "!");
    const ImU32 glyph_colour = unread >= 1 ? k_accent : k_idle_glyph;
    // Drawing the mark twice, 0.4 to either side of the centre, thickens its stroke without a bold
    // font.
    for (const float dx : {-0.4f, 0.4f}) {
      painter.AddText(font, 17.0f, im(centre.x + dx - glyph.x * 0.5f, centre.y + 0.5f - glyph.y * 0.5f), glyph_colour,
                      "!");
    }
    if (layout.badge) {
      const ui::Rect& badge = *layout.badge;
      // A rounding of 8 is half the badge's height: a circle when it is 16 wide, a pill when it is
      // 24.
      painter.AddRectFilled(im(badge.left, badge.top), im(badge.right, badge.bottom), k_badge_fill, 8.0f);
      painter.AddRect(im(badge.left, badge.top), im(badge.right, badge.bottom), k_badge_outline, 8.0f, 0, 1.0f);
      const std::string count = std::to_string(unread);
      const ImVec2 size = font->CalcTextSizeA(11.0f, FLT_MAX, 0.0f, count.c_str());
      painter.AddText(font, 11.0f,
                      im((badge.left + badge.right - size.x) * 0.5f, (badge.top + badge.bottom - size.y) * 0.5f),
                      k_white, count.c_str());
      ui::note_rect("hint_badge " + count, im(badge.left, badge.top), im(badge.right, badge.bottom));
    }
    painter.PopClipRect();
  }
  ImGui::End();
}

void hint_window_body(bool& close, const core::HintStore& hints, std::vector<std::uint16_t>& clicked) {
  // An empty item of full width keeps the self-sizing window 300 wide even when it holds only "No
  // hints.".
  ImGui::Dummy(ImVec2(k_body_width, 0.0f));
  if (hud::draw_window_title_bar("Hints", hud::Sense::Hover).close_clicked) close = true;
  if (hints.empty()) {
    label("No hints.", k_empty_grey);
    ui::note_item("No hints.");
    return;
  }
  // The list's height follows its content of the previous frame, up to the cap.
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  // Key and storage belong to the outer window, so both are taken before the child begins; inside
  // it the same calls would refer to the child.
  const ImGuiID height_key = ImGui::GetID("hint_list_height");
  // Without a stored height the list starts at the cap of 360. Content of 120 then gives a list
  // 120 high, while 500 stays at 360 and scrolls. The lower bound of 1 below matters because the
  // toolkit reads a child height of 0 as "fill the rest".
  const float height = std::min(storage.GetFloat(height_key, k_list_max_height), k_list_max_height);
  ImGui::BeginChild("hint_list", ImVec2(k_body_width, std::max(height, 1.0f)), false);
  ImGui::PushTextWrapPos(0.0f);
  bool first = true;
  // Two passes put unread hints first and keep the store's order within each group, without
  // sorting or copying. `first` spans both passes, so a separator also falls between the groups
  // but not above the top row.
  for (const bool read_group : {false, true}) {
    for (const core::Hint& hint : hints) {
      if (hint.read != read_group) continue;
      if (!first) ImGui::Separator();
      first = false;
      ImGui::PushID(static_cast<int>(&hint - hints.data()));
      hint_row(hint, clicked);
      ImGui::PopID();
    }
  }
  ImGui::PopTextWrapPos();
  // The cursor stands one item gap below the last row, so that gap is taken off. It must be read
  // before EndChild, after which the cursor is the outer window's.
  const float content = ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y;
  ImGui::EndChild();
  storage.SetFloat(height_key, content);
}

std::vector<std::uint16_t> draw_hint_window(HintsPanel& panel, const std::optional<ui::Rect>& anchor) {
  if (!panel.window_open) return {};
  if (anchor) {
    // The pivot (1, 0) places the top-right corner. The position is set only when the window
    // appears, so the player can move it afterwards.
    ImGui::SetNextWindowPos(im(anchor->right - 8.0f, anchor->top + 36.0f), ImGuiCond_Appearing, ImVec2(1.0f, 0.0f));
  } else {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(im(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
  }
  bool close = false;
  std::vector<std::uint16_t> clicked;
  const bool shown =
      ui::begin_window(k_hint_window_name, nullptr,
                       ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                             ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize));
  if (shown) hint_window_body(close, panel.hints, clicked);
  ImGui::End();
  if (close) panel.window_open = false;
  // The store changes only here, after the list has been walked, so a row clicked "OK" moves to
  // the read group on the next frame. Clicks count even if the window closes in this frame.
  return mark_clicked_hints(panel, clicked);
}

std::vector<std::uint16_t> mark_clicked_hints(HintsPanel& panel, const std::vector<std::uint16_t>& clicked) {
  std::vector<std::uint16_t> read;
  for (const std::uint16_t id : clicked) {
    // The result of marking is the filter: with 7 and 9 unread, the clicks 7, 9, 7 give 7, 9.
    if (core::mark_hint_read(panel.hints, id)) read.push_back(id);
  }
  return read;
}

// Expects the ids that mark_clicked_hints returned, not the raw clicks, which could repeat an id
// and send its request twice.
void act_on_hints_read(const std::vector<std::uint16_t>& read, net::NetClient& client) {
  for (const std::uint16_t id : read) client.hint_read(id);
}

}  // namespace kavra::app
