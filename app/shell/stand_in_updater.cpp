/*
 * Answers the what's-new check with no window, whatever the language.
 */
#include "app/shell/stand_in_updater.hpp"

namespace kavra::app::stand_in {

std::optional<WhatsNewState> show_whats_new(ui::ReleaseNotesLanguage) { return std::nullopt; }

}  // namespace kavra::app::stand_in
