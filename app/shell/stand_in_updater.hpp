#pragma once
// FIXME: stand-in for the what's-new check used at start-up. Same names and signatures as
// the real ones, which replace this file.

#include <optional>

#include "ui/records_release_notes.hpp"

namespace kavra::app::stand_in {

// The what's-new window's state.
struct WhatsNewState {
  ui::ReleaseNotesLanguage language = ui::ReleaseNotesLanguage::English;
};

// Compares the running version with the one recorded at the last run and records the current one;
// the window to show, or none. This stand-in records nothing and shows nothing.
std::optional<WhatsNewState> show_whats_new(ui::ReleaseNotesLanguage language);

}  // namespace kavra::app::stand_in

namespace kavra::app {
using stand_in::WhatsNewState;
}  // namespace kavra::app
