// The hint button, its notice rectangle and the "Hints" window, driven through the headless
// toolkit driver the way a frame runs them (button, window and answer in the UI pass, the
// server's hint events after it).
#include "app/cyclopedia/hint_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/event_names.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

// The first tests call the layout, colour and event functions directly; the rest click and hover
// through a driver whose body draws the button, then the window, sends the ids of hints marked
// read and finally applies queued server events. All drawing is placed relative to one 800 by 600
// anchor, from which the expected coordinates follow. The panel is the shared state: it holds the
// hints and whether the window is open, and both button and window work on it. A queued event
// shows one frame after it is applied.
constexpr ui::Rect kAnchor{100.0f, 50.0f, 900.0f, 650.0f};

core::Hint hint(std::uint16_t id, bool read = false) { return {"Title " + std::to_string(id), "Text", id, read}; }

// Unread hints get the ids 1 to `unread`, followed by one read hint with id 500. Three unread ones
// give 1, 2, 3, 500, and even zero leaves a hint in the store.
HintsPanel panel_of(std::size_t unread, bool open) {
  HintsPanel panel;
  for (std::size_t i = 0; i < unread; ++i) panel.hints.push_back(hint(static_cast<std::uint16_t>(i + 1)));
  panel.hints.push_back(hint(500, true));
  panel.window_open = open;
  return panel;
}

// [SECTION] Geometry and state

TEST(HintButton, TheBadgeGrowsWithTheUnreadCount) {
  // Two digits make the badge 24 points wide and 16 high. Its right edge stays at 866, 34 points
  // in from the anchor's right, so it grows to the left.
  const HintButtonLayout layout = hint_button_layout(12, kAnchor);
  ASSERT_TRUE(layout.badge);
  EXPECT_EQ(*layout.badge, (ui::Rect{842.0f, 61.0f, 866.0f, 77.0f}));
}

// The times fit a period of 1.8: 0.45 is its first quarter and 1.35 its third. The colour bytes
// are scaled along with alpha: 0.3 of 0xf0, 0xb4, 0x3c and 0xff gives 0x48, 0x36, 0x12 and 0x4d.
TEST(HintHalo, PulsesTheAccentWithPremultipliedStrengths) {
  // At the pulse's peak (sin = 1) the four circles have 0.3, 0.18, 0.1 and 0.05 of every byte.
  EXPECT_EQ(hint_halo_colours(0.45), (std::array<std::uint32_t, 4>{0x4d123648, 0x2e0b202b, 0x1a061218, 0x0d03090c}));
  // At its trough (sin = −1) half of that.
  EXPECT_EQ(hint_halo_colours(1.35)[0], 0x26091b24u);
}

TEST(HintEvents, ShownHintsAreStoredRemovedAndResetWithTheSession) {
  HintsPanel panel;
  apply_hint_event(panel, net::ev::HintShown{7, "Walking", "Use the arrows."});
  apply_hint_event(panel, net::ev::HintShown{8, "Talking", "Press Enter."});
  ASSERT_TRUE(core::mark_hint_read(panel.hints, 7));
  // A known id replaces the stored hint in its old position and makes it unread again, so hint 7
  // stays ahead of 8.
  apply_hint_event(panel, net::ev::HintShown{7, "Walking again", "Or click."});
  EXPECT_EQ(panel.hints,
            (core::HintStore{{"Walking again", "Or click.", 7, false}, {"Talking", "Press Enter.", 8, false}}));
  apply_hint_event(panel, net::ev::HintRemoved{7});
  EXPECT_EQ(panel.hints.size(), 1u);

  // Entering the world and losing the connection both bring back a default panel, with the window
  // closed as well as the hints gone.
  const std::vector<net::NetEventPayload> ends = {net::ev::EnteredWorld{}, net::ev::Disconnected{}};
  for (const net::NetEventPayload& event : ends) {
    HintsPanel open = panel_of(3, true);
    apply_hint_event(open, event);
    EXPECT_EQ(open, HintsPanel{}) << test::event_name(event);
  }
}

