#pragma once
// The release-notes language, one entry of the release notes and the state of
// the "What's new" window, shared by the preferences reader, the version
// filter, the what's-new check and the window.
//
// Plain types only.

#include <cstdint>
#include <string>
#include <vector>

namespace kavra::ui {

// The language the release notes are shown in (one byte in the preferences).
enum class ReleaseNotesLanguage : std::uint8_t {
  PortugueseBrazil = 0,
  English = 1,
  Spanish = 2,
};

// One entry of the release notes: a version such as "0.9.5", its date and
// its change lines, in text order.
struct ReleaseNotesEntry {
  std::string version;
  std::string date;
  std::vector<std::string> lines;

  friend bool operator==(const ReleaseNotesEntry&, const ReleaseNotesEntry&) = default;
};

// One release of the notes; its change lines are its items.
using ReleaseNote = ReleaseNotesEntry;

// The open "What's new" window. Exists only while there is something to show.
struct ChangelogState {
  // The English notes selected for this run, newest first.
  std::vector<ReleaseNote> source;
  // The same releases in `language` (English where a translation is missing);
  // never empty.
  std::vector<ReleaseNote> shown;
  // A language was picked in the window since the frame last looked; the
  // frame clears it and saves the choice.
  bool language_chosen = false;
  bool open = true;
  // The window is still opening: it came up by itself and the player has pressed no pointer
  // button and no key since, so it stays in front of the windows that come up after it. The
  // player's first press ends this; from then on the window order is the player's.
  bool opening = true;
  ReleaseNotesLanguage language = ReleaseNotesLanguage::English;
};

}  // namespace kavra::ui
