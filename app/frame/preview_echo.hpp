#pragma once
// The map preview's echo of the game server. The preview runs without a session, so nothing
// would ever answer the walking requests and the player could not get past one tile. While it
// runs, this echo takes the session's place on the NetClient: it receives the commands the frame
// sends and answers the walking ones exactly as the server does, through the same event channel,
// so the walking code it exercises is the real one:
//   - a step to a tile the step rules allow: the move confirmation (MapChanged);
//   - a step they refuse: the refusal (WalkCancelled) at the held position;
//   - an auto-walk: its first step at once, then one confirmation each time the player's glide
//     has ended, until the route is done, refused or stopped;
//   - a turn: PlayerTurned.
// Every other command is dropped. Main thread only; it never waits.

#include <deque>
#include <functional>

#include "app/frame/frame_state.hpp"
#include "core/types.hpp"
#include "net/client.hpp"

namespace kavra::app {

// Whether the player standing at `from` may step in `direction`.
using EchoStepRule = std::function<bool(core::Position from, core::Direction direction)>;

class PreviewEcho {
 public:
  // Starts a session on `net` (its generation becomes the current one) with the player at `start`.
  // Its debug lines count milliseconds from `started_at`.
  PreviewEcho(net::NetClient& net, core::Position start, Clock::time_point started_at = {});

  // Answers every command queued since the last call; `glide_running` tells whether the player's
  // glide still runs (an auto-walk waits for its end before confirming the next step).
  void pump(const EchoStepRule& can_step, bool glide_running, Clock::time_point now = {});

  // Where the echo holds the player.
  core::Position position() const { return position_; }

 private:
  // One step of the held position: confirmed or refused. False when refused.
  bool step(const EchoStepRule& can_step, core::Direction direction, Clock::time_point now);

  net::SessionChannels channels_;
  core::Position position_;
  std::deque<core::Direction> route_;
  Clock::time_point started_at_;
};

}  // namespace kavra::app
