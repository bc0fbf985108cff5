#pragma once
// The login form's state (the payload of the login screen) and the operations on it that do not
// draw: a new form, and filling it from the remembered login once.

#include <optional>
#include <string>
#include <string_view>

#include "platform/secret_text.hpp"

namespace kavra::app {

// Overwrites the text's bytes before emptying it, so that a password does not linger in the
// freed memory.
void wipe_text(std::string& text);

// The password as the form's field edits it: a string the toolkit grows in place, wiped whenever a
// form lets go of it, also when the program ends with the form on the screen. It is copied rather than
// moved (a moved string leaves a short text's bytes behind), and every copy wipes itself.
struct FormPassword : std::string {
  using std::string::string;
  using std::string::operator=;
  FormPassword() = default;
  FormPassword(const FormPassword&) = default;
  FormPassword& operator=(const FormPassword& other) {
    if (this != &other) {
      wipe_text(*this);
      std::string::operator=(other);
    }
    return *this;
  }
  ~FormPassword() { wipe_text(*this); }
};

struct LoginForm {
  std::string email;
  // Never logged; wiped when the form empties it or is dropped.
  FormPassword password;
  std::optional<std::string> error;
  bool show_password = false;
  // A login attempt runs; the form is disabled until it ends.
  bool connecting = false;
  // The e-mail field has already been given the keyboard focus.
  bool focused_once = false;
  bool remember = false;
  // The remembered login was applied to this form (whether or not there was one).
  bool remembered_loaded = false;
  friend bool operator==(const LoginForm&, const LoginForm&) = default;
};

// What login.dat gives back.
struct RememberedLogin {
  std::string email;
  platform::SecretText password;
  friend bool operator==(const RememberedLogin&, const RememberedLogin&) = default;
};

// The e-mail given, everything else empty or off.
LoginForm new_login_form(std::string email);

// Marks the form as filled from the remembered login. With one: "Remember me" is ticked, an empty
// e-mail becomes the remembered one, and an empty password becomes the remembered password when
// the e-mails match (trimmed, ASCII letters without regard to case). A typed password is kept.
void apply_remembered_login(LoginForm& form, const std::optional<RememberedLogin>& remembered);

}  // namespace kavra::app
