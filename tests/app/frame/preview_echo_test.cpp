#include "app/frame/preview_echo.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/frame/step_timing.hpp"

namespace kavra::app {
namespace {

using core::Direction;
using core::Position;

// A 10 × 10 grid of floor 7, x and y 0..9.
bool on_grid(Position from, Direction d) {
  // Leaving floor 7 counts as leaving the grid too.
  const Position to = step_destination(from, d);
  return to.z == 7 && to.x >= 0 && to.x < 10 && to.y >= 0 && to.y < 10;
}

// Comparing with a whole list also checks that there was no second answer.
std::vector<net::NetEventPayload> one(net::NetEventPayload payload) { return {std::move(payload)}; }

class PreviewEchoTest : public ::testing::Test {
 protected:
  std::vector<net::NetEventPayload> answers() {
    std::vector<net::NetEventPayload> out;
    for (net::NetEvent& event : net.poll_events()) {
      // An event that does not belong to the client's current session fails here, whichever test
      // polls it.
      EXPECT_TRUE(net.is_current(event));
      out.push_back(std::move(event.payload));
    }
    return out;
  }
  net::NetClient net;
  // Built from net, so it must stay declared after it.
  PreviewEcho echo{net, {5, 5, 7}};
};

TEST_F(PreviewEchoTest, StepsAreConfirmedUntilTheGridEdgeRefusesThem) {
  // From x = 5 four steps reach 9; the fifth would be 10, off the grid, and the refusal carries
  // the tile the player stays on.
  const std::vector<net::NetEventPayload> expected = {net::ev::MapChanged{{6, 5, 7}}, net::ev::MapChanged{{7, 5, 7}},
                                                      net::ev::MapChanged{{8, 5, 7}}, net::ev::MapChanged{{9, 5, 7}},
                                                      net::ev::WalkCancelled{{9, 5, 7}}};
  for (const net::NetEventPayload& answer : expected) {
    net.walk(Direction::East);
    echo.pump(on_grid, false);
    EXPECT_EQ(answers(), one(answer));
  }
}

TEST_F(PreviewEchoTest, AutoWalkConfirmsOneStepPerGlideEnd) {
  net.auto_walk({Direction::North, Direction::North, Direction::West});
  // The first step is confirmed even while a glide runs; the later ones wait for its end.
  echo.pump(on_grid, true);
  EXPECT_EQ(answers(), one(net::ev::MapChanged{{5, 4, 7}}));
  echo.pump(on_grid, true);
  EXPECT_TRUE(answers().empty()) << "the glide still runs";
  echo.pump(on_grid, false);
  EXPECT_EQ(answers(), one(net::ev::MapChanged{{5, 3, 7}}));
  // The step west is still left over and must be dropped, although the next pump reports no glide.
  net.stop_auto_walk();
  echo.pump(on_grid, false);
  EXPECT_TRUE(answers().empty()) << "stopped";
}

TEST_F(PreviewEchoTest, TurnsAreAnsweredAndOtherCommandsDropped) {
  net.turn(Direction::West);
  net.logout();
  echo.pump(on_grid, false);
  EXPECT_EQ(answers(), one(net::ev::PlayerTurned{Direction::West}));
}

}  // namespace
}  // namespace kavra::app
