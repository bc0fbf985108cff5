#pragma once
// The fake world and login answer the end-to-end runs play in: the game server's world matches the
// client's built-in demo assets (their ground, item 100, covers floor 7 from (0, 0) to (9, 9)) with
// the player "Ana" in its middle, and the login server answers with account 7 and that one
// character on the game server.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::test {

FakeGameServer::Options demo_world_options();

// The login server's answer: account 7 with the one character "Ana" at 127.0.0.1:`game_port`.
LoginAction single_character_reply(std::uint16_t game_port);

// The environment of a program that logs in by itself at start (account "ann@example.org") to the
// login server at 127.0.0.1:`login_port` and enters the world with the first character: name and
// value, none for a variable to remove.
std::vector<std::pair<std::string, std::optional<std::string>>> automatic_login_env(std::uint16_t login_port);

}  // namespace kavra::test
