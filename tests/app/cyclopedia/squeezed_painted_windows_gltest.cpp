// The large painted windows (the Store, the Cyclopedia, the Guild) squeezed by the room above the menu
// bar below their least size: whole frames of an application state in the game at 800 × 600 and at
// 1024 × 720, each window opened from the menu bar at interface size 100 % and then shown at 200 %.
// The window keeps the room's size; its title row keeps the window's width, with its close button on
// the screen and nothing in it drawn over anything else; the body under it keeps its least layout and
// the wheel over it scrolls to its last button, which then shows in the window and takes a click.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cyclopedia/guild_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/large_window_contents.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

enum class Painted { Store, Cyclopedia, Guild };

// What a click on the body's last button does, as the test sees it.
enum class Taken { SendCoinsDialog, NextBestiaryPage, RequestSent, LeaveArmed };

struct SqueezeCase {
  const char* name;
  int width;
  int height;
  Painted window;
  // The tab clicked after opening (its label); none for the window's first page.
  const char* tab;
  // The body's last button, and what its click does.
  const char* last;
  Taken taken;
};

// The title row's height in all three windows.
constexpr float k_title_row = 38.0f;

void PrintTo(const SqueezeCase& c, std::ostream* out) { *out << c.name; }

bool overlap(const test::WidgetRect& a, const test::WidgetRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class SqueezedPaintedWindow : public testing::SessionAppGlTest, public ::testing::WithParamInterface<SqueezeCase> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), GetParam().width, GetParam().height));
    ASSERT_NO_FATAL_FAILURE(open_and_squeeze());
  }

  const char* window_name() const {
    switch (GetParam().window) {
      case Painted::Store:
        return "Store###store_window";
      case Painted::Cyclopedia:
        return "Cyclopedia###cyclopedia_window";
      case Painted::Guild:
        return k_guild_window_name;
    }
    return "";
  }

  const char* title_label() const {
    switch (GetParam().window) {
      case Painted::Store:
        return "Store";
      case Painted::Cyclopedia:
        return "Cyclopedia";
      case Painted::Guild:
        return "Guild";
    }
    return "";
  }

  // The server's contents for the window, the menu bar's button, the tab; then the interface size 200 %.
  void open_and_squeeze() {
    const SqueezeCase& c = GetParam();
    switch (c.window) {
      case Painted::Store: {
        testing::send_store_contents(*session_);
        driver().frame(2);
        driver().click("Store");
        break;
      }
      case Painted::Cyclopedia: {
        driver().click("Cyclopedia");
        testing::send_cyclopedia_lists(*session_);
        break;
      }
      case Painted::Guild:
        session_->events.send(net::ev::GuildInfo{guild_fixture::guild(1, guild_fixture::five_members())});
        driver().frame(2);
        driver().click("Guild");
        break;
    }
    driver().frame(3);
    ASSERT_NE(shown_window(window_name()), nullptr) << "not open";
    if (c.tab != nullptr) {
      driver().click(c.tab);
      driver().frame(2);
    }
    hud().ui.scale = 200;
    driver().frame(4);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ASSERT_NEAR(ImGui::GetIO().DisplaySize.x, static_cast<float>(c.width) / 2.0f, 0.5f);
  }

  float zoom() { return app().ui_zoom.factor(); }

  // A click where the widget is drawn; the pointer goes in window pixels.
  void click_shown(const test::WidgetRect& widget) {
    const ImVec2 at = widget.centre();
    driver().click_at(ImVec2(at.x * zoom(), at.y * zoom()));
    driver().frame();
  }

  // The window as the toolkit laid it out in the last frame; none when it is not shown.
  const ImGuiWindow* window() { return shown_window(window_name()); }
  ImRect window_rect() {
    const ImGuiWindow* shown = window();
    return shown != nullptr ? shown->Rect() : ImRect();
  }

  // The room above the menu bar of the last frame.
  ImRect room() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* bar = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return ImRect(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, bar != nullptr ? bar->Pos.y : 0.0f);
  }

  bool in_window(const test::WidgetRect& widget) { return window_rect().Contains(widget.centre()); }

  // The window notes its widgets from its title on, in drawing order; the other windows' widgets that
  // lie under it come before or after them.
  std::vector<test::WidgetRect>::const_iterator window_widgets() {
    const ImRect shown = window_rect();
    return std::ranges::find_if(driver().widgets(), [&](const test::WidgetRect& w) {
      return w.label == title_label() && in_window(w) && w.centre().y < shown.Min.y + k_title_row;
    });
  }

  // The window's widget of that label: the first one it notes.
  std::optional<test::WidgetRect> window_widget(std::string_view label) {
    const auto found = std::find_if(window_widgets(), driver().widgets().end(),
                                    [&](const test::WidgetRect& w) { return w.label == label; });
    if (found == driver().widgets().end()) return std::nullopt;
    return *found;
  }

  // The body's last button: the last widget of its label the window notes (the rightmost of a row
  // of cards).
  std::optional<test::WidgetRect> last_button() {
    const auto from = window_widgets();
    const auto end = driver().widgets().end();
    std::optional<test::WidgetRect> last;
    for (auto w = from; w != end; ++w) {
      if (w->label == GetParam().last) last = *w;
    }
    return last;
  }

  // The scrolling region of the body: the window's one child region of its own.
  const ImGuiWindow* body_region() {
    const ImGuiWindow* parent = window();
    for (const ImGuiWindow* child : ImGui::GetCurrentContext()->Windows) {
      if (parent != nullptr && child->ParentWindow == parent && (child->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
          child->Active) {
        return child;
      }
    }
    return nullptr;
  }

  bool window_open() {
    switch (GetParam().window) {
      case Painted::Store:
        return app().store.has_value();
      case Painted::Cyclopedia:
        return app().cyclopedia.open;
      case Painted::Guild:
        return app().guild.open;
    }
    return false;
  }

  void drain_sent() {
    while (session_->commands.try_recv()) {
    }
  }
};

