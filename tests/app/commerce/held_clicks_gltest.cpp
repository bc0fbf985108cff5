// A click that holds the button down for several frames, as a player's click does at any usual
// frame rate, reaches the store's painted buttons and tabs: whole frames of an application state in
// the game at 1280 × 720, the pointer as the program receives it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/commerce/store_state.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

class HeldClicks : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    session_->events.send(net::ev::CoinBalance{100, 0});
    driver().frame(2);
    driver().click("Store");
    driver().frame(3);
    ASSERT_TRUE(app().store.has_value());
  }

  // The pointer goes to `label`, is pressed, stays down for `frames_held` frames, and is let go.
  void held_click(const std::string& label, int frames_held) {
    const ImVec2 at = driver().widget(label).centre();
    driver().move_pointer(at.x, at.y);
    driver().frame();
    driver().pointer_down();
    driver().frame(frames_held);
    driver().pointer_up();
    driver().frame(2);
  }
};

TEST_F(HeldClicks, a_store_button_held_for_frames_still_clicks) {
  for (const int frames_held : {1, 3, 8}) {
    SCOPED_TRACE(frames_held);
    app().store->send_form.reset();
    driver().frame(2);
    held_click("Send coins", frames_held);
    EXPECT_TRUE(app().store->send_form.has_value()) << "the transfer dialog did not open";
  }
}

TEST_F(HeldClicks, a_store_tab_held_for_frames_still_selects) {
  std::vector<std::string_view> tabs;
  store_tab_names(*app().store, tabs);
  ASSERT_GE(tabs.size(), 2u);
  for (const int frames_held : {1, 3, 8}) {
    SCOPED_TRACE(frames_held);
    const std::size_t other = app().store->selected_tab == 0 ? 1 : 0;
    held_click(std::string(tabs[other]), frames_held);
    EXPECT_EQ(app().store->selected_tab, other);
  }
}

}  // namespace
}  // namespace kavra::app
