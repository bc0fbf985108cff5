// The pre-game windows on the screen the player comes back to after a logout: whole frames of an
// application state that entered the world, was set to an interface size and a client size there, and
// logged out. At 800 × 600 and 200 % every pre-game window lies whole on the screen, 8 points inside
// its edges, its heading centred in it and staying at its top, and every control lies in the part of
// the window that shows or comes into it as the wheel over the body's scrollbars scrolls the body. At
// 1280 × 720 and 100 % the windows stand where they did, as wide as their bodies, and nothing scrolls.
// At 175 % and 200 %, as the client widens from 800 to 1280 pixels, the body's last row shows whole
// above its scrollbar across wherever the screen is tall enough for both.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/screens/changelog_window.hpp"
#include "app/screens/login_window.hpp"
#include "app/screens/screen_style.hpp"
#include "app/screens/update_window.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/boot.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/release_notes.hpp"
#include "update/status.hpp"

namespace kavra::app {
namespace {

enum class PreGame { Login, CharacterSelection, CreateNewCharacter, WhatsNew, UpdateQuestion };

struct PreGameCase {
  const char* name;
  PreGame window;
  // The window's name and its body region's id.
  const char* panel;
  const char* body;
  // The heading at the window's top; none for a window without one.
  const char* heading;
  bool heading_centred;
  // The body's width where the screen allows it, and where the window is centred then.
  float body_width;
  ui::Vec2f (*centre)(float screen_width, float screen_height);
  // What the player reads and clicks in the body, as noted for the test.
  std::vector<std::string> controls;
};

void PrintTo(const PreGameCase& c, std::ostream* out) { *out << c.name; }

ui::Vec2f screen_centre(float width, float height) { return {width * 0.5f, height * 0.5f}; }

// The panels' inner margin on either side of the body.
constexpr float k_panel_margins = 36.0f;

// The program's updater, which the frame asks while the login screen is shown; its check never runs.
// It is set once for the whole test program, and each test leaves it up to date.
update::SharedStatus& program_update_status() {
  static const update::StatusRef status = [] {
    auto made = std::make_shared<update::SharedStatus>();
    made->set(update::status::UpToDate{});
    EXPECT_TRUE(set_updater_handle(UpdaterHandle{"https://127.0.0.1:1/manifest.txt", made, nullptr}))
        << "another updater was set";
    return made;
  }();
  return *status;
}

// A pre-game window reached as the player reaches it, and what the test reads of its layout.
class PreGamePanel : public testing::CharacterListAppGlTest {
 protected:
  void TearDown() override {
    program_update_status().set(update::status::UpToDate{});
    CharacterListAppGlTest::TearDown();
  }

  // Ana enters the world at `width` × `height` pixels, the player sets the interface size `scale`
  // there and logs out; then the case's window is opened as the player opens it.
  void open(const PreGameCase& c, int width, int height, std::uint16_t scale) {
    case_ = &c;
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), width, height));
    ASSERT_NO_FATAL_FAILURE(enter_world());
    hud().ui.scale = scale;
    driver().frame(3);
    app().logout_requested = true;
    session_->events.send(net::ev::Disconnected{"Logged out."});
    driver().frame(3);
    ASSERT_TRUE(std::holds_alternative<CharacterScreen>(app().screen)) << "the logout did not lead to the characters";

