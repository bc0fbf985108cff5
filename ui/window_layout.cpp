// Window layout record and its text form.
//
// [SECTION] Value texts
// [SECTION] Writing
// [SECTION] Reading

#include "ui/window_layout.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/settings_file.hpp"
#include "core/text.hpp"

namespace kavra::ui {

// -----------------------------------------------------------------------------
// [SECTION] Value texts
// -----------------------------------------------------------------------------

namespace {

// The position of a name is its meaning: writing takes names by index and reading turns a name
// back into that index, into battle_vocations here. Reordering an entry changes what saved files
// say, and renaming one makes old lines with the former name go unrecognised.
constexpr std::array<std::string_view, kVocationCount> kVocationNames = {"none", "sorcerer", "druid", "paladin",
                                                                         "knight"};
// Indexed in step with skills_hidden, so the two must keep the same order and length.
constexpr std::array<std::string_view, kSkillCount> kSkillNames = {"magic", "fist",     "club",      "sword",
                                                                   "axe",   "distance", "shielding", "fishing"};
// The index is the numeric value of BattleSortKey; "none" is not in the table because it stands
// for an empty battle_sort and is handled apart on both sides.
constexpr std::array<std::string_view, 3> kSortKeyNames = {"health", "distance", "name"};
// The index is the numeric value of SkullFilter, cast in both directions.
constexpr std::array<std::string_view, 3> kSkullNames = {"any", "with", "without"};

// The shortest text that reads back as the same float, without an exponent ("1", "100", "0.1").
void append_float(std::string& out, float value) { out += core::float_text(value); }

// Just these two spellings, since is_true and is_not_false compare the whole value with them, case
// included.
void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

// "x,y" without a blank, the form parse_float_pair splits again at the comma.
void append_pair(std::string& out, const Vec2f& pair) {
  append_float(out, pair.x);
  out += ',';
  append_float(out, pair.y);
}

// A name from the server or the player goes into one line of the file: line breaks inside it would
// start lines of their own.
void append_one_line(std::string& out, std::string_view name) {
  // Each break character becomes one blank, so a CR LF pair leaves two.
  for (char c : name) out += (c == '\n' || c == '\r') ? ' ' : c;
}

// The separator has to be the one parse_name_list is given for the same key: ',' for
// tracker.creatures, '|' for quest_tracker.quests.
void append_joined(std::string& out, const std::vector<std::string>& names, char separator) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    append_one_line(out, names[i]);
  }
}

// Writes the names of the set flags in table order, so druid and knight set gives "druid,knight"
// and no flag set gives an empty text. The separator hangs on whether a name was written already,
// not on the index, since unset flags before the first name are skipped.
template <std::size_t N>
void append_flag_names(std::string& out, const std::array<bool, N>& flags,
                       const std::array<std::string_view, N>& names) {
  bool first = true;
  for (std::size_t i = 0; i < N; ++i) {
    if (!flags[i]) continue;
    if (!first) out += ',';
    out += names[i];
    first = false;
  }
}

