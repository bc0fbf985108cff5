/*
 * Turns a variant of request types into one short line, so that a test compares readable strings
 * and not structs. The visitor picks a branch by the type the variant holds, and the vector form
 * runs it over a whole batch in order. Nothing is kept between calls. A text carries just the
 * fields its branch prints, so two requests that differ elsewhere compare equal.
 */
#pragma once
// Requests as short texts for the frame's click and dialog tests: "logout", "move 25 of 3031",
// "attack 5", "use 151 at Position { x: 1, y: 2, z: 7 } stack 2", "look 150", "say hi", "add vip Zed", ...; "other" for
// the requests those tests never expect.

#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "net/commands.hpp"

namespace kavra::app::testing {

// The branches are chosen at compile time, which lets each one read fields that the other types
// lack. A request type without a branch still compiles and gives "other".
inline std::string sent_text(const net::ClientCommand& command) {
  return std::visit(
      [](const auto& c) -> std::string {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, net::cmd::Logout>) {
          return "logout";
        } else if constexpr (std::is_same_v<C, net::cmd::MoveThing>) {
          // The move-count test reads the number back with the pattern "move %lld of 101", so the
          // wording and the order of the two values must stay.
          return fmt::format("move {} of {}", c.count, c.item_id);
        } else if constexpr (std::is_same_v<C, net::cmd::Attack>) {
          return fmt::format("attack {}", c.creature_id);
        } else if constexpr (std::is_same_v<C, net::cmd::CancelAttackFollow>) {
          return "cancel attack and follow";
        } else if constexpr (std::is_same_v<C, net::cmd::UseGroundItem>) {
          return fmt::format("use {} at {} stack {}", c.item_id, core::debug_text(c.position), c.stackpos);
        } else if constexpr (std::is_same_v<C, net::cmd::Look>) {
          return fmt::format("look {}", c.item_id);
        } else if constexpr (std::is_same_v<C, net::cmd::Say>) {
          return "say " + c.text;
        } else if constexpr (std::is_same_v<C, net::cmd::AddVip>) {
          return "add vip " + c.name;
        } else if constexpr (std::is_same_v<C, net::cmd::ForgeRequest>) {
          return fmt::format("forge {} {} with {} items", c.operation, c.option, c.slots.size());
        } else if constexpr (std::is_same_v<C, net::cmd::Walk> || std::is_same_v<C, net::cmd::AutoWalk>) {
          return "walk";
        } else {
          return "other";
        }
      },
      command);
}

// Gives one text per request, "other" included, so a test that checks the size also notices
// requests it did not expect.
inline std::vector<std::string> sent_texts(const std::vector<net::ClientCommand>& commands) {
  std::vector<std::string> texts;
  for (const net::ClientCommand& command : commands) texts.push_back(sent_text(command));
  return texts;
}

}  // namespace kavra::app::testing
