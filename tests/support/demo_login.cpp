/*
 * Answers login requests by checking the account, adding a character if asked, and replying with
 * the character list. A successful creation runs on into the same list reply, so the new name is
 * in it at once.
 */
#include "tests/support/demo_login.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "core/text.hpp"
#include "tests/support/demo_village.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::test {

bool DemoLogin::account_matches(const LoginRequestSeen& seen) {
  const bool named = core::ascii_lower(seen.email) == k_demo_account || seen.email == std::to_string(k_demo_account_id);
  return named && seen.password == k_demo_password;
}

LoginAction DemoLogin::answer(const LoginRequestSeen& seen) {
  // Held from the name check through the push, so two simultaneous requests cannot both create the
  // same name.
  const std::lock_guard lock(mutex_);
  if (!account_matches(seen)) {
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
  std::map<std::string, village::Outfit> worn;
  {
    // Held just while the outfits are copied, so building the reply does not block the village.
    const std::lock_guard village_lock(village_.mutex);
    worn = village_.outfits_worn();
  }
  return LoginAction::reply(demo_village_login_reply(game_port_, created_, worn));
}

}  // namespace kavra::test
