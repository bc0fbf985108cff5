// A coin transfer that the server never answers holds the player in no dialog: whole frames of an
// application state in the game at 1280 × 720, the pointer and the keys as the program receives
// them, the test's session standing for a server that stays silent. The logout and quit questions
// come above the waiting dialog and take their clicks; once the answer is overdue, "Cancel" leaves
// the dialog, the store closes, and an answer that comes later shows in the store's status line.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/commerce/store_state.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/modal_dialogs.hpp"
#include "net/commands.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

class SendCoinsWait : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  template <class Command>
  static int count(const std::vector<net::ClientCommand>& commands) {
    int n = 0;
    for (const net::ClientCommand& command : commands) n += std::holds_alternative<Command>(command) ? 1 : 0;
    return n;
  }

  int open_modals() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    int modals = 0;
    for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
      modals += popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0 ? 1 : 0;
    }
    return modals;
  }

  // Store → "Send coins" → Bo, 50 → "Send" → "Accept": the transfer goes out and the dialog waits.
  void send_coins_to_bo() {
    session_->events.send(net::ev::CoinBalance{100, 0});
    driver().frame(2);
    driver().click("Store");
    driver().frame(3);
    ASSERT_TRUE(app().store.has_value());
    driver().click("Send coins");
    driver().frame(2);
    driver().click("Name");
    driver().type_text("Bo");
    driver().frame();
    driver().click("0");
    driver().type_text("50");
    driver().frame();
    // The chat has a "Send" button too: the dialog's is the one in the row of its "Cancel".
    driver().click_in_row("Send", "Cancel");
    driver().frame();
    driver().click("Accept");
    driver().frame(2);
    const std::vector<net::ClientCommand> commands = sent();
    ASSERT_EQ(count<net::cmd::SendCoins>(commands), 1);
    for (const net::ClientCommand& command : commands) {
      if (const auto* send = std::get_if<net::cmd::SendCoins>(&command)) {
        EXPECT_EQ(send->recipient, "Bo");
        EXPECT_EQ(send->amount, 50u);
      }
    }
    ASSERT_TRUE(driver().has_widget("Sending..."));
    ASSERT_EQ(open_modals(), 1);
  }

  // The title bar's close button of the store window.
  ImVec2 store_close_button() {
    const ImGuiWindow* store = shown_window("Store###store_window");
    EXPECT_NE(store, nullptr);
    if (store == nullptr) return {};
    for (const test::WidgetRect& widget : driver().widgets()) {
      const ImVec2 c = widget.centre();
      if (widget.label == "x" && c.x >= store->Pos.x && c.x <= store->Pos.x + store->Size.x && c.y >= store->Pos.y &&
          c.y <= store->Pos.y + store->Size.y) {
        return c;
      }
    }
    ADD_FAILURE() << "the store shows no close button";
    return {};
  }
};

TEST_F(SendCoinsWait, ctrl_l_over_the_waiting_dialog_asks_and_yes_logs_out) {
  ASSERT_NO_FATAL_FAILURE(send_coins_to_bo());
  driver().press_key(SDL_SCANCODE_L, {.ctrl = true});
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget(windows::k_logout_question));
  EXPECT_TRUE(driver().has_widget("Sending...")) << "the dialog stays under the question";
  EXPECT_EQ(open_modals(), 0) << "no modal of the toolkit takes the question's clicks";

  driver().click("Yes");
  driver().frame(2);
  EXPECT_EQ(count<net::cmd::Logout>(sent()), 1);
  EXPECT_TRUE(app().logout_requested);

  // The server ends the session: the dialog ends with it, and nothing of it holds the next screen.
  session_->events.send(net::ev::Disconnected{"logged out"});
  driver().frame(3);
  EXPECT_FALSE(app().store.has_value());
  EXPECT_FALSE(is_game_screen(app().screen));
  EXPECT_EQ(open_modals(), 0);
}

TEST_F(SendCoinsWait, no_returns_to_the_waiting_dialog_and_ctrl_q_asks_and_yes_quits) {
  ASSERT_NO_FATAL_FAILURE(send_coins_to_bo());
  driver().press_key(SDL_SCANCODE_L, {.ctrl = true});
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget(windows::k_logout_question));
  driver().click("No");
  driver().frame(3);
  EXPECT_FALSE(app().logout_confirm_open);
  EXPECT_TRUE(driver().has_widget("Sending..."));
  EXPECT_EQ(open_modals(), 1) << "the dialog is the toolkit's modal again";
  EXPECT_EQ(count<net::cmd::Logout>(sent()), 0);

  driver().press_key(SDL_SCANCODE_Q, {.ctrl = true});
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget(windows::k_quit_question));
  driver().click("Yes");
  EXPECT_TRUE(app().quit);
}

TEST_F(SendCoinsWait, once_the_answer_is_overdue_cancel_leaves_the_dialog_and_the_store_closes) {
  ASSERT_NO_FATAL_FAILURE(send_coins_to_bo());
  // While the answer is due, "Cancel" and Escape do nothing.
  driver().click("Cancel");
  driver().press_key(SDL_SCANCODE_ESCAPE);
  driver().frame(2);
  ASSERT_TRUE(app().store.has_value());
  ASSERT_TRUE(app().store->send_form.has_value());
  EXPECT_TRUE(driver().has_widget("Sending..."));

  // The frame reads the monotonic clock: the transfer is made older instead of the test waiting.
  app().store->send_form->sent_at -= k_send_coins_answer_wait;
  driver().frame(2);
  EXPECT_TRUE(driver().has_widget("Sending...")) << "the answer is still due";
  driver().click("Cancel");
  driver().frame(2);
  ASSERT_TRUE(app().store.has_value());
  EXPECT_FALSE(app().store->send_form.has_value());
  EXPECT_EQ(open_modals(), 0);
  EXPECT_EQ(count<net::cmd::SendCoins>(sent()), 0) << "nothing is sent again";

  // The answer comes late: the store's status line shows it.
  session_->events.send(net::ev::SendCoinsResult{{"You sent 50 Pelmora Coins to Bo.", true}});
  driver().frame(2);
  EXPECT_TRUE(driver().has_widget("You sent 50 Pelmora Coins to Bo."));

  driver().click_at(store_close_button());
  driver().frame(2);
  EXPECT_FALSE(app().store.has_value());
}

}  // namespace
}  // namespace kavra::app