// Calls f on every piece of text split at every separator (an empty text gives one empty piece).
template <class F>
void for_each_piece(std::string_view text, char separator, F&& f) {
  while (true) {
    // Without a further separator `at` is npos, and substr(0, npos) is the whole rest, so the last
    // piece needs no case of its own. "a,,b" gives "a", "" and "b".
    const auto at = text.find(separator);
    f(text.substr(0, at));
    // Must come before the prefix is removed: npos + 1 wraps to 0, which would remove nothing and
    // loop forever.
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

// Exact, case-sensitive search; callers trim the name first. An unknown name gives nullopt, and
// callers then leave the setting alone or skip that piece.
template <std::size_t N>
std::optional<std::size_t> index_in(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// Two trimmed floats split at the first ",".
std::optional<Vec2f> parse_float_pair(std::string_view value) {
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto x = core::parse_f32(core::trim(value.substr(0, comma)));
  const auto y = core::parse_f32(core::trim(value.substr(comma + 1)));
  // Both halves or nothing, so a damaged pair never mixes a new x with an old y.
  if (!x || !y) return std::nullopt;
  return Vec2f{*x, *y};
}

}  // namespace

// A size has to be above zero both ways. The tests are negated comparisons rather than "<= 0" so
// that a NaN, for which every comparison is false, is refused too.
std::optional<Vec2f> parse_size_pair(std::string_view value) {
  auto pair = parse_float_pair(value);
  if (!pair || !(pair->x > 0.0f) || !(pair->y > 0.0f)) return std::nullopt;
  return pair;
}

// -----------------------------------------------------------------------------
// [SECTION] Writing
// -----------------------------------------------------------------------------

void write_window_geometry(const WindowGeometry& geometry, std::string_view block, std::string& out) {
  // Appends to `out` without clearing it, so that write_window_layout can string the blocks
  // together. `block` becomes the part of the key before the dot and has to be a name the reader
  // knows, through window_block or, for "battle", its own branch.
  out += block;
  out += ".open=";
  append_bool(out, geometry.open);
  out += '\n';
  out += block;
  out += ".opacity=";
  append_float(out, geometry.opacity);
  out += '\n';
  // An unset position or size gets no line at all; on reading, the absent line leaves the default
  // of a new WindowLayout in place.
  if (geometry.pos) {
    out += block;
    out += ".pos=";
    append_pair(out, *geometry.pos);
    out += '\n';
  }
  if (geometry.size) {
    out += block;
    out += ".size=";
    append_pair(out, *geometry.size);
    out += '\n';
  }
}

std::string write_window_layout(const WindowLayout& layout) {
  std::string out;
  out.reserve(1024);
  auto bool_line = [&out](std::string_view key, bool value) {
    out += key;
    out += '=';
    append_bool(out, value);
    out += '\n';
  };
  // Taking the value as unsigned widens small integer types, so it is written as digits.
  auto int_line = [&out](std::string_view key, unsigned value) {
    out += key;
    out += '=';
    out += std::to_string(value);
    out += '\n';
  };

  write_window_geometry(layout.stats, "stats", out);
  write_window_geometry(layout.inventory, "inventory", out);
  write_window_geometry(layout.skills, "skills", out);
  // The list belongs to the skills section but not to its geometry, so it has a key of its own
  // that the reader tests before the general window block.
  out += "skills.hidden=";
  append_flag_names(out, layout.skills_hidden, kSkillNames);
  out += '\n';
  write_window_geometry(layout.chat, "chat", out);
  write_window_geometry(layout.minimap, "minimap", out);
  write_window_geometry(layout.hotkeys, "hotkeys", out);
  write_window_geometry(layout.options, "options", out);
  write_window_geometry(layout.game, "game", out);

  const UiOptions& ui = layout.ui;
  bool_line("ui.textured_background", ui.textured_background);
  bool_line("ui.minimal", ui.minimal);
  bool_line("ui.light_effects", ui.light_effects);
  bool_line("ui.performance", ui.performance);
  int_line("ui.creature_info", ui.creature_info);
  bool_line("ui.auto_chase_off", ui.auto_chase_off);
  bool_line("ui.chat_timestamps", ui.chat_timestamps);
  bool_line("ui.snap_windows", ui.snap_windows);
  int_line("ui.scale", ui.scale);
  bool_line("ui.lock_windows", ui.lock_windows);
  int_line("ui.fps_limit", ui.fps_limit);

  // Key and direction share one line, and the direction is kept even without a key: an empty
  // battle_sort with descending order gives "none,desc". The at() call throws std::out_of_range
  // for an enum value that has no name in the table.
  out += "battle.sort=";
  out += layout.battle_sort ? kSortKeyNames.at(static_cast<std::size_t>(*layout.battle_sort)) : "none";
  out += layout.battle_sort_ascending ? ",asc\n" : ",desc\n";
  if (layout.screen_size) {
    out += "screen.size=";
    append_pair(out, *layout.screen_size);
    out += '\n';
  }
  bool_line("battle.show_players", layout.battle_show_players);
  bool_line("battle.show_monsters", layout.battle_show_monsters);
  out += "battle.skull=";
  out += kSkullNames.at(static_cast<std::size_t>(layout.battle_skull));
  out += '\n';
  out += "battle.vocations=";
  append_flag_names(out, layout.battle_vocations, kVocationNames);
  out += '\n';

  write_window_geometry(layout.battle, "battle", out);
  write_window_geometry(layout.tracker, "tracker", out);
  out += "tracker.creatures=";
  append_joined(out, layout.tracker_creatures, ',');
  out += '\n';
  bool_line("tracker.task", layout.tracker_task);
  write_window_geometry(layout.quest_tracker, "quest_tracker", out);
  out += "quest_tracker.quests=";
  append_joined(out, layout.quest_tracker_quests, '|');
  out += '\n';

  // The path line of a container has to come before its pos and height: apply_container_line
  // creates the entry from the path alone and drops other fields of an index it has not met yet.
  for (const ContainerLayout& container : layout.containers) {
    const std::string prefix = "container." + std::to_string(container.index);
    out += prefix;
    out += ".path=";
    // The path is the root pair and then one pair for each step, as in
    // "container.2.path=3:2853/0:1988" for index 2, root (3, 2853) and one step (0, 1988). Each
    // number goes through std::to_string because += with an integer would append it as a single
    // character.
    out += std::to_string(container.root.first);
    out += ':';
    out += std::to_string(container.root.second);
    for (const ContainerPathStep& step : container.steps) {
      out += '/';
      out += std::to_string(step.first);
      out += ':';
      out += std::to_string(step.second);
    }
    out += '\n';
    if (container.pos) {
      out += prefix;
      out += ".pos=";
      append_pair(out, *container.pos);
      out += '\n';
    }
    if (container.height) {
      out += prefix;
      out += ".height=";
      append_float(out, *container.height);
      out += '\n';
    }
  }
  return out;
}

std::expected<void, std::string> save_window_layout_file(const std::filesystem::path& path,
                                                         const WindowLayout& layout) {
  return core::replace_settings_file(path, write_window_layout(layout));
}

std::expected<WindowLayout, std::string> load_window_layout_file(const std::filesystem::path& path,
                                                                 core::UnusedLines* unused) {
  auto text = core::read_settings_text(path);
  if (!text) return std::unexpected(std::move(text.error()));
  // The result has two layers: the outer one holds a read error, the inner one is empty when there
  // is no file. Here both become an error, so a caller that wants defaults for a missing file has
  // to supply them itself.
  if (!*text) return std::unexpected(fmt::format("{} does not exist", path.string()));
  // The parser works on views into this text, which lives until the return; the names it keeps are
  // copied into strings of the layout.
  return parse_window_layout(**text, unused);
}

// -----------------------------------------------------------------------------
// [SECTION] Reading
// -----------------------------------------------------------------------------

namespace {

// The two tests differ only for a value that is neither "true" nor "false": is_true reads it as
// off, is_not_false as on. Which one a field uses decides what a damaged value does to it.
bool is_true(std::string_view value) { return value == "true"; }
bool is_not_false(std::string_view value) { return value != "false"; }

// The four fields of a window block. Returns false for a field that no block has.
bool apply_geometry_field(WindowGeometry& geometry, std::string_view field, std::string_view value) {
  if (field == "open") {
    geometry.open = is_true(value);
  } else if (field == "opacity") {
    if (auto opacity = core::parse_f32(value)) geometry.opacity = *opacity;
  } else if (field == "pos") {
    // An unreadable position leaves the one already held, while an unreadable size, below, clears
    // the size.
    if (auto pos = parse_float_pair(value)) geometry.pos = pos;
  } else if (field == "size") {
    geometry.size = parse_size_pair(value);
  } else {
    return false;
  }
  return true;
}

// A tracker's size may also have the height 0 of its default place, "as high as its rows": the
// width stays with it.
std::optional<Vec2f> parse_tracker_size(std::string_view value) {
  const std::optional<Vec2f> pair = parse_float_pair(value);
  // "200,0" is kept as width 200 with height 0; "0,0" or a negative height falls through to the
  // ordinary rule and gives nullopt.
  if (pair && pair->x > 0.0f && pair->y == 0.0f) return pair;
  return parse_size_pair(value);
}

void apply_ui_field(UiOptions& ui, std::string_view field, std::string_view value) {
  if (field == "scale") {
    if (auto scale = core::parse_u16(value)) {
      // Only the listed steps are taken; "110" is a valid number but leaves the scale as it was.
      if (*scale == 100 || *scale == 125 || *scale == 150 || *scale == 175 || *scale == 200) ui.scale = *scale;
    }
  } else if (field == "fps_limit") {
    if (auto limit = core::parse_u16(value)) {
      if (*limit == 0 || *limit == 30 || *limit == 60) ui.fps_limit = *limit;
    }
  } else if (field == "creature_info") {
    const std::string_view mode = core::trim(value);
    // The whole text is compared first, so it is exactly one digit and subtracting '0' gives its
    // value: '2' - '0' is 2.
    if (mode == "0" || mode == "1" || mode == "2") ui.creature_info = static_cast<std::uint8_t>(mode[0] - '0');
  } else if (field == "textured_background") {
    ui.textured_background = is_true(value);
  } else if (field == "minimal") {
    ui.minimal = is_true(value);
  } else if (field == "light_effects") {
    ui.light_effects = is_true(value);
  } else if (field == "performance") {
    ui.performance = is_true(value);
  } else if (field == "lock_windows") {
    ui.lock_windows = is_true(value);
  } else if (field == "auto_chase_off") {
    ui.auto_chase_off = is_not_false(value);
  } else if (field == "chat_timestamps") {
    ui.chat_timestamps = is_not_false(value);
  } else if (field == "snap_windows") {
    ui.snap_windows = is_not_false(value);
  }
}

void apply_battle_field(WindowLayout& layout, std::string_view field, std::string_view value) {
  // The battle window shares its section with the list's filters, so the geometry fields are tried
  // first; a field named open, opacity, pos or size ends here even when its value could not be
  // read.
  if (apply_geometry_field(layout.battle, field, value)) return;
  if (field == "show_players") {
    layout.battle_show_players = is_not_false(value);
  } else if (field == "show_monsters") {
    layout.battle_show_monsters = is_not_false(value);
  } else if (field == "skull") {
    if (auto skull = index_in(kSkullNames, core::trim(value))) layout.battle_skull = static_cast<SkullFilter>(*skull);
  } else if (field == "vocations") {
    // The line states the whole set, so the earlier flags go first: "druid,knight" leaves just
    // those two on, and an empty value turns all of them off.
    layout.battle_vocations.fill(false);
    for_each_piece(value, ',', [&](std::string_view piece) {
      if (auto vocation = index_in(kVocationNames, core::trim(piece))) layout.battle_vocations[*vocation] = true;
    });
  } else if (field == "sort") {
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) return;
    const std::string_view key = core::trim(value.substr(0, comma));
    std::optional<BattleSortKey> sort;
    if (key != "none") {
      const auto index = index_in(kSortKeyNames, key);
      // Leaves before either setting is touched, so an unknown key does not change the direction
      // alone.
      if (!index) return;
      sort = static_cast<BattleSortKey>(*index);
    }
    layout.battle_sort = sort;
    // Everything but "desc" counts as ascending.
    layout.battle_sort_ascending = core::trim(value.substr(comma + 1)) != "desc";
  }
}

// One path pair "a:b", both parts trimmed.
std::optional<ContainerPathStep> parse_path_step(std::string_view piece) {
  const auto colon = piece.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto first = core::parse_u8(core::trim(piece.substr(0, colon)));
  const auto second = core::parse_u16(core::trim(piece.substr(colon + 1)));
  if (!first || !second) return std::nullopt;
  return ContainerPathStep{*first, *second};
}

// "container.<n>.<field>": rest is the key after "container.".
void apply_container_line(WindowLayout& layout, std::string_view rest, std::string_view value) {
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos) return;
  const auto index = core::parse_u8(rest.substr(0, dot));
  if (!index) return;
  const std::string_view field = rest.substr(dot + 1);

  for (ContainerLayout& container : layout.containers) {
    // Indexes stay unique in the list: a line for a known index changes that entry and returns, so
    // a second path for it is ignored.
    if (container.index != *index) continue;
    if (field == "pos") {
      if (auto pos = parse_float_pair(value)) container.pos = pos;
    } else if (field == "height") {
      const auto height = core::parse_f32(core::trim(value));
      // A height that is unreadable, zero or negative clears the stored one instead of keeping it.
      container.height = (height && *height > 0.0f) ? height : std::nullopt;
    }
    // The first path line of an index wins; other fields change nothing.
    return;
  }

  // A container comes into being only through its path line.
  if (field != "path") return;
  std::string_view path = core::trim(value);
  const auto slash = path.find('/');
  // With no slash, substr takes the whole path as the root, and the container has no steps.
  const auto root = parse_path_step(path.substr(0, slash));
  if (!root) return;
  ContainerLayout container;
  container.index = *index;
  container.root = *root;
  if (slash != std::string_view::npos) {
    // for_each_piece cannot be stopped from inside the callback, so the flag makes it skip the
    // remaining pieces after a bad one.
    bool ok = true;
    for_each_piece(path.substr(slash + 1), '/', [&](std::string_view piece) {
      if (!ok) return;
      auto step = parse_path_step(piece);
      if (!step) {
        ok = false;
        return;
      }
      container.steps.push_back(*step);
    });
    // One bad step drops the whole container, since a shortened path would lead to a different
    // place. A trailing slash counts as bad too, because it yields an empty last piece.
    if (!ok) return;
  }
  layout.containers.push_back(std::move(container));
}

// Blank pieces are dropped, so "Rat, ,Dragon" gives two names and an empty value gives an empty
// list. Order and duplicates are kept.
std::vector<std::string> parse_name_list(std::string_view value, char separator) {
  std::vector<std::string> names;
  for_each_piece(value, separator, [&](std::string_view piece) {
    piece = core::trim(piece);
    if (!piece.empty()) names.emplace_back(piece);
  });
  return names;
}

// The pointer goes into `layout` itself, so writing through it changes the record. "battle" is not
// listed because apply_layout_line handles that section before it asks here; nullptr makes the key
// an unknown one.
WindowGeometry* window_block(WindowLayout& layout, std::string_view section) {
  if (section == "chat") return &layout.chat;
  if (section == "game") return &layout.game;
  if (section == "stats") return &layout.stats;
  if (section == "skills") return &layout.skills;
  if (section == "minimap") return &layout.minimap;
  if (section == "hotkeys") return &layout.hotkeys;
  if (section == "options") return &layout.options;
  if (section == "tracker") return &layout.tracker;
  if (section == "inventory") return &layout.inventory;
  if (section == "quest_tracker") return &layout.quest_tracker;
  return nullptr;
}

// Why the line was of no use; empty when it was understood (or blank).
std::string_view apply_layout_line(WindowLayout& layout, std::string_view line) {
  if (line.empty()) return {};
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return "no \"=\"";
  // Split at the first "=", so a later one stays part of the value, as in a quest name that
  // contains it.
  const std::string_view key = line.substr(0, eq);
  const std::string_view value = line.substr(eq + 1);
  const auto dot = key.find('.');
  if (dot == std::string_view::npos) return "unknown key";
  const std::string_view section = key.substr(0, dot);
  const std::string_view field = key.substr(dot + 1);

  if (section == "ui") {
    apply_ui_field(layout.ui, field, value);
  } else if (section == "battle") {
    apply_battle_field(layout, field, value);
  } else if (key.starts_with("container.")) {
    // 10 is the length of "container.", which leaves "<n>.<field>".
    apply_container_line(layout, key.substr(10), value);
  } else if (key == "screen.size") {
    if (auto size = parse_size_pair(value)) layout.screen_size = size;
  } else if (key == "tracker.task") {
    // The full keys of the tracker and skills sections have to be tested before window_block: it
    // would claim them by their section, and the geometry fields do not include them.
    layout.tracker_task = is_true(value);
  } else if (key == "skills.hidden") {
    for_each_piece(value, ',', [&](std::string_view piece) {
      // Hidden skills are only added, so a second line of this key extends the first.
      if (auto skill = index_in(kSkillNames, core::trim(piece))) layout.skills_hidden[*skill] = true;
    });
  } else if (key == "tracker.creatures") {
    layout.tracker_creatures = parse_name_list(value, ',');
  } else if (key == "quest_tracker.quests") {
    layout.quest_tracker_quests = parse_name_list(value, '|');
  } else if (WindowGeometry* geometry = window_block(layout, section)) {
    if ((section == "tracker" || section == "quest_tracker") && field == "size") {
      geometry->size = parse_tracker_size(value);
    } else {
      apply_geometry_field(*geometry, field, value);
    }
  } else {
    return "unknown key";
  }
  // Also reached when a handler found nothing to change, as for "ui.scale=110"; the problems
  // returned here concern a missing "=" and keys that match no branch.
  return {};
}

}  // namespace

// Applies the lines in order over a default WindowLayout, so settings without a line keep their
// defaults. It has no failure result: lines that give a problem are noted in `unused`, which may
// be null, and reading goes on.
WindowLayout parse_window_layout(std::string_view text, core::UnusedLines* unused) {
  WindowLayout layout;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // A last line without a newline empties the text and so ends the loop; a final newline does
    // not produce an extra blank line.
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Counted before the line is applied and for blank lines too, so the numbers noted start at 1
    // and match the text as given.
    ++number;
    const std::string_view problem = apply_layout_line(layout, core::trim(line));
    if (!problem.empty() && unused != nullptr) unused->note(number, problem);
  }
  return layout;
}

}  // namespace kavra::ui
