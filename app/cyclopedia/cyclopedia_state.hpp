#pragma once
// FIXME: the least of the cyclopedia's state that the frame needs until the cyclopedia window
// exists: its open flag and what the kill and quest trackers follow. The cyclopedia's code replaces
// this file, keeping the names CyclopediaState and toggle_cyclopedia.

#include <string>
#include <vector>

#include "net/cyclopedia.hpp"

namespace kavra::app {

struct CyclopediaState {
  bool open = false;
  // The creatures the kill tracker follows, and whether it follows the active kill task.
  std::vector<std::string> tracked_creatures;
  bool track_kill_task = false;
  std::vector<std::string> tracked_quests;
};

// Flips the open flag. Opening asks for the bestiary, the kill tasks and the quest log; closing
// asks for nothing.
inline std::vector<net::CyclopediaQuery> toggle_cyclopedia(CyclopediaState& state) {
  state.open = !state.open;
  if (!state.open) return {};
  return {net::cyclopedia_query::ListBestiary{}, net::cyclopedia_query::ListKillTasks{},
          net::cyclopedia_query::ListQuests{}};
}

}  // namespace kavra::app
