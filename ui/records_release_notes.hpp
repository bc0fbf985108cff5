#pragma once
// The release-notes language and one entry of the release notes, shared by
// the preferences reader, the version filter and the "What's new" window.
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

}  // namespace kavra::ui