TEST(HintWindowClicks, AreMarkedInClickOrderAndAHintCountsOnce) {
  struct Case {
    std::vector<std::uint16_t> clicked;
    std::vector<std::uint16_t> read;
  };
  // The result lists just the hints that changed from unread to read: the second click on 1 adds
  // nothing, 500 was read before and 42 is not in the store.
  for (const Case& c : std::vector<Case>{{{2, 1}, {2, 1}}, {{1, 1}, {1}}, {{500, 3}, {3}}, {{42}, {}}}) {
    HintsPanel panel = panel_of(3, true);
    EXPECT_EQ(mark_clicked_hints(panel, c.clicked), c.read);
    EXPECT_EQ(core::unread_hint_count(panel.hints), 3 - c.read.size());
  }
}

// [SECTION] Through the toolkit

// A toolkit window other than the game view lies under the pointer: the click is that window's.
bool pointer_over_another_window() {
  // The root window is compared so that a child region counts as the window that contains it. With
  // nothing hovered the pointer is null and the answer is false.
  const ImGuiWindow* hovered = GImGui->HoveredWindow;
  return hovered != nullptr && hovered->RootWindow->ID != ui::window_id(ui::kGameViewWindow);
}

class HintUi : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      if (with_game_view) game_view_window();
      draw_hint_button(panel, kAnchor);
      act_on_hints_read(draw_hint_window(panel, kAnchor), net.client());
      pointer_over_window = pointer_over_another_window();
      for (const net::NetEventPayload& event : pending) apply_hint_event(panel, event);
      pending.clear();
    });
  }

  // A stand-in for the game viewport window under the button, at the anchor.
  static void game_view_window() {
    ImGui::SetNextWindowPos(ImVec2(kAnchor.left, kAnchor.top));
    ImGui::SetNextWindowSize(ImVec2(kAnchor.width(), kAnchor.height()));
    // The toolkit takes a window's identity from the part after "###", so the visible title does
    // not matter. The last flag keeps a click from raising this window above the button.
    ImGui::Begin("Game###game_viewport_window", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::End();
  }

  void hover(float x, float y) {
    driver.move_pointer(x, y);
    driver.frame(2);
  }

  // Whether the button's window painted a vertex of this colour.
  static bool painted(std::uint32_t colour) {
    const ImGuiWindow* area = ImGui::FindWindowByName(k_hint_button_area_name);
    // The toolkit keeps a window's record after it is no longer drawn, so finding it by name is
    // not enough; without the activity check, old vertices could be matched.
    if (area == nullptr || !area->Active) return false;
    const auto& vertices = area->DrawList->VtxBuffer;
    return std::any_of(vertices.begin(), vertices.end(), [colour](const ImDrawVert& v) { return v.col == colour; });
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  HintsPanel panel;
  std::vector<net::NetEventPayload> pending;
  bool with_game_view = false;
  // Taken inside the body in each frame, after the button and the window have been drawn.
  bool pointer_over_window = false;
};

TEST_F(HintUi, NoHintsAndAClosedWindowShowNoButton) {
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("hint_button"));
  // With no widget to click by name, the pointer is pressed at the place where the button would
  // be.
  hover(881.0f, 69.0f);
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  EXPECT_FALSE(panel.window_open);
}

TEST_F(HintUi, TheButtonShowsWhetherHintsAreUnreadAndHowMany) {
  struct Case {
    std::size_t unread;
    bool open;
    std::uint32_t outline;
    const char* tooltip;
    std::optional<float> badge_width;
  };
  // With no hints the button shows because the window is open. One unread hint has no badge; from
  // two on the count appears, 16 points wide for one digit and 24 for two.
  for (const Case& c : std::vector<Case>{{0, true, 0xff6e6e6e, "Hints", std::nullopt},
                                         {1, false, 0xff3cb4f0, "You have a new hint", std::nullopt},
                                         {2, false, 0xff3cb4f0, "You have a new hint", 16.0f},
                                         {10, false, 0xff3cb4f0, "You have a new hint", 24.0f}}) {
    panel = panel_of(c.unread, c.open);
    // Removes the read hint that panel_of always adds, so that the window has its empty text to
    // show.
    if (c.unread == 0) panel.hints.clear();
    hover(881.0f, 69.0f);
    const std::string what = std::to_string(c.unread);
    ASSERT_TRUE(driver.has_widget("hint_button")) << what;
    EXPECT_TRUE(driver.has_widget(c.tooltip)) << what;
    EXPECT_TRUE(painted(c.outline)) << what;
    // The "!" is the accent while a hint is unread and grey otherwise.
    EXPECT_EQ(painted(0xffaaaaaa), c.unread == 0) << what;
    const std::string badge = "hint_badge " + what;
    ASSERT_EQ(driver.has_widget(badge), c.badge_width.has_value()) << what;
    if (c.badge_width) {
      const test::WidgetRect rect = driver.widget(badge);
      EXPECT_EQ(rect.max.x - rect.min.x, *c.badge_width) << what;
      EXPECT_EQ(rect.max.x, 866.0f) << what;
    }
    if (c.unread == 0) {
      EXPECT_TRUE(driver.has_widget("No hints.")) << what;
    }
    // Closes the window and takes the pointer off the button, so no tooltip or open window carries
    // over into the next case.
    panel.window_open = false;
    driver.move_pointer(-100.0f, -100.0f);
    driver.frame(2);
  }
}

