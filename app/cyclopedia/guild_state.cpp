/*
 * Turns clicks and server updates into changes of one GuildWindowState. A confirmable action goes
 * through queue_guild_action, which keeps it in `armed` until guild_action_eq recognises its
 * repeat and only then moves it to the caller's list. apply_guild_info empties that slot and drops
 * the keys of the cached table rows and wrapped message.
 */
#include "app/cyclopedia/guild_state.hpp"

#include <algorithm>
#include <concepts>
#include <utility>
#include <variant>

#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

template <class T>
concept WithGuildId = requires(const T& t) {
  { t.guild_id } -> std::convertible_to<std::uint32_t>;
};

// The text field of the kinds that carry one, whatever its name.
template <class T>
const std::string* action_text(const T& action) {
  // The first field name that exists wins; a kind with none of them gives null, which
  // guild_action_eq reads as equal by kind.
  if constexpr (requires { action.guild_name; })
    return &action.guild_name;
  else if constexpr (requires { action.character_name; })
    return &action.character_name;
  else if constexpr (requires { action.member_name; })
    return &action.member_name;
  else if constexpr (requires { action.text; })
    return &action.text;
  else
    return nullptr;
}

}  // namespace

std::vector<GuildAction> toggle_guild_window(GuildWindowState& state) {
  state.open = !state.open;
  if (!state.open) return {};
  return {net::guild_request::GuildRefresh{}};
}

void queue_guild_action(GuildWindowState& state, GuildAction action, std::vector<GuildAction>& outgoing) {
  if (state.armed && guild_action_eq(*state.armed, action)) {
    // Disarming here means three clicks on A send A once and leave it armed again, while A, B, A
    // sends nothing.
    state.armed.reset();
    outgoing.push_back(std::move(action));
    return;
  }
  state.armed = std::move(action);
}

bool guild_action_eq(const GuildAction& a, const GuildAction& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b]<class T>(const T& left) {
        // The indices matched above, so `b` holds a T and this get cannot throw.
        const T& right = std::get<T>(b);
        if constexpr (WithGuildId<T>) {
          return left.guild_id == right.guild_id;
        } else if (const std::string* text = action_text(left)) {
          return *text == *action_text(right);
        } else {
          return true;
        }
      },
      a);
}

void apply_guild_info(GuildWindowState& state, ui::GuildInfo info) {
  if (std::holds_alternative<ui::NotInGuild>(info)) {
    state.selected_member.reset();
    state.last_motd.reset();
  } else {
    const ui::InGuild& guild = std::get<ui::InGuild>(info);
    if (state.selected_member && std::ranges::none_of(guild.members, [&](const ui::GuildMember& member) {
          return member.name == *state.selected_member;
        })) {
      state.selected_member.reset();
    }
    // An empty `last_motd` differs from any message, so the first state inside a guild fills the
    // box.
    if (state.last_motd != guild.message_of_the_day) {
      state.last_motd = guild.message_of_the_day;
      state.motd_shown = ui::edited_lines_text(guild.message_of_the_day);
      state.motd_draft = state.motd_shown;
    }
  }
  state.armed.reset();
  // `guild` above refers into `info`, so the move has to follow its last use.
  state.info = std::move(info);
  state.member_rows_sort.reset();
  state.motd_rows_width.reset();
}

}  // namespace kavra::app
