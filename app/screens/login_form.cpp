#include "app/screens/login_form.hpp"

#include <openssl/crypto.h>

#include "core/text.hpp"

namespace kavra::app {

LoginForm new_login_form(std::string email) {
  LoginForm form;
  form.email = std::move(email);
  return form;
}

void apply_remembered_login(LoginForm& form, const std::optional<RememberedLogin>& remembered) {
  // Set even without a remembered login, so that login.dat is read once per form.
  form.remembered_loaded = true;
  if (!remembered) return;
  form.remember = true;
  if (form.email.empty()) form.email = remembered->email;
  const bool same_email = core::ascii_lower(core::trim(form.email)) == core::ascii_lower(core::trim(remembered->email));
  if (form.password.empty() && same_email) form.password.assign(remembered->password.view());
}

void wipe_text(std::string& text) {
  // The whole buffer: bytes past the current end may still hold a longer earlier text.
  text.resize(text.capacity());
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace kavra::app
