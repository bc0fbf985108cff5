#include "tests/support/logged_in_world.hpp"

namespace kavra::test {

FakeGameServer::Options demo_world_options() {
  FakeGameServer::Options options;
  options.start = {5, 5, 7};
  // A whole-program run on a busy machine can take minutes; the server stops with its owner.
  options.lifetime = std::chrono::minutes(10);
  FakeMap map;
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) map.put({x, y, 7}, FakeItem{.id = 100, .count = std::nullopt});
  }
  map.put({5, 5, 7}, FakeCreature{.id = options.player_id, .name = "Ana"});
  options.map = std::move(map);
  return options;
}

LoginAction single_character_reply(std::uint16_t game_port) {
  return LoginAction::reply(
      LoginReplyBuilder().account_id(7).characters({{"Ana", "Aurora", {127, 0, 0, 1}, game_port}}));
}

std::vector<std::pair<std::string, std::optional<std::string>>> automatic_login_env(std::uint16_t login_port) {
  return {
      {"PELMORA_LOGIN_HOST", "127.0.0.1"},
      {"PELMORA_LOGIN_PORT", std::to_string(login_port)},
      {"PELMORA_AUTOLOGIN_ACCOUNT", "ann@example.org"},
      {"PELMORA_AUTOLOGIN_PASSWORD", "secret"},
      {"PELMORA_AUTOLOGIN_NOSELECT", std::nullopt},
  };
}

}  // namespace kavra::test