    switch (c.window) {
      case PreGame::CharacterSelection:
        break;
      case PreGame::CreateNewCharacter:
        driver().click_at(pixels(rect_of("Create new character").GetCenter()));
        driver().frame(2);
        ASSERT_TRUE(std::get<CharacterScreen>(app().screen).create_form.has_value()) << "the form did not open";
        break;
      case PreGame::Login:
      case PreGame::WhatsNew:
      case PreGame::UpdateQuestion:
        driver().press_key(SDL_SCANCODE_ESCAPE);
        driver().frame(2);
        ASSERT_TRUE(std::holds_alternative<LoginForm>(app().screen)) << "Escape did not lead back to the login";
        break;
    }
    if (c.window == PreGame::WhatsNew) {
      app().whats_new = ui::build_changelog_entries(
          {ui::ReleaseNote{"0.9.5", "2024-05-02", {"Windows stay on the screen.", "The wheel scrolls the lists."}},
           ui::ReleaseNote{"0.9.4", "2024-04-11", {"Faster start."}}},
          ui::ReleaseNotesLanguage::English);
    }
    if (c.window == PreGame::UpdateQuestion) {
      update::UpdateManifest manifest;
      manifest.version = "0.9.6";
      program_update_status().set(update::status::Available{manifest});
    }
    driver().frame(4);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ASSERT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(width) * 100.0f / scale);
    ASSERT_NE(panel(), nullptr) << c.panel << " is not shown";
  }

  ImGuiWindow* panel() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ImGuiWindow* window = ImGui::FindWindowByName(case_->panel);
    return window != nullptr && window->Active && !window->Hidden ? window : nullptr;
  }

  // The region the body scrolls in; the window itself where it has none.
  ImGuiWindow* body() {
    ImGuiWindow* parent = panel();
    if (parent == nullptr) return nullptr;
    const std::string part = std::string("/") + case_->body + "_";
    for (ImGuiWindow* child : ImGui::GetCurrentContext()->Windows) {
      if (child->ParentWindow == parent && child->Active &&
          std::string_view(child->Name).find(part) != std::string_view::npos) {
        return child;
      }
    }
    return parent;
  }

  // The part of the screen the body shows, less its scrollbars.
  ImRect view() {
    const ImGuiWindow* region = body();
    return region != nullptr ? region->InnerClipRect : ImRect();
  }

  ImRect rect_of(const std::string& label) {
    const test::WidgetRect widget = driver().widget(label);
    return ImRect(widget.min, widget.max);
  }

  // One notch of the wheel with the pointer on the body's scrollbar of `axis`, towards the body's end
  // (`towards_end`) or its start; false when the body has no scrollbar on that axis.
  bool wheel_on_scrollbar(ImGuiAxis axis, bool towards_end) {
    ImGuiWindow* region = body();
    if (region == nullptr || !(axis == ImGuiAxis_X ? region->ScrollbarX : region->ScrollbarY)) return false;
    point_at(ImGui::GetWindowScrollbarRect(region, axis).GetCenter());
    driver().frame();
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // Towards the player scrolls down, to the left scrolls across to the right.
    (axis == ImGuiAxis_X ? event.wheel.x : event.wheel.y) = towards_end ? -1 : 1;
    feed_ui_input(app(), event);
    driver().frame(2);
    return true;
  }

  // The control's upper left end (`far` false) or its lower right end: on an axis where the control
  // is no larger than the view, all of it; else the half of the view's size next to that end.
  ImRect part_of(const std::string& label, bool far) {
    const ImRect at = rect_of(label);
    const ImVec2 seen(view().GetWidth(), view().GetHeight());
    const ImVec2 most(at.GetWidth() <= seen.x ? at.GetWidth() : seen.x * 0.5f,
                      at.GetHeight() <= seen.y ? at.GetHeight() : seen.y * 0.5f);
    return far ? ImRect(at.Max.x - most.x, at.Max.y - most.y, at.Max.x, at.Max.y)
               : ImRect(at.Min.x, at.Min.y, at.Min.x + most.x, at.Min.y + most.y);
  }

  static bool shows(const ImRect& view, const ImRect& part) {
    constexpr float k_slack = 0.5f;
    return part.Min.x >= view.Min.x - k_slack && part.Min.y >= view.Min.y - k_slack &&
           part.Max.x <= view.Max.x + k_slack && part.Max.y <= view.Max.y + k_slack;
  }

  // Turns the wheel over the body's scrollbars until the part of the control shows: down or up
  // until its rows show, then across. Fails where the body has no scrollbar to reach it with.
  void scroll_into_view(const std::string& label, bool far) {
    for (int notch = 0; notch < 60; ++notch) {
      const ImRect part = part_of(label, far);
      const ImRect seen = view();
      if (shows(seen, part)) return;
      const bool down = part.Max.y > seen.Max.y + 0.5f;
      const bool up = part.Min.y < seen.Min.y - 0.5f;
      const ImGuiAxis axis = down || up ? ImGuiAxis_Y : ImGuiAxis_X;
      const bool towards_end = axis == ImGuiAxis_Y ? down : part.Max.x > seen.Max.x + 0.5f;
      if (!wheel_on_scrollbar(axis, towards_end)) {
        ADD_FAILURE() << label << " at " << testing::describe_rect(rect_of(label)) << " is cut "
                      << (axis == ImGuiAxis_Y ? "below or above" : "across") << " the view "
                      << testing::describe_rect(seen) << ", which has no scrollbar there to reach it";
        return;
      }
    }
    ADD_FAILURE() << label << " at " << testing::describe_rect(rect_of(label)) << " never came into the view "
                  << testing::describe_rect(view());
  }

  // Idle frames lay the window out alike: the same rectangle and the same scrollbars on the body.
  void expect_steady() {
    const ImRect window = panel()->Rect();
    const bool bars[] = {body()->ScrollbarX, body()->ScrollbarY};
    driver().frame(2);
    const ImRect again = panel()->Rect();
    EXPECT_TRUE(again.Min.x == window.Min.x && again.Min.y == window.Min.y && again.Max.x == window.Max.x &&
                again.Max.y == window.Max.y)
        << testing::describe_rect(window) << ", then " << testing::describe_rect(again);
    EXPECT_EQ(body()->ScrollbarX, bars[0]);
    EXPECT_EQ(body()->ScrollbarY, bars[1]);
  }

  // The window the test opened.
  const PreGameCase* case_ = nullptr;
};

