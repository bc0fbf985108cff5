#pragma once
// The demo's login server answers as a small one does: the account ann@example.org with the
// password secret logs in and lists "Ana" and every character created since on the village's game
// server, each in the outfit it wears in the village now (so a change made there shows in the list
// fetched again after a logout); any other account or password, an empty one too, is refused with
// the server's text. The account's number, which the login's reply gives and the program sends from
// then on (a character's creation, the list fetched again after a logout), names the same account.
//
//   DemoLogin accounts(village.port(), village.village());
//   FakeLoginServer login([&accounts](const LoginRequestSeen& seen) { return accounts.answer(seen); });

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/demo_village_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::test {

inline constexpr std::string_view k_demo_account = "ann@example.org";
inline constexpr std::string_view k_demo_password = "secret";
// The account's number in the login's reply.
inline constexpr std::uint32_t k_demo_account_id = 7;
inline constexpr std::string_view k_demo_login_refused = "Account e-mail or password is not correct.";

class DemoLogin {
 public:
  // The village is read under its own lock: its game server's threads change it meanwhile.
  DemoLogin(std::uint16_t game_port, const DemoVillageServer::Village& village)
      : game_port_(game_port), village_(village) {}

  // The answer to a login ("CR") or a character's creation ("DR").
  LoginAction answer(const LoginRequestSeen& seen);
  // Whether the request names the account (by its e-mail or its number) with its password.
  static bool account_matches(const LoginRequestSeen& seen);

 private:
  std::uint16_t game_port_;
  const DemoVillageServer::Village& village_;
  std::mutex mutex_;
  std::vector<std::string> created_;  // under mutex_
};

}  // namespace kavra::test