TEST_P(SqueezedPaintedWindow, keeps_the_room_and_its_close_button_with_a_title_row_that_overlaps_nothing) {
  ASSERT_NE(window(), nullptr) << "not shown";
  const ImRect shown = window_rect();
  const ImRect r = room();
  EXPECT_GE(shown.Min.x, r.Min.x);
  EXPECT_GE(shown.Min.y, r.Min.y);
  EXPECT_LE(shown.Max.x, r.Max.x + 0.5f);
  EXPECT_LE(shown.Max.y, r.Max.y + 0.5f);

  // The title row's controls and texts, and the body's first row (the tabs and what stands beside them).
  const std::vector<test::WidgetRect>& widgets = driver().widgets();
  auto at = window_widgets();
  ASSERT_NE(at, widgets.end()) << "no title " << title_label();
  std::vector<test::WidgetRect> title_row;
  std::vector<test::WidgetRect> first_row;
  for (; at != widgets.end() && at->centre().y >= shown.Min.y; ++at) {
    const float y = at->centre().y;
    if (y < shown.Min.y + k_title_row) {
      title_row.push_back(*at);
    } else if (y < shown.Min.y + 2 * k_title_row) {
      first_row.push_back(*at);
    } else {
      break;
    }
  }
  ASSERT_FALSE(first_row.empty());
  for (std::size_t i = 0; i < title_row.size(); ++i) {
    const test::WidgetRect& a = title_row[i];
    EXPECT_GE(a.min.x, shown.Min.x) << a.label << " at " << testing::describe_rect(ImRect(a.min, a.max));
    EXPECT_LE(a.max.x, shown.Max.x) << a.label << " at " << testing::describe_rect(ImRect(a.min, a.max));
    for (std::size_t j = i + 1; j < title_row.size(); ++j) {
      EXPECT_FALSE(overlap(a, title_row[j]))
          << a.label << " at " << testing::describe_rect(ImRect(a.min, a.max)) << " over " << title_row[j].label
          << " at " << testing::describe_rect(ImRect(title_row[j].min, title_row[j].max));
    }
    for (const test::WidgetRect& b : first_row) {
      EXPECT_FALSE(overlap(a, b)) << a.label << " at " << testing::describe_rect(ImRect(a.min, a.max)) << " over "
                                  << b.label << " at " << testing::describe_rect(ImRect(b.min, b.max));
    }
  }

  const std::optional<test::WidgetRect> close = window_widget("x");
  ASSERT_TRUE(close.has_value()) << "no close button";
  EXPECT_TRUE(r.Contains(ImRect(close->min, close->max))) << testing::describe_rect(ImRect(close->min, close->max));
  click_shown(*close);
  driver().frame(2);
  EXPECT_FALSE(window_open());
}

