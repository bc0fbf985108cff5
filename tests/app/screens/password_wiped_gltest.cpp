// Once the program no longer needs the password, no copy of it is left in its memory: after a login
// typed into the form, the world entered, a logout and Cancel back to the login form, and after a
// login the server refuses. Whole frames of the program at 1280 × 720, keys and clicks as the
// program receives them, against the fake login and game servers; the process's writable memory
// (heap, stacks, globals) is then searched for the password. The servers run in a process of their
// own, so that what they read of the login is not in the memory searched.

#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/screens/character_screen.hpp"
#include "app/screens/login_form.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/server_key.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/logged_in_world.hpp"
#include "tests/support/process_memory.hpp"
#include "tests/support/test_rsa.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Thirteen characters, typed letter by letter; no other text of the program holds them.
constexpr std::string_view k_wiped_password = "Kq7vXb2mWz9Lp";
// A text cleared rather than wiped keeps all but its first byte.
constexpr std::string_view k_wiped_password_tail = k_wiped_password.substr(1);
constexpr std::string_view k_wiped_account = "ann@example.org";
// The login server refuses this account.
constexpr std::string_view k_refused_account = "bo@example.org";

// The fake login and game servers in a child process: the login server lists Ana on the game server
// (and Ana and Bo once the account's number asks again, after a logout) and refuses
// k_refused_account; the game server lets Ana into the demo world and closes on her logout. Each
// request the login server reads is told to the parent.
class ServersElsewhere {
 public:
  ServersElsewhere() {
    std::array<int, 2> ports{};
    std::array<int, 2> stop{};
    std::array<int, 2> requests{};
    if (::pipe(ports.data()) != 0 || ::pipe(stop.data()) != 0 || ::pipe(requests.data()) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ports[0]);
      ::close(stop[1]);
      ::close(requests[0]);
      serve(ports[1], stop[0], requests[1]);
    }
    ::close(ports[1]);
    ::close(stop[0]);
    ::close(requests[1]);
    stop_ = stop[1];
    requests_ = requests[0];
    std::array<std::uint16_t, 2> read_ports{};
    if (::read(ports[0], read_ports.data(), sizeof read_ports) == sizeof read_ports) {
      login_port_ = read_ports[0];
      game_port_ = read_ports[1];
    }
    ::close(ports[0]);
  }
  ~ServersElsewhere() {
    if (stop_ >= 0) ::close(stop_);
    if (requests_ >= 0) ::close(requests_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  ServersElsewhere(const ServersElsewhere&) = delete;
  ServersElsewhere& operator=(const ServersElsewhere&) = delete;

  std::uint16_t login_port() const { return login_port_; }

  // Waits until the login server has read one more request; false after ten seconds without one.
  bool wait_for_request() {
    pollfd ready{requests_, POLLIN, 0};
    char seen = 0;
    return ::poll(&ready, 1, 10'000) == 1 && ::read(requests_, &seen, 1) == 1;
  }

 private:
  [[noreturn]] static void serve(int ports, int stop, int requests) {
    {
      test::FakeGameServer game(test::demo_world_options());
      const std::uint16_t game_port = game.port();
      test::FakeLoginServer login([game_port, requests](const test::LoginRequestSeen& seen) {
        const char told = 1;
        [[maybe_unused]] const ssize_t written = ::write(requests, &told, 1);
        if (seen.email == k_refused_account) {
          return test::LoginAction::reply(
              test::LoginReplyBuilder().error("Account e-mail or password is not correct."));
        }
        std::vector<test::LoginReplyBuilder::Character> characters = {{"Ana", "Aurora", {127, 0, 0, 1}, game_port}};
        if (seen.email == "7") characters.push_back({"Bo", "Aurora", {127, 0, 0, 1}, game_port});
        return test::LoginAction::reply(test::LoginReplyBuilder().account_id(7).characters(characters));
      });
      const std::array<std::uint16_t, 2> both{login.port(), game_port};
      [[maybe_unused]] const ssize_t written = ::write(ports, both.data(), sizeof both);
      // Until the parent is done: the game server closes the connection on a logout request.
      std::size_t logouts = 0;
      pollfd parent{stop, POLLIN, 0};
      while (::poll(&parent, 1, 20) == 0) {
        std::size_t seen = 0;
        for (const test::ByteVec& request : game.requests()) seen += request == test::ByteVec{0x14} ? 1 : 0;
        if (seen > logouts) game.close_connection();
        logouts = seen;
      }
    }
    ::_exit(0);
  }

  pid_t child_ = -1;
  int stop_ = -1;
  int requests_ = -1;
  std::uint16_t login_port_ = 0;
  std::uint16_t game_port_ = 0;
};

struct WipedCase {
  const char* name;
  // From the login form with the password typed: the steps after which the program needs it no more.
  std::function<void(class PasswordWiped&)> steps;
};

void PrintTo(const WipedCase& c, std::ostream* out) { *out << c.name; }

class PasswordWiped : public testing::DrivenAppGlTest, public ::testing::WithParamInterface<WipedCase> {
 protected:
  void SetUp() override {
    DrivenAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(servers_.login_port(), 0) << "the servers did not start";
    install_server_rsa_modulus(test::test_rsa_modulus());
    env_.set("PELMORA_LOGIN_HOST", "127.0.0.1").set("PELMORA_LOGIN_PORT", std::to_string(servers_.login_port()));
    ASSERT_NO_FATAL_FAILURE(take(demo_app(), 1280, 720));
    env_.unset("PELMORA_MAP_PREVIEW");
    driver_ = std::make_unique<test::AppDriver>(app());
    // The HUD waits for the entry into the world, as the start-up leaves it.
    GameScreen* game = std::get_if<GameScreen>(&app().screen);
    ASSERT_NE(game, nullptr);
    app().reserved_hud = std::move(game->hud);
    app().screen = LoginForm{};
    driver().frame(3);
  }

 public:
  // Frames until `reached` holds; false when it does not within a few hundred.
  bool frames_until(const std::function<bool()>& reached) {
    for (int n = 0; n < 600; ++n) {
      if (reached()) return true;
      driver().frame();
    }
    return reached();
  }

  // The account and the password typed into the login form, and Enter.
  void log_in(std::string_view account) {
    ASSERT_TRUE(std::holds_alternative<LoginForm>(app().screen));
    driver().click("##email");
    driver().type_text(account);
    driver().frame(static_cast<int>(account.size()) + 2);
    driver().click("##password");
    driver().type_text(k_wiped_password);
    driver().frame(static_cast<int>(k_wiped_password.size()) + 2);
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(2);
    ASSERT_TRUE(servers_.wait_for_request()) << "no login reached the server";
  }

  bool at_characters() { return std::holds_alternative<CharacterScreen>(app().screen); }
  bool at_login_form() { return std::holds_alternative<LoginForm>(app().screen); }

  ServersElsewhere servers_;
};

TEST_P(PasswordWiped, no_copy_of_the_password_is_left_in_memory_once_it_is_no_longer_needed) {
  ASSERT_NO_FATAL_FAILURE(GetParam().steps(*this));
  ASSERT_TRUE(at_login_form());
  EXPECT_EQ(std::get<LoginForm>(app().screen).password, "");
  EXPECT_EQ(test::writable_places_of(k_wiped_password_tail), std::vector<std::string>{});
}

const WipedCase k_wiped_cases[] = {
    {"entered_logged_out_and_cancelled",
     [](PasswordWiped& t) {
       ASSERT_NO_FATAL_FAILURE(t.log_in(k_wiped_account));
       ASSERT_TRUE(t.frames_until([&] { return t.at_characters(); })) << "no character list";
       t.driver().frame(2);
       t.driver().click("Login");
       ASSERT_TRUE(t.frames_until([&] { return is_game_screen(t.app().screen); })) << "not in the game";
       t.driver().frame(3);
       t.driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
       t.driver().press_key(SDL_SCANCODE_L, {.ctrl = true});
       t.driver().key_up(SDL_SCANCODE_LCTRL);
       t.driver().frame(3);
       t.driver().click("Yes");
       ASSERT_TRUE(t.frames_until([&] { return t.at_characters(); })) << "not back at the characters";
       // The list is fetched again with the account's number: Bo joins it.
       ASSERT_TRUE(t.servers_.wait_for_request()) << "the list was not fetched again";
       ASSERT_TRUE(t.frames_until([&] { return t.app().character_list.size() == 2; })) << "no list fetched again";
       // The list is laid out anew with its second row before its buttons are clicked.
       t.driver().frame(3);
       t.driver().click("Cancel");
       ASSERT_TRUE(t.frames_until([&] { return t.at_login_form(); })) << "not back at the login form";
       t.driver().frame(3);
     }},
    {"refused",
     [](PasswordWiped& t) {
       ASSERT_NO_FATAL_FAILURE(t.log_in(k_refused_account));
       ASSERT_TRUE(t.frames_until([&] { return std::get<LoginForm>(t.app().screen).error.has_value(); }))
           << "the refusal was not shown";
       t.driver().frame(3);
     }},
};

INSTANTIATE_TEST_SUITE_P(Logins, PasswordWiped, ::testing::ValuesIn(k_wiped_cases),
                         [](const ::testing::TestParamInfo<WipedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
