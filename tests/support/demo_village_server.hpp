#pragma once
// The demo village's game server: the fake game server with the village of demo_world, playing it
// as a small server would while a character is in it. `make demo` (tests/tools/demo_servers.cpp)
// and the demo's end-to-end run start this one server.
//
//   DemoVillageServer village;                 // listens on 127.0.0.1:village.port()
//   ... the program logs in and plays ...
//   village.sent();                            // every message the village wrote, in order
//
// On entering, the map around the player, the statistics, skills, speed, equipment and its
// statistics (attack, defense, armor), the account's Store coins and VIP list: Ana is a knight of
// level 8 with her sword, shield and a stocked backpack; a character created in the demo enters as
// itself, with a creature id of its own, at level 1 with a new character's health and mana, in the
// outfit the character list shows and with an empty backpack. A character that was here before in
// this run finds the village, its things, its place and its outfit as it left them.
// Then, about once a second, the village's life (a rat, a wolf; the shopkeeper calls out once when
// the player comes within her sight, then not for about five minutes; no creature steps onto the
// player), and an answer to each request:
// - speech: echoed as the player's speech of the same kind (said, whispered, yelled); "hi" or
//   "trade" within three tiles of the shopkeeper makes her greet and open her shop (the program
//   shows it in her window, which a right-click on her opens);
// - what the player wears changes (a move, a purchase, a sale): the equipment statistics follow;
// - walks: refused onto water, walls, trees, bushes, the chest and creatures ("Sorry, not
//   possible." and the refusal), else the step with the strips that come into view;
// - the use of the backpack (worn or on the ground) or of the chest opens it with its contents (a
//   second use closes it); the chest and a backpack on the ground only within one tile on the same
//   floor, else "You are too far away."; walking out of their reach closes them;
// - the close of a container window;
// - moves between the ground, the open containers and the equipment, a stack's count honoured,
//   answered with the tile, container and equipment updates; a move out of reach, onto a tile that
//   blocks, of a thing that cannot move or into a slot that does not take it: "Sorry, not possible.";
// - the shop's buy and sell, paid in the gold coins the player carries (the coins and the goods in
//   the backpack change, and "Bought 1x apple for 5 gold."), refused without the gold, the room or
//   the goods; the capacity follows what the player carries, and the shop's gold the coins;
// - look: "You see ..." with the item's or the creature's name (a creature on the tile first);
// - the connection's probes, answered at once;
// - the cyclopedia's lists, the guild (the player its leader) and the store (with the account's
//   coins): the window families' example contents, their numbers agreeing with the village; a
//   title earned can be shown, the rat hunt cancelled and started again; a house bid, the guild's
//   changes and the store's purchases are refused; private messages find nobody online, channels
//   an empty list;
// - a transfer of Store coins to the guild's member Bo takes them from the account's coins (the
//   new balance, then "You sent 50 Pelmora Coins to Bo."); one to a name nobody here bears, to a
//   character of the account or of more coins than it holds is refused with a text;
// - the outfit: the outfits the village draws, and the one chosen worn and seen;
// - attack and follow: refused with a text and the target cancelled; a trade with Lena refused
//   (she trades through her shop);
// - VIPs: the guild's member Bo joins the list (offline), other names are unknown;
// - the logout: the connection closes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"

namespace kavra::test {

// What `make demo` prints under the servers' ports: how to log in and what to try.
inline constexpr const char* k_demo_village_help =
    "Log in with the account ann@example.org and the password secret (others are refused), then\n"
    "choose the character Ana or create one (a new character starts at level 1). In the village:\n"
    "  - walk with W, A, S, D (Q, E, Z, C diagonally) or a click on a tile; water, walls, trees\n"
    "    and bushes stop you;\n"
    "  - Enter, a line and Enter say it;\n"
    "  - right-click Lena, the shopkeeper by the house, from up to three tiles away: her window\n"
    "    opens with her shop (\"hi\" or \"trade\" said in that window opens it again); buy an\n"
    "    apple with the gold coins you carry, sell what your backpack holds;\n"
    "  - right-click the backpack in the Inventory to open it, and the chest in the house when\n"
    "    you stand next to it; drag items between them, your hands and the ground; hold Ctrl\n"
    "    while you drop a stack to choose how many of it to move;\n"
    "  - Ctrl+right-click for the menu; the left and right buttons together to look at a thing;\n"
    "    \"Set Outfit\" opens the outfit window, and the outfit chosen is worn; nobody fights or\n"
    "    is followed here (\"Attack\" and \"Follow\" are refused), and Lena trades only in her shop;\n"
    "  - the Skills window shows the sword's attack and the shield's defense, and follows what\n"
    "    Ana wears;\n"
    "  - the Cyclopedia, the Guild and the Store show example contents (the account has 30 VIP\n"
    "    days and 100 coins); the rat hunt can be cancelled and started again, house bids are\n"
    "    refused. The market opens only at a depot, and the village has none. Nobody else plays\n"
    "    here: Bo of the guild can be added as a VIP but is never online, and the Store's \"Send\n"
    "    coins\" gives him coins; private messages find no one, there are no channels, and the\n"
    "    guild's changes and the Store's purchases are refused.\n";

class DemoVillageServer {
 public:
  explicit DemoVillageServer(std::chrono::milliseconds lifetime = std::chrono::hours(12));
  ~DemoVillageServer();
  DemoVillageServer(const DemoVillageServer&) = delete;
  DemoVillageServer& operator=(const DemoVillageServer&) = delete;

  std::uint16_t port() const { return game_->port(); }
  // The server underneath: the login it saw and the requests it read.
  const FakeGameServer& game() const { return *game_; }
  // Every message the village sent in this process, in order.
  std::vector<ByteVec> sent() const;
  // Where the village holds the player.
  FakePos player_position() const;
  // The gold the player holds.
  std::uint32_t gold() const;

  struct Village;
  // The village's state and rules; its `mutex` guards them (the demo's login reads the outfits).
  const Village& village() const { return *village_; }

 private:
  std::unique_ptr<Village> village_;
  std::unique_ptr<FakeGameServer> game_;
  bool stopping_ = false;  // under the village's lock
  std::thread life_;
};

}  // namespace kavra::test