TEST_P(SqueezedPaintedWindow, the_wheel_over_the_body_reaches_its_last_button_which_takes_a_click) {
  const SqueezeCase& c = GetParam();
  const ImGuiWindow* body = body_region();
  ASSERT_NE(body, nullptr) << "the body does not scroll";
  // Over the body's own scrollbar, where no list inside the body takes the wheel.
  const ImRect inner = body->InnerRect;
  const ImVec2 over(body->Pos.x + body->Size.x - 3.0f, (inner.Min.y + inner.Max.y) / 2);
  driver().move_pointer(over.x * zoom(), over.y * zoom());
  driver().frame();
  ASSERT_TRUE(last_button().has_value()) << "no " << c.last;
  const auto last_now = [&] { return last_button().value_or(test::WidgetRect{}); };
  test::WidgetRect last = last_now();
  // Down, then (with Shift held, as a wheel without a tilt scrolls sideways) to the right.
  for (int notch = 0; notch < 40 && last.max.y > body->InnerRect.Max.y; ++notch) {
    driver().wheel(1);
    driver().frame(2);
    last = last_now();
  }
  if (last.max.x > body->InnerRect.Max.x) {
    driver().key_down(SDL_SCANCODE_LSHIFT, {.shift = true});
    driver().frame();
    for (int notch = 0; notch < 40 && last.max.x > body->InnerRect.Max.x; ++notch) {
      driver().wheel(1);
      driver().frame(2);
      last = last_now();
    }
    driver().key_up(SDL_SCANCODE_LSHIFT);
    driver().frame();
    last = last_now();
  }
  EXPECT_TRUE(body->InnerRect.Contains(ImRect(last.min, last.max)))
      << c.last << " at " << testing::describe_rect(ImRect(last.min, last.max)) << " in "
      << testing::describe_rect(ImRect(body->InnerRect.Min, body->InnerRect.Max));
  EXPECT_TRUE(window_rect().Contains(ImRect(last.min, last.max)));

  drain_sent();
  click_shown(last);
  switch (c.taken) {
    case Taken::SendCoinsDialog:
      ASSERT_TRUE(app().store.has_value());
      EXPECT_TRUE(app().store->send_form.has_value());
      break;
    case Taken::NextBestiaryPage:
      EXPECT_EQ(app().cyclopedia.bestiary_page, 1u);
      break;
    case Taken::RequestSent:
      EXPECT_TRUE(session_->commands.try_recv().has_value());
      break;
    case Taken::LeaveArmed:
      EXPECT_TRUE(driver().has_widget("Click again to confirm"));
      break;
  }
}

// The Store's body ends in its footer's "Send coins", the bestiary in its page buttons, the task
// cards in the "Start" of the rightmost card, the guild's member panel in its leave button. The Quests,
// Houses and Titles tabs are shown with the server's contents still to come: there the tab row's
// "Refresh", at the body's right end, is the one to reach.
constexpr SqueezeCase k_cases[] = {
    {"store_services_800_by_600", 800, 600, Painted::Store, nullptr, "Send coins", Taken::SendCoinsDialog},
    {"store_outfits_800_by_600", 800, 600, Painted::Store, "Outfits", "Send coins", Taken::SendCoinsDialog},
    {"store_buy_coins_800_by_600", 800, 600, Painted::Store, "Buy coins", "Send coins", Taken::SendCoinsDialog},
    {"store_services_1024_by_720", 1024, 720, Painted::Store, nullptr, "Send coins", Taken::SendCoinsDialog},
    {"store_outfits_1024_by_720", 1024, 720, Painted::Store, "Outfits", "Send coins", Taken::SendCoinsDialog},
    {"store_buy_coins_1024_by_720", 1024, 720, Painted::Store, "Buy coins", "Send coins", Taken::SendCoinsDialog},
    {"cyclopedia_bestiary_800_by_600", 800, 600, Painted::Cyclopedia, nullptr, "Next >", Taken::NextBestiaryPage},
    {"cyclopedia_tasks_800_by_600", 800, 600, Painted::Cyclopedia, "Tasks ", "Start", Taken::RequestSent},
    {"cyclopedia_quests_800_by_600", 800, 600, Painted::Cyclopedia, "Quests ", "Refresh", Taken::RequestSent},
    {"cyclopedia_houses_800_by_600", 800, 600, Painted::Cyclopedia, "Houses ", "Refresh", Taken::RequestSent},
    {"cyclopedia_titles_800_by_600", 800, 600, Painted::Cyclopedia, "Titles", "Refresh", Taken::RequestSent},
    {"cyclopedia_bestiary_1024_by_720", 1024, 720, Painted::Cyclopedia, nullptr, "Next >", Taken::NextBestiaryPage},
    {"cyclopedia_tasks_1024_by_720", 1024, 720, Painted::Cyclopedia, "Tasks ", "Start", Taken::RequestSent},
    {"cyclopedia_quests_1024_by_720", 1024, 720, Painted::Cyclopedia, "Quests ", "Refresh", Taken::RequestSent},
    {"cyclopedia_houses_1024_by_720", 1024, 720, Painted::Cyclopedia, "Houses ", "Refresh", Taken::RequestSent},
    {"cyclopedia_titles_1024_by_720", 1024, 720, Painted::Cyclopedia, "Titles", "Refresh", Taken::RequestSent},
    {"guild_800_by_600", 800, 600, Painted::Guild, nullptr, "Leave guild", Taken::LeaveArmed},
    {"guild_1024_by_720", 1024, 720, Painted::Guild, nullptr, "Leave guild", Taken::LeaveArmed},
};

INSTANTIATE_TEST_SUITE_P(Windows, SqueezedPaintedWindow, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<SqueezeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
