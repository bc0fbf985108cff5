/*
 * Keeps one setting, the release notes language, as a key=value line in a text file. Loading takes
 * it from the file or else from the system's language; saving rewrites the old text around a new
 * line, so that lines with other keys survive. parse_preferences_language and rewrite_preferences
 * work on text alone and leave file access to the load and save functions.
 */
#include "app/shell/preferences.hpp"

#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "platform/locale.hpp"
#include "ui/release_notes_language.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view kPreferencesTarget = "kavra_app::preferences";
constexpr std::string_view kLanguageKey = "release_notes_language";

// The text before the first "=" of a line, trimmed; none for a line without "=".
std::optional<std::string_view> line_key(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return core::trim(line.substr(0, equals));
}

}  // namespace

std::filesystem::path preferences_path() { return layout_dir() / "preferences.cfg"; }

std::optional<ui::ReleaseNotesLanguage> parse_preferences_language(std::string_view text, UnusedLines* unused) {
  std::optional<ui::ReleaseNotesLanguage> found;
  std::size_t number = 0;
  for (std::string_view line : split_lines(text)) {
    // Counted before blank lines are skipped, so the numbers noted match the file's own lines,
    // starting at 1.
    ++number;
    line = core::trim(line);
    if (line.empty()) continue;
    const std::optional<std::string_view> key = line_key(line);
    if (!key) {
      if (unused != nullptr) unused->note(number, "no \"=\"");
      continue;
    }
    // Lines with other keys are passed over without a note.
    if (*key != kLanguageKey) continue;
    auto language = ui::release_notes_language_from_code(line.substr(line.find('=') + 1));
    if (!language) {
      if (unused != nullptr) unused->note(number, "not a release notes language (pt-BR, en, es)");
      continue;
    }
    // The first usable line wins, but the loop runs on so that later faulty lines are still noted.
    if (!found) found = language;
  }
  return found;
}

std::string rewrite_preferences(std::string_view old_text, ui::ReleaseNotesLanguage language) {
  std::string text;
  // Room for the new line: key 22, "=" 1, a code of up to 5 such as pt-BR and the line end make
  // 29.
  text.reserve(old_text.size() + 32);
  for (std::string_view line : split_lines(old_text)) {
    // Drops each line with this key, since an old one left above the appended line would win on
    // the next load. A line without "=" has no key, compares unequal and is kept.
    if (line_key(line) == kLanguageKey) continue;
    text += line;
    text += '\n';
  }
  text += kLanguageKey;
  text += '=';
  text += ui::release_notes_language_code(language);
  text += '\n';
  return text;
}

ui::ReleaseNotesLanguage load_preferences() {
  const std::filesystem::path path = preferences_path();
  if (std::optional<std::string> text = settings_text_or_warn(path, kPreferencesTarget)) {
    UnusedLines unused;
    const std::optional<ui::ReleaseNotesLanguage> language = parse_preferences_language(*text, &unused);
    warn_unused_lines(path, unused, kPreferencesTarget);
    if (language) return *language;
  }
  return ui::release_notes_language_from_locale(platform::ui_language());
}

void save_preferences(ui::ReleaseNotesLanguage language) {
  const std::filesystem::path dir = layout_dir();
  if (!create_layout_dir(dir, kPreferencesTarget)) return;
  // Must name the same file as preferences_path, from which load_preferences reads.
  const std::filesystem::path path = dir / "preferences.cfg";
  std::expected<std::optional<std::string>, std::string> old = read_settings_text(path);
  // An error stops the save, because writing would lose the lines that could not be read. A
  // successful read that holds no text is different: the rewrite then starts from an empty string.
  if (!old) {
    log::warn(kPreferencesTarget,
              "couldn't save the release notes language: kept {} unchanged because it cannot be read ({})",
              path.string(), old.error());
    return;
  }
  const std::string text = rewrite_preferences(old->value_or(std::string{}), language);
  // A failed write is only logged; the caller is not told.
  if (auto written = replace_settings_file(path, text); !written) {
    log::warn(kPreferencesTarget, "couldn't save the release notes language: {}", written.error());
  }
}

}  // namespace kavra::app
