#pragma once
// The fake world and login answer the end-to-end runs play in: the game server's world matches the
// client's built-in demo assets (their ground, item 100, covers floor 7 from (0, 0) to (9, 9)) with
// the player "Ana" in its middle, and the login server answers with account 7 and that one
// character on the game server.
//
// The client draws every ground from its own copy of the server's map file and never from the
// server's descriptions. Without data files that copy is the 10 x 10 demo grid, so a larger fake
// world needs a data folder whose map holds the same grass (write_grass_world_data).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

namespace kavra::test {

FakeGameServer::Options demo_world_options();

// Grass (item 100) on floor 7 from (0, 0) to (side - 1, side - 1), the player "Ana" on
// (side / 2, side / 2).
FakeGameServer::Options grass_world_options(int side);

// The client's data folder for grass_world_options(side): items/items.kvx (ids 100 to 102 drawn by
// the same ids) and world/<map_file> with ground 100 on every tile of that world. The program reads
// it when PELMORA_DATA_DIR names `folder` (and PELMORA_MAP_FILE `map_file` unless it is the default).
void write_grass_world_data(const std::filesystem::path& folder, int side,
                            const std::string& map_file = "Kavra74.kvxw");

// The login server's answer: account 7 with the one character "Ana" at 127.0.0.1:`game_port`.
LoginAction single_character_reply(std::uint16_t game_port);

// The environment of a program that logs in by itself at start (account "ann@example.org") to the
// login server at 127.0.0.1:`login_port` and enters the world with the first character: name and
// value, none for a variable to remove.
std::vector<std::pair<std::string, std::optional<std::string>>> automatic_login_env(std::uint16_t login_port);

}  // namespace kavra::test