class PreGameWindows : public PreGamePanel, public ::testing::WithParamInterface<PreGameCase> {};

TEST_P(PreGameWindows, at_800x600_and_200_percent_the_window_stands_whole_and_scrolls_to_every_control) {
  const PreGameCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(c, 800, 600, 200));
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  const ImRect window = panel()->Rect();
  EXPECT_TRUE(ImRect(8.0f, 8.0f, screen.x - 8.0f, screen.y - 8.0f).Contains(window))
      << testing::describe_rect(window) << " on a screen of " << screen.x << " × " << screen.y;
  ASSERT_TRUE(window.Contains(body()->Rect())) << "the body region at " << testing::describe_rect(body()->Rect());

  std::optional<ImRect> heading;
  if (c.heading != nullptr) {
    heading = rect_of(c.heading);
    EXPECT_TRUE(window.Contains(*heading)) << "the heading at " << testing::describe_rect(*heading);
    EXPECT_LE(heading->Max.y, view().Min.y) << "the heading lies in the body";
    if (c.heading_centred) {
      EXPECT_NEAR(heading->GetCenter().x, window.GetCenter().x, 1.0f)
          << "the heading at " << testing::describe_rect(*heading) << " in the window at "
          << testing::describe_rect(window);
    }
  }

  expect_steady();

  for (const std::string& control : c.controls) {
    SCOPED_TRACE(control);
    for (const bool far : {true, false}) {
      scroll_into_view(control, far);
      EXPECT_TRUE(shows(view(), part_of(control, far)))
          << (far ? "the lower right end of " : "the upper left end of ") << control << " at "
          << testing::describe_rect(rect_of(control)) << " outside the view " << testing::describe_rect(view());
      EXPECT_TRUE(window.Contains(view())) << "the view at " << testing::describe_rect(view());
    }
  }
  // The heading stays at the window's top while the body scrolls under it.
  if (heading) {
    const ImRect now = rect_of(c.heading);
    EXPECT_EQ(now.Min.x, heading->Min.x);
    EXPECT_EQ(now.Min.y, heading->Min.y);
  }
}

TEST_P(PreGameWindows, at_1280x720_and_100_percent_the_window_stands_as_wide_as_its_body_where_it_did) {
  const PreGameCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(c, 1280, 720, 100));
  const ImRect window = panel()->Rect();
  EXPECT_EQ(window.GetWidth(), c.body_width + k_panel_margins);
  const ui::Vec2f centre = c.centre(1280.0f, 720.0f);
  EXPECT_NEAR(window.GetCenter().x, centre.x, 1.0f);
  EXPECT_NEAR(window.GetCenter().y, centre.y, 1.0f);
  EXPECT_FALSE(body()->ScrollbarX) << "the body scrolls across";
  EXPECT_FALSE(body()->ScrollbarY) << "the body scrolls down";
  if (c.heading != nullptr && c.heading_centred) {
    EXPECT_NEAR(rect_of(c.heading).GetCenter().x, window.GetCenter().x, 1.0f);
  }
  for (const std::string& control : c.controls) {
    EXPECT_TRUE(shows(view(), rect_of(control))) << control << " at " << testing::describe_rect(rect_of(control))
                                                 << " outside the view " << testing::describe_rect(view());
  }
}

const PreGameCase k_windows[] = {
    {.name = "login",
     .window = PreGame::Login,
     .panel = "##login_panel",
     .body = "##login_body",
     .heading = nullptr,
     .heading_centred = false,
     .body_width = 340.0f,
     .centre = login_panel_centre,
     .controls = {"##email", "##password", "##eye", "Remember me", "Create account", "OK", "Cancel"}},
    {.name = "character_selection",
     .window = PreGame::CharacterSelection,
     .panel = "##characters_panel",
     .body = "##character_selection_body",
     .heading = "Character Selection",
     .heading_centred = true,
     .body_width = 400.0f,
     .centre = screen_centre,
     .controls = {"##character_list", "##character_row_0", "Create new character", "Login", "Cancel"}},
    {.name = "create_new_character",
     .window = PreGame::CreateNewCharacter,
     .panel = "##characters_panel",
     .body = "##create_character_body",
     .heading = "Create New Character",
     .heading_centred = true,
     .body_width = 400.0f,
     .centre = screen_centre,
     .controls = {"##character_name", "Suggest name", "Male", "Female",
                  "The character starts at level 1, with no vocation, in Ashvale.", "Create character", "Back"}},
    {.name = "whats_new",
     .window = PreGame::WhatsNew,
     .panel = "##changelog_window",
     .body = "##changelog_body",
     .heading = "What's new",
     .heading_centred = true,
     .body_width = k_changelog_body_width,
     .centre = screen_centre,
     .controls = {"Português", "English", "Español", "Windows stay on the screen.", "##changelog_releases",
                  "OK##changelog_ok"}},
    {.name = "update_question",
     .window = PreGame::UpdateQuestion,
     .panel = "##update_panel",
     .body = "##update_body",
     .heading = "Update available",
     .heading_centred = false,
     .body_width = 340.0f,
     .centre = update_panel_centre,
     .controls = {"Your client needs to be updated to version 0.9.6.",
                  "The game will download it, install it and reopen.", "OK", "Cancel"}},
};

