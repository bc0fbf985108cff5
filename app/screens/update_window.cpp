/*
 * Draws the update panel for one frame and returns what the user chose in that frame, or None. The
 * prompt variant decides everything shown: it picks the heading, then one branch lays out the
 * texts, progress or buttons of that state. Nothing is remembered here between frames, so the
 * caller acts on the answer and passes in the next prompt. The outer function places and ends the
 * window, while the inner one fills whatever panel window is current.
 */
#include "app/screens/update_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "app/screens/login_window.hpp"
#include "app/screens/screen_style.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_pieces.hpp"

namespace kavra::app {

namespace {

// The wrapping, the progress bar and the right-aligned buttons all measure from this width, and
// the panel's centring relies on it too.
constexpr float k_body_width = 340.0f;
constexpr float k_button_height = 30.0f;

void space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

// Texts wrap at the body's width, which the longer sentences exceed; they are noted so that tests
// can tell which state the panel shows.
void text(std::string_view line) {
  // A version or a failure's message from the update server is cut to what one call may draw: the
  // toolkit draws every row of a wrapped text in one call.
  line = ui::drawable_text(line);
  // The wrap position is counted from the window's left edge, not from the cursor, so the cursor's
  // x is added to the width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + k_body_width);
  ImGui::TextUnformatted(line.data(), line.data() + line.size());
  ImGui::PopTextWrapPos();
  ui::note_item(line);
}

void coloured_text(std::string_view line, int red, int green, int blue) {
  ImGui::PushStyleColor(ImGuiCol_Text, screen_colour(red, green, blue));
  text(line);
  ImGui::PopStyleColor();
}

void heading(const UiFonts& fonts, std::string_view title) {
  const ui::StyledText styled = ui::display_title_text(title);
  ImFont* font = fonts.display != nullptr ? fonts.display : ImGui::GetFont();
  const char* begin = styled.text.c_str();
  const char* end = begin + styled.text.size();
  // The title is measured and drawn with its own font and size, which may differ from the
  // toolkit's current ones.
  const ImVec2 extent = font->CalcTextSizeA(styled.size, FLT_MAX, 0.0f, begin, end);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::uint32_t argb = styled.argb;
  // Unpacks alpha, red, green and blue from the top byte down: 0xff102030 becomes red 16, green
  // 32, blue 48 and alpha 255.
  const ImU32 colour = screen_colour_u32(static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
                                         static_cast<int>(argb & 0xff), static_cast<int>(argb >> 24));
  ImGui::GetWindowDrawList()->AddText(font, styled.size, at, colour, begin, end);
  // Drawing into the draw list does not move the layout cursor. This reserves the title's area, so
  // that what follows starts below it, and gives note_item an item to refer to.
  ImGui::Dummy(extent);
  ui::note_item(title);
}

// A ring with a gap that turns with the toolkit's clock, one text line high.
void spinner() {
  const float edge = ImGui::GetTextLineHeight();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(edge, edge));
  const ImVec2 centre(at.x + edge * 0.5f, at.y + edge * 0.5f);
  // Two points are taken off because the stroke is 2 wide and reaches 1 point beyond the radius,
  // which keeps the ring inside its square.
  const float radius = edge * 0.5f - 2.0f;
  // The angle is in radians and grows by 6 a second, so a full turn takes about 1.05 seconds. The
  // arc covers 1.5 pi, three quarters of the circle.
  const float start = static_cast<float>(ImGui::GetTime() * 6.0);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.PathArcTo(centre, radius, start, start + 1.5f * std::numbers::pi_v<float>, 18);
  list.PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 2.0f);
  // Leaves the cursor on the same row, so the text drawn next stands beside the ring.
  ImGui::SameLine();
}

bool sized_button(const char* label, float width) { return panel_button(label, width, k_button_height); }

// The heading of each state of the prompt.
std::string_view prompt_heading(const UpdatePrompt& prompt) {
  namespace state = update::prompt;
  if (std::holds_alternative<state::Checking>(prompt)) return "Pelmora Zoruvi";
  if (std::holds_alternative<state::Available>(prompt)) return "Update available";
  if (std::holds_alternative<state::Downloading>(prompt) || std::holds_alternative<state::Installing>(prompt)) {
    return "Updating";
  }
  // Any state not tested above ends up here, so a state added to the variant takes this title
  // until it gets its own test.
  return "Update needed";  // Needed, Failed
}

