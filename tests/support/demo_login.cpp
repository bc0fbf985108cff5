#include "tests/support/demo_login.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::test {

LoginAction DemoLogin::answer(const LoginRequestSeen& seen) {
  const std::lock_guard lock(mutex_);
  if (core::ascii_lower(seen.email) != k_demo_account || seen.password != k_demo_password) {
    return LoginAction::reply(LoginReplyBuilder().error(k_demo_login_refused));
  }
  if (seen.marker == "DR" && seen.name) {
    const std::string name(core::trim(*seen.name));
    if (name.empty()) return LoginAction::reply(LoginReplyBuilder().error("Enter a name for the character."));
    if (name == "Ana" || std::ranges::find(created_, name) != created_.end()) {
      return LoginAction::reply(LoginReplyBuilder().error("A character with this name already exists."));
    }
    created_.push_back(name);
  }
  return LoginAction::reply(demo_village_login_reply(game_port_, created_));
}

}  // namespace kavra::test
