#pragma once
// An application state without window or GPU for the tests of the intents, the character selection
// and the event drain: its own NetClient, a recorder in place of the workers, files and browser,
// and a fresh layout folder. Workers the recorder "starts" get their real attempt numbers and
// session generations, and their event sinks are kept so that a test can answer as they would.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/frame/net_events.hpp"
#include "app/frame/session_services.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/settings_dir.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::testing {

class RecordingServices final : public SessionServices {
 public:
  LoginEndpoint login_endpoint() override { return endpoint; }
  std::string site_url() override { return site; }
  bool open_web_page(std::string_view url) override {
    calls.push_back(fmt::format("open {}", url));
    return true;
  }
  void spawn_login(NetClient& net, const LoginEndpoint& at, std::string email, platform::SecretText password) override {
    logins.push_back(net.begin_login_attempt(net::EventSource::LogIn));
    calls.push_back(fmt::format("login {}:{} {} {}", at.host, at.port, email, password.view()));
  }
  void spawn_refresh_characters(NetClient& net, const LoginEndpoint& at, std::string account,
                                platform::SecretText password) override {
    refreshes.push_back(net.begin_login_attempt(net::EventSource::RefreshList));
    calls.push_back(fmt::format("refresh {}:{} {} {}", at.host, at.port, account, password.view()));
  }
  void spawn_create_character(NetClient& net, const LoginEndpoint& at, std::string email, platform::SecretText password,
                              std::string name, std::uint8_t sex) override {
    calls.push_back(fmt::format("create {}:{} {} {} {} {}", at.host, at.port, email, password.view(), name, sex));
  }
  void spawn_session(NetClient& net, std::string host, std::uint16_t port, std::string account,
                     platform::SecretText password, std::string character, SessionData data) override {
    sessions.push_back(net.start_session());
    session_data.push_back(std::move(data));
    calls.push_back(fmt::format("session {}:{} {} {} {}", host, port, account, password.view(), character));
  }
  void forget_remembered_login() override { calls.push_back("forget login.dat"); }
  void save_remembered_login(std::string_view email, std::string_view password) override {
    calls.push_back(fmt::format("save login.dat {} {}", email, password));
  }

  void copy_to_clipboard(std::string_view text) override { calls.push_back(fmt::format("clipboard {}", text)); }
  ui::WindowAreas& window_areas() override { return areas; }

  // The toolkit's window areas: a 1920 x 1080 screen that remembers where windows were moved.
  class Areas final : public ui::WindowAreas {
   public:
    std::optional<ui::Rect> area(ui::WindowId) const override { return std::nullopt; }
    bool move_area(ui::WindowId id, ui::Vec2f pos) override {
      moved[id] = pos;
      return true;
    }
    ui::Rect screen_rect() const override { return {0, 0, 1920, 1080}; }
    std::map<ui::WindowId, ui::Vec2f> moved;
  };

  Areas areas;
  // What each started session was handed.
  std::vector<SessionData> session_data;
  LoginEndpoint endpoint{"127.0.0.1", 7171};
  std::string site = "https://pelmora.example/en/conta/criar";
  std::vector<std::string> calls;
  std::vector<net::EventSink> logins;
  std::vector<net::EventSink> refreshes;
  std::vector<net::SessionChannels> sessions;
};

class SessionTest : public SettingsDir {
 protected:
  void SetUp() override {
    SettingsDir::SetUp();
    app.net = std::make_unique<net::NetClient>();
    app.reserved_hud.emplace();
  }

  // Applies what the workers have sent since the last call.
  void drain() { apply_net_events(app, services, app.net->poll_events(), now); }

  // The game screen with a session of its own whose commands the test reads.
  void enter_game() {
    app.screen = GameScreen{};
    game_session = app.net->start_session();
  }
  std::vector<net::ClientCommand> sent(net::SessionChannels& session) {
    std::vector<net::ClientCommand> out;
    while (auto command = session.commands.try_recv()) out.push_back(std::move(*command));
    return out;
  }
  std::vector<net::ClientCommand> sent() {
    return game_session ? sent(*game_session) : std::vector<net::ClientCommand>{};
  }

  static net::CharacterEntry character(std::string name, std::uint16_t port = 7172) {
    net::CharacterEntry entry;
    entry.name = std::move(name);
    entry.world = "Aurora";
    entry.address = {127, 0, 0, 1};
    entry.port = port;
    return entry;
  }

  App app;
  RecordingServices services;
  std::optional<net::SessionChannels> game_session;
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
};

}  // namespace kavra::app::testing
