/*
 * Builds both halves of one grass world, the fake server's map and the client's data files, along
 * with the login reply and the environment that lead a client into it. Both halves take the ground
 * from k_grass and the size from their side argument, while floor 7 is written out in each, so a
 * change of floor has to be made in both.
 */
#include "tests/support/logged_in_world.hpp"

#include <fstream>

#include "assets/items_kvx.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"

namespace kavra::test {

namespace {

constexpr std::uint16_t k_grass = 100;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // An ofstream does not create folders, so the parents have to exist before it opens the file.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

FakeGameServer::Options demo_world_options() { return grass_world_options(10); }

FakeGameServer::Options grass_world_options(int side) {
  FakeGameServer::Options options;
  // Integer division: side 10 starts at (5, 5) and side 5 at (2, 2). The side must be at least 1
  // for the start to lie on grass.
  options.start = {side / 2, side / 2, 7};
  // A whole-program run on a busy machine can take minutes; the server stops with its owner.
  options.lifetime = std::chrono::minutes(10);
  FakeMap map;
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) map.put({x, y, 7}, FakeItem{.id = k_grass, .count = std::nullopt});
  }
  // The id comes from the options, so the creature on the map and the player they name stay the
  // same.
  map.put({options.start.x, options.start.y, 7}, FakeCreature{.id = options.player_id, .name = "Ana"});
  options.map = std::move(map);
  return options;
}

void write_grass_world_data(const std::filesystem::path& folder, int side, const std::string& map_file) {
  const KvxwHeader header;
  KvxWriter items;
  // The numbers come from the header that also goes into the map, so both files state the same
  // item version.
  items.version(header.items_major, header.items_minor, 1);
  for (std::uint16_t id = 100; id <= 102; ++id) {
    items.add(kvx_item(id, id, id == k_grass ? assets::k_item_group_ground : std::uint8_t{0}));
  }
  write_file(folder / "items" / "items.kvx", items.bytes());

  std::vector<KvxwTileSpec> tiles;
  for (int x = 0; x < side; ++x) {
    for (int y = 0; y < side; ++y) {
      // Tiles run down y for each x. Beyond 256 this changes area within a column: side 300 gives
      // 2 areas for each of its 300 columns, 600 in all. Coordinates are 16 bits wide, so the side
      // must not exceed 65536.
      tiles.push_back(KvxwTileSpec{.x = static_cast<std::uint16_t>(x),
                                   .y = static_cast<std::uint16_t>(y),
                                   .z = 7,
                                   .ground = k_grass,
                                   .items = {}});
    }
  }
  write_file(folder / "world" / map_file, write_kvxw(tiles, header));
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
