/*
 * Connects the session interface to the running system: the login threads, the browser, the saved
 * login and the clipboard. SystemSessionServices holds no state and forwards its calls, while the
 * clipboard and window areas are implemented on the base class; system_session_services hands out
 * one shared instance.
 */
#include "app/frame/session_services.hpp"

#include <SDL.h>

#include "ui/layout_ops.hpp"

#include "app/screens/remembered_login.hpp"
#include "platform/url.hpp"

namespace kavra::app {

namespace {

class SystemSessionServices final : public SessionServices {
 public:
  // The app:: prefix is needed: inside the class the bare name finds this method, which would call
  // itself without end. The same holds for site_url and the remembered-login calls.
  LoginEndpoint login_endpoint() override { return app::login_endpoint(); }
  std::string site_url() override { return app::site_url(); }
  bool open_web_page(std::string_view url) override { return platform::open_url(url).has_value(); }

  void spawn_login(NetClient& net, const LoginEndpoint& at, std::string email, platform::SecretText password) override {
    spawn_login_thread(net, at.host, at.port, std::move(email), std::move(password));
  }
  void spawn_refresh_characters(NetClient& net, const LoginEndpoint& at, std::string account,
                                platform::SecretText password) override {
    spawn_refresh_characters_thread(net, at.host, at.port, std::move(account), std::move(password));
  }
  void spawn_create_character(NetClient& net, const LoginEndpoint& at, std::string email, platform::SecretText password,
                              std::string name, std::uint8_t sex) override {
    spawn_create_character_thread(net, at.host, at.port, std::move(email), std::move(password), std::move(name), sex);
  }
  void spawn_session(NetClient& net, std::string host, std::uint16_t port, std::string account,
                     platform::SecretText password, std::string character, SessionData data) override {
    spawn_session_thread(net, std::move(host), port, std::move(account), std::move(password), std::move(character),
                         std::move(data));
  }

  void forget_remembered_login() override { app::forget_remembered_login(); }
  void save_remembered_login(std::string_view email, std::string_view password) override {
    app::save_remembered_login(email, password);
  }
};

}  // namespace

// SDL reads up to a terminating zero, which a string_view need not have, so the text is copied
// into a string that lives until the call returns.
void SessionServices::copy_to_clipboard(std::string_view text) { SDL_SetClipboardText(std::string(text).c_str()); }

ui::WindowAreas& SessionServices::window_areas() {
  // Made on the first call and shared by every SessionServices object.
  static ui::ImGuiWindowAreas areas;
  return areas;
}

SessionServices& system_session_services() {
  static SystemSessionServices services;
  return services;
}

}  // namespace kavra::app