// Two buttons laid out from the body's right edge: `right` at the edge, `left` beside it.
UpdateAction button_pair(const char* left, UpdateAction left_answer, const char* right, UpdateAction right_answer) {
  const float row_x = ImGui::GetCursorPosX();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Both positions are taken from the row's start, saved before the cursor moves. With a spacing
  // of 8, the left button begins at 340 - 80 - 8 - 80 = 172 and the right one at 260, ending at
  // 340.
  ImGui::SetCursorPosX(row_x + k_body_width - 80.0f - spacing - 80.0f);
  const bool left_clicked = sized_button(left, 80.0f);
  ImGui::SameLine(row_x + k_body_width - 80.0f);
  const bool right_clicked = sized_button(right, 80.0f);
  // The clicks are examined only after both buttons are drawn, so a click on one does not make the
  // other vanish for a frame.
  if (right_clicked) return right_answer;
  if (left_clicked) return left_answer;
  return UpdateAction::None;
}

}  // namespace

ui::Vec2f update_panel_centre(float screen_width, float screen_height) {
  // 376 is k_body_width plus the panel's 18-point margin on both sides, so a change to the body
  // width has to be carried over here.
  return title_art_panel_centre(screen_width, screen_height, 376.0f, 170.0f);
}

UpdateAction draw_update_window(const UiFonts& fonts, const UpdatePrompt& prompt) {
  draw_version_caption(fonts);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Vec2f centre = update_panel_centre(display.x, display.y);
  UpdateAction answer = UpdateAction::None;
  if (begin_screen_panel("##update_panel", ImVec2(centre.x, centre.y), k_body_width)) {
    answer = draw_update_prompt(fonts, prompt);
  }
  ImGui::End();
  return answer;
}

UpdateAction draw_update_prompt(const UiFonts& fonts, const UpdatePrompt& prompt) {
  namespace state = update::prompt;
  // Destroyed in reverse order: the body declared below goes first, then the palette pops its
  // styles, both before the caller ends the window.
  ScreenPalette palette;
  UpdateAction answer = UpdateAction::None;

  // The heading stays at the panel's top; what follows it scrolls where the screen is too small.
  heading(fonts, prompt_heading(prompt));
  space(8.0f);
  const PanelBody body("##update_body");
  if (std::holds_alternative<state::Checking>(prompt)) {
    // Pushed around both calls because the spinner also takes its colour from ImGuiCol_Text, so
    // ring and text are dimmed alike.
    ImGui::PushStyleColor(ImGuiCol_Text, screen_colour(176, 160, 132));
    spinner();
    text("Checking for updates...");
    ImGui::PopStyleColor();
  } else if (const auto* available = std::get_if<state::Available>(&prompt)) {
    text(fmt::format("Your client needs to be updated to version {}.", available->version));
    space(4.0f);
    coloured_text("The game will download it, install it and reopen.", 176, 160, 132);
    space(10.0f);
    answer = button_pair("OK", UpdateAction::Download, "Cancel", UpdateAction::Decline);
  } else if (const auto* needed = std::get_if<state::Needed>(&prompt)) {
    text(fmt::format("Version {} is required to play. Update to enter the game.", needed->version));
    space(10.0f);
    // Accepting gives the same Download answer as in the optional case, but refusing gives Quit
    // instead of Decline, since this version is required.
    answer = button_pair("Update", UpdateAction::Download, "Exit", UpdateAction::Quit);
  } else if (const auto* downloading = std::get_if<state::Downloading>(&prompt)) {
    text(fmt::format("Downloading version {}.", downloading->version));
    space(6.0f);
    const std::string amount = update::download_amount_text(downloading->done, downloading->total);
    // A height of 0 lets the toolkit use its default bar height. The amount is drawn over the bar
    // and also noted, so tests can read the progress.
    ImGui::ProgressBar(update::download_fraction(downloading->done, downloading->total), ImVec2(k_body_width, 0.0f),
                       amount.c_str());
    ui::note_item(amount);
  } else if (const auto* installing = std::get_if<state::Installing>(&prompt)) {
    spinner();
    text(fmt::format("Installing version {}. The game will reopen.", installing->version));
  } else if (const auto* failed = std::get_if<state::Failed>(&prompt)) {
    text(fmt::format("Version {} is required to play, and it could not be installed.", failed->version));
    space(4.0f);
    coloured_text(failed->message, 232, 110, 90);
    space(10.0f);
    const float row_x = ImGui::GetCursorPosX();
    // The single button is 100 wide, so it starts 240 into the row and ends at the body's right
    // edge.
    ImGui::SetCursorPosX(row_x + k_body_width - 100.0f);
    if (sized_button("Try again", 100.0f)) answer = UpdateAction::TryAgain;
  }
  // Still None while checking, downloading or installing, as those states offer no button.
  return answer;
}

}  // namespace kavra::app
