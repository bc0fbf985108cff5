/*
 * Turns the bestiary's numbers and kill-task records into the strings and colours of a creature's
 * page. The text functions read only their arguments, so equal input gives an equal line.
 * toggle_tracked and go_to_task are the two that write to CyclopediaState. go_to_task finds its
 * task through task_covering, so it jumps to the same task that a line made from that lookup
 * describes.
 */
#include "app/cyclopedia/bestiary_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

#include "app/cyclopedia/bestiary_listing.hpp"
#include "app/hud/hud_texts.hpp"
#include "core/model_queries.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

namespace {

std::string with_article(std::string_view piece) {
  // An amount such as "100 gold" reads as a quantity and takes no article.
  if (piece.size() >= 5 && piece.ends_with(" gold")) return std::string(piece);
  constexpr std::string_view k_vowels = "aeiou";
  // The empty test has to come first, because front() on an empty view is undefined.
  const bool vowel = !piece.empty() && k_vowels.find(piece.front()) != std::string_view::npos;
  return std::string(vowel ? "an " : "a ") + std::string(piece);
}

std::string who_text(const std::vector<std::string>& creatures) {
  if (creatures.empty()) return "its creatures";
  if (creatures.size() == 1) return creatures.front();
  std::string out;
  // Stops before the last name, which is joined with " or " below: three names give "rat, bat or
  // wolf".
  for (std::size_t i = 0; i + 1 < creatures.size(); ++i) {
    if (i != 0) out += ", ";
    out += creatures[i];
  }
  return out + " or " + creatures.back();
}

}  // namespace

std::string join_plus_list(std::string_view text) {
  const std::vector<std::string_view> pieces = ui::split_trimmed(text, " + ");
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The separator depends on the piece about to be added: of three pieces, the second gets ", "
    // and the third " and ".
    if (i != 0) out += i + 1 == pieces.size() ? " and " : ", ";
    out += with_article(pieces[i]);
  }
  return out;
}

ColouredText difficulty_text(std::uint32_t kills_to_complete) {
  static constexpr std::array<std::string_view, 4> k_names = {"Beginner", "Easy", "Medium", "Hard"};
  static constexpr std::array<ImU32, 4> k_colours = {0xffe0b88c, 0xff9ac49e, 0xffa0d9e8, 0xff7a9ad9};
  // The class indexes both four-entry tables unchecked, so difficulty_class has to stay within 0
  // to 3.
  const std::uint8_t cls = difficulty_class(kills_to_complete);
  return {std::string(k_names[cls]), k_colours[cls]};
}

std::uint32_t stats_revealed_at(std::uint32_t kills_to_complete) {
  // Rounds up by the remainder: 25 gives 2 + 1 = 3. Adding 9 before dividing could wrap for counts
  // near the 32-bit maximum.
  return kills_to_complete / 10 + (kills_to_complete % 10 != 0 ? 1 : 0);
}

// Taking away the rounded-down half leaves the rounded-up one: 25 - 12 = 13.
std::uint32_t loot_revealed_at(std::uint32_t kills_to_complete) { return kills_to_complete - kills_to_complete / 2; }

std::string chance_text(std::uint32_t chance) {
  // 25000 gives "25%", 1500 gives "1.5%" and 50 gives "0.05%".
  const double percent = chance / 1000.0;
  if (percent >= 10.0) return fmt::format("{:.0f}%", percent);
  if (percent >= 1.0) return fmt::format("{:.1f}%", percent);
  return fmt::format("{:.2f}%", percent);
}

std::string loot_label(std::string_view name, std::uint16_t max_count) {
  if (max_count <= 1) return std::string(name);
  return fmt::format("{} (up to {})", name, max_count);
}

ColouredText modifier_text(std::int16_t percent) {
  if (percent == 100) return {"Immune", 0xff8a8a8a};
  if (percent > 0) return {fmt::format("Resists {}%", percent), 0xffd6d6d6};
  // Negated in 32 bits: the 16-bit negation of -32768 would overflow.
  return {fmt::format("Weak, +{}%", -static_cast<std::int32_t>(percent)), 0xffa0d9e8};
}

ColouredText progress_text(std::uint32_t kills, std::uint32_t kills_to_complete) {
  // Tested before the zero-kill case, so an entry that needs 0 kills reads as complete at once. It
  // also keeps the subtraction below from wrapping.
  if (kills >= kills_to_complete) return {"Bestiary entry complete.", 0xffa0d9e8};
  if (kills == 0) return {"Not seen yet: kill one to reveal it.", 0xff8a8a8a};
  const double percent = static_cast<double>(kill_fraction(kills, kills_to_complete)) * 100.0;
  return {fmt::format("{:.0f}% - {} kills to go.", percent, hud::format_thousands(kills_to_complete - kills)),
          0xff8a8a8a};
}

ColouredText task_text(const net::KillTask* task) {
  if (task == nullptr) return {"No task for this creature.", 0xff777777};
  switch (task->state) {
    case net::KillTaskState::Active:
      return {
          fmt::format("Kill task \"{}\" active: {} / {} kills.", task->name, task->current_kills, task->required_kills),
          0xff9ac49e};
    case net::KillTaskState::Available: {
      // The joining " and " belongs to the bonus, so a task without a reward text ends cleanly
      // after "exp". "bow + arrow" adds " and a bow and an arrow".
      const std::string bonus = task->reward_text.empty() ? "" : " and " + join_plus_list(task->reward_text);
      return {fmt::format("It counts for the kill task \"{}\": kill {} of {} for {} exp{}.", task->name,
                          task->required_kills, who_text(task->creatures),
                          hud::format_thousands(task->reward_experience), bonus),
              0xffd6d6d6};
    }
    case net::KillTaskState::Done:
      break;
  }
  return {fmt::format("Kill task \"{}\" completed.", task->name), 0xffa0d9e8};
}

const net::KillTask* task_covering(const CyclopediaState& state, std::string_view name) {
  // The result points into state.tasks and is valid only until that list changes.
  const auto task = std::ranges::find_if(
      state.tasks, [name](const net::KillTask& t) { return core::find_name_ignore_case(t.creatures, name); });
  return task == state.tasks.end() ? nullptr : &*task;
}

void toggle_tracked(CyclopediaState& state, const std::string& name) {
  // Remembered before the erase, which would destroy the answer. The name is compared exactly
  // here, unlike in task_covering, and must not refer to an element of the list, since the erase
  // moves elements while comparing.
  const bool tracked = std::ranges::find(state.tracked_creatures, name) != state.tracked_creatures.end();
  std::erase(state.tracked_creatures, name);
  if (!tracked) state.tracked_creatures.push_back(name);
}

void go_to_task(CyclopediaState& state, std::string_view name) {
  const net::KillTask* task = task_covering(state, name);
  if (task == nullptr) return;
  // The index below counts in the whole task list, so a search left in place could make it point
  // at another card.
  state.task_search.clear();
  const auto index = static_cast<std::uint64_t>(task - state.tasks.data());
  const std::uint64_t half = state.task_visible != 0 ? state.task_visible / 2 : 2;
  // With 6 cards visible, half is 3: task 10 gives offset 7, and task 2 gives 0 where the unsigned
  // subtraction would wrap.
  state.task_offset = index < half ? 0 : index - half;
  state.selected_task = task->name;
  state.tab = CyclopediaTab::Tasks;
}

}  // namespace kavra::app
