#pragma once
// What the intents and the event drain start beyond requests on the NetClient: the login-server
// workers, the game session, the remembered login and the browser. The frame uses the system's;
// tests give a recorder, so that no thread, file or browser is touched.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/config.hpp"
#include "app/shell/workers.hpp"
#include "platform/secret_text.hpp"

namespace kavra::ui {
class WindowAreas;
}  // namespace kavra::ui

namespace kavra::app {

class SessionServices {
 public:
  virtual ~SessionServices() = default;

  virtual LoginEndpoint login_endpoint() = 0;
  // The account-creation page of the web site.
  virtual std::string site_url() = 0;
  // Hands an http(s) address to the browser; false when it was not opened.
  virtual bool open_web_page(std::string_view url) = 0;

  virtual void spawn_login(NetClient& net, const LoginEndpoint& at, std::string email,
                           platform::SecretText password) = 0;
  virtual void spawn_refresh_characters(NetClient& net, const LoginEndpoint& at, std::string account,
                                        platform::SecretText password) = 0;
  virtual void spawn_create_character(NetClient& net, const LoginEndpoint& at, std::string email,
                                      platform::SecretText password, std::string name, std::uint8_t sex) = 0;
  virtual void spawn_session(NetClient& net, std::string host, std::uint16_t port, std::string account,
                             platform::SecretText password, std::string character, SessionData data) = 0;

  // login.dat: deleted (every error ignored), or written with the e-mail and the protected password.
  virtual void forget_remembered_login() = 0;
  virtual void save_remembered_login(std::string_view email, std::string_view password) = 0;

  // The system clipboard (a creature's copied name).
  virtual void copy_to_clipboard(std::string_view text);
  // The toolkit's remembered window areas, which layout presets are captured from and applied to.
  virtual ui::WindowAreas& window_areas();
};

// The real workers, files and browser.
SessionServices& system_session_services();

}  // namespace kavra::app
