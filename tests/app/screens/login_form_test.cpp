/*
 * Checks the login form's state without drawing it. A remembered login is merged into a form that
 * may already hold typed text, and the fields are compared afterwards. A last test looks at the
 * raw memory of a destroyed form for its password.
 */
#include "app/screens/login_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string_view>

namespace kavra::app {
namespace {

struct RememberCase {
  const char* what;
  std::string typed_email;
  std::string typed_password;
  std::string email_after;
  std::string password_after;
};

TEST(ApplyRememberedLogin, FillsOnlyWhatTheTypedValuesAllow) {
  const RememberedLogin remembered{"bob@x.com", "hunter2"};
  // The remembered password goes in only if none was typed and the e-mail is empty or matches; a
  // typed e-mail keeps its own blanks and capitals.
  const RememberCase cases[] = {
      {"empty form", "", "", "bob@x.com", "hunter2"},
      {"same e-mail up to blanks and case", " Bob@X.com ", "", " Bob@X.com ", "hunter2"},
      {"other e-mail", "ann@x.com", "", "ann@x.com", ""},
      {"typed password", "bob@x.com", "typed", "bob@x.com", "typed"},
      {"typed password, empty e-mail", "", "typed", "bob@x.com", "typed"},
  };
  for (const RememberCase& c : cases) {
    LoginForm form = new_login_form(c.typed_email);
    form.password = c.typed_password;
    apply_remembered_login(form, remembered);
    EXPECT_EQ(form.email, c.email_after) << c.what;
    EXPECT_EQ(form.password, c.password_after) << c.what;
    EXPECT_TRUE(form.remember) << c.what;
    EXPECT_TRUE(form.remembered_loaded) << c.what;
  }
}

TEST(ApplyRememberedLogin, NothingRememberedOnlyMarksTheFormAsLoaded) {
  LoginForm form = new_login_form("ann@x.com");
  apply_remembered_login(form, std::nullopt);
  // Comparing whole forms also catches a change to a field that the test does not name.
  LoginForm expected = new_login_form("ann@x.com");
  expected.remembered_loaded = true;
  EXPECT_EQ(form, expected);
}

// A form dropped with a password typed in it (the program ends on the login screen) leaves none of
// the password in the memory the form held.
TEST(LoginFormPassword, ADroppedFormLeavesNoPasswordInItsMemory) {
  constexpr std::string_view typed = "Tr0ub4dor&3x";
  alignas(LoginForm) std::byte memory[sizeof(LoginForm)];
  // Built in a buffer of the test's own, so the bytes can still be read after the destructor has
  // run.
  auto* form = new (memory) LoginForm(new_login_form("ann@x.com"));
  form->password = typed;
  LoginForm copy = *form;  // the screens copy the form as they change
  std::destroy_at(form);
  const auto bytes = std::string_view(reinterpret_cast<const char*>(memory), sizeof memory);
  // The first letter is left out because clearing a string may overwrite just that one with the
  // terminator, leaving "r0ub4dor&3x" behind.
  EXPECT_EQ(bytes.find(typed.substr(1)), std::string_view::npos);
  EXPECT_EQ(copy.password, typed);
}

}  // namespace
}  // namespace kavra::app