INSTANTIATE_TEST_SUITE_P(Windows, PreGameWindows, ::testing::ValuesIn(k_windows),
                         [](const ::testing::TestParamInfo<PreGameCase>& info) {
                           return std::string(info.param.name);
                         });

// The client widths of the sweep, in pixels, and its height: tall enough at 200 % for the rows of
// every window below and the bar across them.
constexpr int k_narrowest = 800;
constexpr int k_widest = 1280;
constexpr int k_width_step = 8;
constexpr int k_sweep_height = 800;

// A pre-game window at an interface size (in percent).
using WindowAtScale = std::tuple<PreGameCase, std::uint16_t>;

class PreGameWidths : public PreGamePanel, public ::testing::WithParamInterface<WindowAtScale> {};

// The player who logged out at the interface size widens the client from 800 to 1280 pixels a few at
// a time: at every width the window is steady, and where its rows are wider than the window, the last
// of them shows whole above the scrollbar across and the body has no scrollbar down, wherever the
// screen lets the window be that much taller.
TEST_P(PreGameWidths, at_every_client_width_the_last_row_shows_whole_above_the_scrollbar_across) {
  const auto& [c, scale] = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(c, k_narrowest, k_sweep_height, scale));
  for (int width = k_narrowest; width <= k_widest; width += k_width_step) {
    SCOPED_TRACE(std::to_string(width) + " × " + std::to_string(k_sweep_height) + " pixels at " +
                 std::to_string(scale) + " %");
    ASSERT_NO_FATAL_FAILURE(resize(width, k_sweep_height));
    ASSERT_NE(panel(), nullptr) << c.panel << " is not shown";
    const ImGuiWindow* region = body();
    ASSERT_NE(region, panel()) << "no body region";
    const ImRect window = panel()->Rect();
    // Where the window is as tall as the screen lets it be, its body scrolls down.
    const float tallest = ImGui::GetIO().DisplaySize.y - 2.0f * k_panel_screen_margin;
    if (window.GetHeight() < tallest - 0.5f) {
      EXPECT_FALSE(region->ScrollbarY) << "the body of the window at " << testing::describe_rect(window)
                                       << " scrolls down, though the screen lets it be " << tallest << " tall";
      float last_row = 0.0f;
      for (const std::string& control : c.controls) last_row = std::max(last_row, rect_of(control).Max.y);
      if (region->ScrollbarX) {
        const ImRect across = ImGui::GetWindowScrollbarRect(const_cast<ImGuiWindow*>(region), ImGuiAxis_X);
        EXPECT_LE(last_row, across.Min.y)
            << "the last row ends at " << last_row << ", under the scrollbar at " << testing::describe_rect(across);
      }
    }
    expect_steady();
  }
}

// The windows whose rows the sweep's screens squeeze across: wider than the panel on the narrowest
// screen at 200 %. The login box and the update question are narrower; they stand as wide as their
// rows at every width of the sweep.
std::vector<PreGameCase> squeezed_windows() {
  const float narrowest_panel = static_cast<float>(k_narrowest) / 2.0f - 2.0f * k_panel_screen_margin;
  std::vector<PreGameCase> squeezed;
  std::ranges::copy_if(k_windows, std::back_inserter(squeezed),
                       [&](const PreGameCase& c) { return c.body_width + k_panel_margins > narrowest_panel; });
  return squeezed;
}

std::string width_case_name(const ::testing::TestParamInfo<WindowAtScale>& info) {
  return std::get<0>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(At175Percent, PreGameWidths,
                         ::testing::Combine(::testing::ValuesIn(squeezed_windows()),
                                            ::testing::Values(std::uint16_t{175})),
                         width_case_name);
INSTANTIATE_TEST_SUITE_P(At200Percent, PreGameWidths,
                         ::testing::Combine(::testing::ValuesIn(squeezed_windows()),
                                            ::testing::Values(std::uint16_t{200})),
                         width_case_name);

}  // namespace
}  // namespace kavra::app
