// The login panel's buttons while a login request is under way, in whole frames of an application
// state at 1280 × 720, the keys as the program receives them, a login server that takes the request
// and does not answer, and the frame drawn by the program's renderer: "OK" and "Create account"
// cannot act then, and are drawn faded, darker than before the request, their labels too.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <variant>

#include "app/screens/login_form.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/server_key.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/drawn_brightness.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/test_rsa.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr int k_login_frame_width = 1280;
constexpr int k_login_frame_height = 720;

class LoginButtonsDisabled : public testing::DrivenAppGlTest {
 protected:
  void SetUp() override {
    DrivenAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(take(demo_app(), k_login_frame_width, k_login_frame_height));
    env_.unset("PELMORA_MAP_PREVIEW");
    driver_ = std::make_unique<test::AppDriver>(app());
    app().screen = LoginForm{};
    driver().frame(3);
  }

  LoginForm& form() { return std::get<LoginForm>(app().screen); }
  testing::DrawnFrame drawn() {
    return {testing::read_back_ui(gpu_, app(), k_login_frame_width, k_login_frame_height), k_login_frame_width};
  }
};

TEST_F(LoginButtonsDisabled, ok_and_create_account_are_drawn_darker_while_a_login_runs) {
  install_server_rsa_modulus(test::test_rsa_modulus());
  test::FakeLoginServer server([](const test::LoginRequestSeen&) { return test::LoginAction::silent(); });
  env_.set("PELMORA_LOGIN_HOST", "127.0.0.1").set("PELMORA_LOGIN_PORT", std::to_string(server.port()));

  driver().type_text("ann@example.org");
  driver().frame(20);
  driver().press_key(SDL_SCANCODE_TAB);
  driver().frame(2);
  driver().type_text("secret");
  driver().frame(10);
  ASSERT_EQ(form().password, "secret");
  ASSERT_FALSE(form().connecting);
  const test::WidgetRect ok = driver().widget("OK");
  const test::WidgetRect create = driver().widget("Create account");
  const testing::DrawnFrame before = drawn();

  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(3);
  ASSERT_TRUE(server.wait_for_requests(1));
  driver().frame(2);
  ASSERT_TRUE(form().connecting) << "the login server has not answered";
  const testing::DrawnFrame running = drawn();

  for (const test::WidgetRect& button : {ok, create}) {
    SCOPED_TRACE(button.label);
    const test::WidgetRect shown = driver().widget(button.label);
    ASSERT_EQ(shown.min.x, button.min.x);
    ASSERT_EQ(shown.min.y, button.min.y);
    testing::expect_drawn_disabled(button.label,
                                   testing::measure_control(running, before, pixels(button.min), pixels(button.max)));
  }
}

}  // namespace
}  // namespace kavra::app
