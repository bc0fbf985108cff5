/*
 * Answers walking commands from the session's own command channel and sends the results back on
 * its event channel. The echo keeps one held position, which moves on a confirmed step and stays
 * on a refused one, so each check starts where the last confirmation ended. The unconfirmed rest
 * of an auto-walk survives between pumps, and a single step, a newer route or a stop discards it.
 */
#include "app/frame/preview_echo.hpp"

#include <variant>

#include "app/frame/step_timing.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view k_preview_echo_log = "kavra_app";
}  // namespace

PreviewEcho::PreviewEcho(net::NetClient& net, core::Position start, Clock::time_point started_at)
    : channels_(net.start_session()), position_(start), started_at_(started_at) {}

bool PreviewEcho::step(const EchoStepRule& can_step, core::Direction direction, Clock::time_point now) {
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_at_).count();
  if (!can_step(position_, direction)) {
    log::debug(k_preview_echo_log, "map preview echo: step {} refused at {} (+{}ms)", core::debug_text(direction),
               core::debug_text(position_), since_start);
    channels_.events.send(net::ev::WalkCancelled{position_});
    return false;
  }
  position_ = step_destination(position_, direction);
  log::debug(k_preview_echo_log, "map preview echo: step {} confirmed at {} (+{}ms)", core::debug_text(direction),
             core::debug_text(position_), since_start);
  channels_.events.send(net::ev::MapChanged{position_});
  return true;
}

void PreviewEcho::pump(const EchoStepRule& can_step, bool glide_running, Clock::time_point now) {
  bool confirmed_now = false;
  while (auto command = channels_.commands.try_recv()) {
    if (const auto* walk = std::get_if<net::cmd::Walk>(&*command)) {
      // A manual step ends the running route even if the step itself is then refused.
      route_.clear();
      step(can_step, walk->direction, now);
    } else if (const auto* route = std::get_if<net::cmd::AutoWalk>(&*command)) {
      route_.assign(route->steps.begin(), route->steps.end());
      if (!route_.empty()) {
        const core::Direction first = route_.front();
        route_.pop_front();
        if (!step(can_step, first, now)) route_.clear();
        // The glide flag was read before this step, so it can't show the glide this step is about
        // to cause. With a route of two steps, the first is answered here and the second waits for
        // a later pump.
        confirmed_now = true;
      }
    } else if (std::holds_alternative<net::cmd::StopAutoWalk>(*command)) {
      route_.clear();
    } else if (const auto* turn = std::get_if<net::cmd::Turn>(&*command)) {
      channels_.events.send(net::ev::PlayerTurned{turn->direction});
    }
  }
  // One confirmation per glide end: the next step waits until the drawn glide is over.
  if (!confirmed_now && !glide_running && !route_.empty()) {
    const core::Direction next = route_.front();
    route_.pop_front();
    // A refusal drops the remaining steps, which were planned from a tile the player never
    // reached.
    if (!step(can_step, next, now)) route_.clear();
  }
}

}  // namespace kavra::app