TEST_F(HintUi, TheButtonOpensTheWindowBelowTheAnchorsTopRightAndTakesTheClick) {
  with_game_view = true;
  panel = panel_of(1, false);
  hover(500.0f, 400.0f);
  EXPECT_FALSE(pointer_over_window);  // the world takes clicks elsewhere
  driver.click("hint_button");
  EXPECT_TRUE(panel.window_open);
  hover(881.0f, 69.0f);
  EXPECT_TRUE(pointer_over_window);  // never the game view's
  const ImGuiWindow* window = ImGui::FindWindowByName(k_hint_window_name);
  ASSERT_NE(window, nullptr);
  // The window's right edge is at 900 - 8 = 892 and its top at 50 + 36 = 86.
  EXPECT_FLOAT_EQ(window->Pos.x + window->Size.x, kAnchor.right - 8.0f);
  EXPECT_FLOAT_EQ(window->Pos.y, kAnchor.top + 36.0f);
  driver.click("hint_button");
  EXPECT_FALSE(panel.window_open);
}

TEST_F(HintUi, OkMarksTheHintReadSendsItsIdOnceAndMovesItToTheReadGroup) {
  panel.hints = {hint(4), hint(9), hint(12, true)};
  panel.window_open = true;
  driver.frame(3);
  EXPECT_TRUE(driver.has_widget("OK 4"));
  EXPECT_TRUE(driver.has_widget("OK 9"));
  driver.click("OK 9");
  // The id follows the message byte as two bytes, low byte first: 9 becomes 9, 0.
  EXPECT_EQ(sent_messages(net), (Messages{{0xF6, 9, 0}}));
  EXPECT_EQ(core::unread_hint_count(panel.hints), 1u);
  EXPECT_FALSE(driver.has_widget("OK 9"));
  // Unread first, then the read ones in store order.
  const auto& widgets = driver.widgets();
  const auto position = [&](std::string_view label) {
    return std::find_if(widgets.begin(), widgets.end(), [&](const test::WidgetRect& w) { return w.label == label; });
  };
  // A missing label gives the end position, which would satisfy a "less than" as its right side.
  // Checking the last of the three first makes the two comparisons below prove that the others
  // exist too.
  ASSERT_LT(position("Read 12"), widgets.end());
  EXPECT_LT(position("OK 4"), position("Read 9"));
  EXPECT_LT(position("Read 9"), position("Read 12"));
}

TEST_F(HintUi, RemovingTheOnlyUnreadHintWithTheWindowClosedHidesTheButton) {
  panel = panel_of(1, false);
  driver.frame(2);
  ASSERT_TRUE(driver.has_widget("hint_button"));
  pending.push_back(net::ev::HintRemoved{1});
  // The event is applied after the first frame has drawn, so the second is the one without the
  // button. The read hint 500 is still stored, but read hints do not keep the button up while the
  // window is closed.
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("hint_button"));
}

TEST_F(HintUi, TheWindowsCloseButtonClosesIt) {
  // With no unread hint the open window is all that keeps the button shown, so closing it hides
  // both.
  panel = panel_of(0, true);
  driver.frame(2);
  driver.click("custom_title_bar_close");
  EXPECT_FALSE(panel.window_open);
  EXPECT_FALSE(driver.has_widget("hint_button"));
}

}  // namespace
}  // namespace kavra::app
