/*
 * Checks the table that ties actions to key combinations: its text form, its file, the key names,
 * the reserved combinations, reassignment and the matching of held keys. Text is always read on
 * top of the default table, so a line that is missing or refused leaves the default in its slot.
 * Writing a table and reading it back must give the same table, provided it holds no reserved
 * combination. Parsing lets several actions share a combination, whereas assigning takes it away
 * from the others. Many tests build their tables by parsing short texts, so a parser fault can
 * surface in the assignment and matching tests too.
 */
#include "ui/keybindings.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/atomic_file.hpp"

namespace kavra::ui {
namespace {

using core::Direction;

// Takes text in which every line, the last included, ends in a newline, as serialised tables do.
// The newlines are not part of the returned lines.
std::vector<std::string> binding_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Slot 0 is the primary combination and slot 1 the secondary; an unbound slot comes out as an
// empty string.
std::string slot_text(const KeyBindings& b, KeyAction a, std::size_t slot) { return format_key_combo(b[a][slot]); }

// The flags come in the order Ctrl, Alt, Shift, the same order in which a combination is written
// out.
KeyCombo combo(BindableKey key, bool ctrl = false, bool alt = false, bool shift = false) {
  KeyCombo c;
  c.key = key;
  c.ctrl = ctrl;
  c.alt = alt;
  c.shift = shift;
  return c;
}

TEST(KeyBindingsFile, EmptyTextGivesTheDefaults) {
  EXPECT_EQ(parse_key_bindings(""), default_key_bindings());
  // Empty lines, a lone carriage return and a line of blanks are all passed over without touching
  // a slot.
  EXPECT_EQ(parse_key_bindings("\n\r\n  \n"), default_key_bindings());
}

TEST(KeyBindingsFile, DefaultsSerialiseToThirtyThreeLines) {
  const std::string text = serialize_key_bindings(default_key_bindings());
  const auto lines = binding_lines(text);
  // The fixed positions pin the order of the lines as well as their content. The comma is written
  // even when a slot is unbound, because the parser skips a line with nothing after "=" but reads
  // a lone comma as two empty slots.
  ASSERT_EQ(lines.size(), 33u);
  EXPECT_EQ(lines[0], "walk_north=W,");
  EXPECT_EQ(lines[4], "walk_north_west=Q,");
  EXPECT_EQ(lines[8], "turn_north=Ctrl+W,Ctrl+Up");
  EXPECT_EQ(lines[16], "skills=,");
  EXPECT_EQ(lines[26], "previous_channel=Shift+Tab,");
  EXPECT_EQ(lines[32], "quit=Ctrl+Q,");
  EXPECT_EQ(text.back(), '\n');
  // Carriage returns are accepted when reading but never written.
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

// One line of a file and what both slots of one action hold after it is parsed. The action may be
// one the line does not name, to show that a bad line changes nothing.
struct ParseCase {
  const char* text;
  KeyAction action;
  const char* primary;
  const char* secondary;
};

class KeyBindingsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(KeyBindingsParse, AppliesTheLineAsTheRulesSay) {
  const ParseCase& c = GetParam();
  const KeyBindings b = parse_key_bindings(c.text);
  EXPECT_EQ(slot_text(b, c.action, 0), c.primary) << c.text;
  EXPECT_EQ(slot_text(b, c.action, 1), c.secondary) << c.text;
}

// The two slots are judged separately. An empty part clears its slot, while a part that is unknown
// or reserved leaves the default: "quit=Alt+F4,Ctrl+Shift+F4" keeps Ctrl+Q and still sets the
// second slot. Only the first comma splits, so "W,S,D" has the second part "S,D", which is no key.
// Blanks around a part are dropped but not those before a plus, so "Ctrl +W" is refused. Modifiers
// may come in any order or twice, and are written back as Ctrl, Alt, Shift.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeyBindingsParse,
    ::testing::Values(
        // Nothing after "=" and no ",": skipped.
        ParseCase{"walk_north=", KeyAction::WalkNorth, "W", ""},
        ParseCase{"walk_north=,", KeyAction::WalkNorth, "", ""},
        ParseCase{"  walk_north=Up , Shift+Q  \r\n", KeyAction::WalkNorth, "Up", "Shift+Q"},
        // A blank ends the name: no action.
        ParseCase{"walk_north =W,X", KeyAction::WalkNorth, "W", ""},
        ParseCase{"quit=Alt+F4,Ctrl+Shift+F4", KeyAction::Quit, "Ctrl+Q", "Ctrl+Shift+F4"},
        ParseCase{"hotkeys=F5,Alt+F5", KeyAction::Hotkeys, "Ctrl+K", "Alt+F5"},
        ParseCase{"hotkeys=Shift+F5,", KeyAction::Hotkeys, "Ctrl+K", ""},
        ParseCase{"stats=Escape,Ctrl+Shift+F10", KeyAction::Stats, "", ""},
        ParseCase{"turn_north=Enter,Alt+F10", KeyAction::TurnNorth, "Ctrl+W", "Ctrl+Up"},
        ParseCase{"walk_north=W,S,D", KeyAction::WalkNorth, "W", ""},
        ParseCase{"walk_north=ctrl+W,X", KeyAction::WalkNorth, "W", "X"},
        ParseCase{"walk_north=Ctrl +W,Shift+Shift+X", KeyAction::WalkNorth, "W", "Shift+X"},
        ParseCase{"walk_north=q,", KeyAction::WalkNorth, "Q", ""},
        ParseCase{"walk_north=A,\nwalk_north=B,C", KeyAction::WalkNorth, "B", "C"},
        ParseCase{"walk_north=Shift+Alt+Ctrl+KeyX,Numpad5", KeyAction::WalkNorth, "Ctrl+Alt+Shift+X", "5"},
        ParseCase{"walk_north=\u23F6,\u2212", KeyAction::WalkNorth, "Up", "Minus"},
        ParseCase{"walk_north=Esc,Return", KeyAction::WalkNorth, "W", ""},
        ParseCase{"walk_north=Ctrl++,Plus", KeyAction::WalkNorth, "W", "Plus"},
        ParseCase{"walk_north=Ctrl+Grave,MetaLeft", KeyAction::WalkNorth, "Ctrl+Backtick", "SuperLeft"},
        ParseCase{"walk_north=Unknown,F13", KeyAction::WalkNorth, "W", "F13"},
        ParseCase{"no_such_action=X,Y", KeyAction::WalkNorth, "W", ""},
        ParseCase{"=X,Y", KeyAction::WalkNorth, "W", ""}, ParseCase{"walk_north", KeyAction::WalkNorth, "W", ""}));

TEST(KeyBindingsFile, LowerCaseLetterIsWrittenBackUpperCase) {
  const auto lines = binding_lines(serialize_key_bindings(parse_key_bindings("walk_north=q,")));
  EXPECT_EQ(lines[0], "walk_north=Q,");
}

TEST(KeyBindingsFile, LaterLineWinsAndDuplicatesAreKept) {
  // Parsing never takes a combination from another action: walk_south keeps its X whatever
  // walk_north holds, and only the later line for walk_north itself replaces its value.
  const KeyBindings b = parse_key_bindings("walk_north=X,\nwalk_south=X,\nwalk_north=Y,");
  EXPECT_EQ(slot_text(b, KeyAction::WalkNorth, 0), "Y");
  EXPECT_EQ(slot_text(b, KeyAction::WalkSouth, 0), "X");
}

TEST(KeyBindingsFile, EveryTableWithoutReservedCombosRoundTrips) {
  // Deal every key out over the slots of several tables, with every mix of modifiers.
  std::size_t next = 0;
  // The counter runs on through all tables, so each table continues with the keys where the one
  // before stopped.
  for (int table = 0; table < 8; ++table) {
    KeyBindings b;
    for (std::size_t a = 0; a < kKeyActionCount; ++a) {
      for (std::size_t s = 0; s < 2; ++s, ++next) {
        // Leaves slots 3, 10, 17 and so on empty, which also tests that an unbound slot survives
        // the round trip.
        if (next % 7 == 3) continue;  // some slots stay unbound
        // The three low bits choose Ctrl, Alt and Shift: for next = 5 the value is 5, giving Ctrl
        // and Shift. Adding the number of completed passes over the keys shifts the mix from one
        // pass to the next.
        const unsigned mods = static_cast<unsigned>(next / kBindableKeyCount + next) % 8;
        KeyCombo c = combo(static_cast<BindableKey>(next % kBindableKeyCount), mods & 1, mods & 2, mods & 4);
        // The parser refuses reserved combinations, so one left in the table would break the round
        // trip. Adding Alt frees some of them, such as F5, but not F4 or F10; those that stay
        // reserved leave their slot unbound.
        if (is_reserved_combo(c)) c.alt = true;
        if (is_reserved_combo(c)) continue;
        b.slots[a][s] = c;
      }
    }
    EXPECT_EQ(parse_key_bindings(serialize_key_bindings(b)), b) << serialize_key_bindings(b);
  }
  // Guards the test itself: with too few slots dealt, some keys would never have been tried.
  EXPECT_GE(next, kBindableKeyCount * 3);
}

TEST(KeyBindingsFile, SavedFileReadsBack) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "keybindings_test";
  std::filesystem::create_directories(dir);
  KeyBindings b = default_key_bindings();
  // Changes the table from the defaults, so a file that was read as empty or ignored would not
  // compare equal.
  b[KeyAction::Chat][1] = combo(BindableKey::F20, true);
  ASSERT_TRUE(save_key_bindings_file(dir / "keybindings.cfg", b).has_value());
  const auto text = core::read_file(dir / "keybindings.cfg");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(parse_key_bindings(*text), b);
  // Saving reports an error when the folder does not exist; it does not create it.
  EXPECT_FALSE(save_key_bindings_file(dir / "missing" / "keybindings.cfg", b).has_value());
}

TEST(KeyNames, EveryKeyHasOneDistinctNameThatReadsBack) {
  std::set<std::string_view> seen;
  // The cast relies on the keys being numbered from 0 to kBindableKeyCount - 1 without gaps.
  for (std::size_t i = 0; i < kBindableKeyCount; ++i) {
    const auto key = static_cast<BindableKey>(i);
    const std::string_view name = key_name(key);
    EXPECT_FALSE(name.empty());
    // Plus and comma separate the parts of a binding line, so a name containing either could not
    // be read back.
    EXPECT_EQ(name.find_first_of("+,"), std::string_view::npos) << name;
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_EQ(parse_key_name(name), key) << name;
  }
  EXPECT_EQ(key_name(BindableKey::Down), "Down");
  EXPECT_EQ(key_name(BindableKey::Num0), "0");
  EXPECT_EQ(key_name(BindableKey::A), "A");
  EXPECT_EQ(key_name(BindableKey::F35), "F35");
  EXPECT_EQ(key_name(BindableKey::Clear), "Clear");
}

TEST(KeyNames, OtherSpellingsAreAcceptedCaseSensitively) {
  // A single lower-case letter is the one departure from exact case: "a" is a key but "Keya" and
  // "up" are not. Blanks are not trimmed here, so "A " fails; the line parser removes them before
  // it looks up a name.
  const std::pair<std::string_view, std::optional<BindableKey>> cases[] = {
      {"a", BindableKey::A},          {"z", BindableKey::Z},
      {"KeyM", BindableKey::M},       {"Digit7", BindableKey::Num7},
      {"Numpad0", BindableKey::Num0}, {"NumpadEnter", BindableKey::Enter},
      {"|", BindableKey::Pipe},       {"\\", BindableKey::Backslash},
      {"\u23F7", BindableKey::Down},  {"Standby", BindableKey::Sleep},
      {"FnLock", BindableKey::Fn},    {"ContextMenu", BindableKey::Menu},
      {"up", std::nullopt},           {"Keya", std::nullopt},
      {"F36", std::nullopt},          {"", std::nullopt},
      {"A ", std::nullopt},           {"esc", std::nullopt},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(parse_key_name(name), key) << name;
}

TEST(KeyBindings, ReservedCombos) {
  using K = BindableKey;
  // F1 and F12 show the general rule for function keys: alone, with Ctrl or with Shift they are
  // reserved, while Alt, or Ctrl and Shift together, frees them. F4 differs in that Alt keeps it
  // reserved, and F10 stays reserved both with Alt and with Ctrl+Shift. From F13 on the keys are
  // free.
  const std::pair<KeyCombo, bool> cases[] = {
      {combo(K::Escape), true},
      {combo(K::Enter, true, true, true), true},
      {combo(K::F10, false, true), true},
      {combo(K::F10, true, false, true), true},
      {combo(K::F4, false, true), true},
      {combo(K::F4, true, true, true), true},
      {combo(K::F1), true},
      {combo(K::F12, true), true},
      {combo(K::F5, false, false, true), true},
      {combo(K::F5, false, true), false},
      {combo(K::F12, true, false, true), false},
      {combo(K::F4, true, false, true), false},
      {combo(K::F13), false},
      {combo(K::W), false},
  };
  for (const auto& [c, reserved] : cases) {
    EXPECT_EQ(is_reserved_combo(c), reserved) << format_key_combo(c);
  }
}

TEST(KeyBindings, FormatAndModifierPrefix) {
  EXPECT_EQ(format_key_combo(std::nullopt), "");
  EXPECT_EQ(format_key_combo(combo(BindableKey::Comma, true, true, true)), "Ctrl+Alt+Shift+Comma");
  // The prefix keeps its trailing plus, so a key name can be put straight after it.
  EXPECT_EQ(modifier_prefix(combo(BindableKey::A, false, true, true)), "Alt+Shift+");
  EXPECT_EQ(modifier_prefix(combo(BindableKey::A)), "");
}

TEST(KeyBindings, ActionLabelsAndDirections) {
  EXPECT_EQ(key_action_label(KeyAction::Stats), "HP and mana");
  EXPECT_EQ(key_action_label(KeyAction::Quit), "Quit the game");
  // Walking and turning share one set of directions; an action that does neither has none, which
  // tells it apart from the movement actions.
  EXPECT_EQ(key_action_direction(KeyAction::WalkSouthEast), Direction::SouthEast);
  EXPECT_EQ(key_action_direction(KeyAction::TurnWest), Direction::West);
  EXPECT_EQ(key_action_direction(KeyAction::Hotkeys), std::nullopt);
}

TEST(AssignKeyBinding, TakesTheComboFromTheActionThatHeldIt) {
  KeyBindings b = default_key_bindings();
  // Ctrl+B is the battle list's primary by default. It moves into the second slot of the VIP list,
  // whose own primary Ctrl+P must stay.
  const auto loser = assign_key_binding(b, KeyAction::VipList, 1, combo(BindableKey::B, true));
  EXPECT_EQ(loser, KeyAction::BattleList);
  EXPECT_EQ(b[KeyAction::BattleList][0], std::nullopt);
  EXPECT_EQ(slot_text(b, KeyAction::VipList, 0), "Ctrl+P");
  EXPECT_EQ(slot_text(b, KeyAction::VipList, 1), "Ctrl+B");
}

TEST(AssignKeyBinding, MovingWithinTheActionReportsNothing) {
  KeyBindings b = default_key_bindings();
  // W goes from the first slot to the second of the same action. The old slot is emptied, but no
  // other action lost anything, so nothing is reported.
  EXPECT_EQ(assign_key_binding(b, KeyAction::WalkNorth, 1, combo(BindableKey::W)), std::nullopt);
  EXPECT_EQ(b[KeyAction::WalkNorth][0], std::nullopt);
  EXPECT_EQ(slot_text(b, KeyAction::WalkNorth, 1), "W");
}

TEST(AssignKeyBinding, NeverLeavesADuplicateAndReportsTheLastLoser) {
  // The parser keeps all three holders of X, two in a primary and one in a secondary slot. A table
  // read from a file can therefore start with duplicates, and assigning has to clear every one of
  // them.
  KeyBindings b = parse_key_bindings("walk_north=X,\nchat=,X\nquit=X,");
  const auto loser = assign_key_binding(b, KeyAction::Options, 0, combo(BindableKey::X));
  // Only one action can be returned, and it is the last one in the order of the table, not the
  // first one found.
  EXPECT_EQ(loser, KeyAction::Quit);
  int holders = 0;
  for (const auto& slots : b.slots) {
    // Counts over every slot of every action, so a copy left anywhere would be seen, not just in
    // the three that held X.
    for (const auto& s : slots) holders += (s == combo(BindableKey::X)) ? 1 : 0;
  }
  EXPECT_EQ(holders, 1);
  EXPECT_EQ(slot_text(b, KeyAction::Options, 0), "X");
}

// The text in file is applied over the defaults, and an empty text leaves them as they are. Walk
// and turn give the expected combination and direction, or nothing when there should be no match.
struct MatchCase {
  const char* name;
  const char* file;
  std::vector<BindableKey> held;
  bool ctrl;
  bool shift;
  std::optional<BindableKey> excluded;
  std::optional<std::pair<std::string, Direction>> walk;
  std::optional<std::pair<std::string, Direction>> turn;
};

TEST(MatchBindings, HeldKeysAgainstWalkAndTurnBindings) {
  using K = BindableKey;
  using R = std::pair<std::string, Direction>;
  // Modifiers must match exactly, so W with Shift held is no walk. When several bindings fit, the
  // order of the actions in the table decides, not the order of the held keys or of the lines in
  // the file: west wins over south-east although its line comes later. An excluded key is treated
  // as not held, yet another key bound to the same action can still match.
  const MatchCase cases[] = {
      {"plain W walks north", "", {K::W}, false, false, std::nullopt, R{"W", Direction::North}, std::nullopt},
      {"W with Shift held matches nothing", "", {K::W}, false, true, std::nullopt, std::nullopt, std::nullopt},
      {"Ctrl+W turns", "", {K::W}, true, false, std::nullopt, std::nullopt, R{"Ctrl+W", Direction::North}},
      {"Ctrl+Down is a secondary turn",
       "",
       {K::Down},
       true,
       false,
       std::nullopt,
       std::nullopt,
       R{"Ctrl+Down", Direction::South}},
      {"first action in slot order wins",
       "",
       {K::D, K::Q},
       false,
       false,
       std::nullopt,
       R{"D", Direction::East},
       std::nullopt},
      {"duplicates: the lower slot wins",
       "walk_south_east=X,\nwalk_west=X,",
       {K::X},
       false,
       false,
       std::nullopt,
       R{"X", Direction::West},
       std::nullopt},
      {"excluded key matches nothing", "", {K::W}, false, false, K::W, std::nullopt, std::nullopt},
      {"secondary on another key still matches",
       "walk_north=W,Up",
       {K::W, K::Up},
       false,
       false,
       K::W,
       R{"Up", Direction::North},
       std::nullopt},
      {"nothing held", "", {}, false, false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const MatchCase& c : cases) {
    const KeyBindings b = parse_key_bindings(c.file);
    KeyInputState input;
    for (K k : c.held) input.set_held(k);
    input.ctrl = c.ctrl;
    input.shift = c.shift;
    // Turns a match into text and direction, so that it can be compared with the table and a
    // failure prints readable values.
    auto as_text = [](const std::optional<BindingMatch>& m) -> std::optional<R> {
      if (!m) return std::nullopt;
      return R{format_key_combo(m->first), m->second};
    };
    EXPECT_EQ(as_text(match_walk_binding(b, input, c.excluded)), c.walk) << c.name;
    EXPECT_EQ(as_text(match_turn_binding(b, input, c.excluded)), c.turn) << c.name;
  }
}

TEST(SdlKeys, KeySymbolsMapToTheirNames) {
  const std::pair<SDL_Keycode, std::string_view> cases[] = {
      {SDLK_w, "W"},
      {SDLK_a, "A"},
      {SDLK_0, "0"},
      {SDLK_KP_5, "5"},
      {SDLK_KP_0, "0"},
      {SDLK_UP, "Up"},
      {SDLK_ESCAPE, "Escape"},
      {SDLK_RETURN, "Enter"},
      {SDLK_KP_ENTER, "Enter"},
      {SDLK_F1, "F1"},
      {SDLK_F24, "F24"},
      {SDLK_QUESTION, "Questionmark"},
      {'|', "Pipe"},
      {'{', "OpenCurlyBracket"},
      {SDLK_BACKQUOTE, "Backtick"},
      {SDLK_KP_PLUS, "Plus"},
      {SDLK_KP_DIVIDE, "Slash"},
      {SDLK_LGUI, "SuperLeft"},
      {SDLK_APPLICATION, "Menu"},
      {SDLK_NUMLOCKCLEAR, "NumLock"},
      {SDLK_AC_BOOKMARKS, "BrowserFavorites"},
      {SDLK_AUDIOPLAY, "MediaPlayPause"},
  };
  for (const auto& [sym, name] : cases) {
    // The unknown scancode makes the key symbol alone decide. Several symbols may lead to one key,
    // as with both Enter keys and the digits of the number pad.
    const auto key = bindable_key_from_sdl(sym, SDL_SCANCODE_UNKNOWN);
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(key_name(*key), name);
  }
  // Here the scancode overrides the symbol: the extra key beside the left Shift on ISO keyboards
  // sends a backslash too, but is kept apart from the ordinary one.
  EXPECT_EQ(bindable_key_from_sdl(SDLK_BACKSLASH, SDL_SCANCODE_NONUSBACKSLASH), BindableKey::IntlBackslash);
  EXPECT_EQ(bindable_key_from_sdl(SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY), std::nullopt);
}

TEST(SdlKeys, HeldKeysComeFromTheToolkitInput) {
  // The dummy video driver gives SDL its default key map without a display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ImGuiIO io{};
  // This array is indexed by SDL scancode, so the physical keys must be translated to symbols
  // through SDL's key map.
  io.KeysDown[SDL_SCANCODE_W] = true;
  io.KeysDown[SDL_SCANCODE_UP] = true;
  io.KeysDown[SDL_SCANCODE_KP_MULTIPLY] = true;
  io.KeyCtrl = true;
  const KeyInputState input = key_input_from_imgui(io);
  // Closed only after the input has been read, because the translation needs the key map. The
  // checks that follow use the finished copy.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  EXPECT_TRUE(input.is_held(BindableKey::W));
  EXPECT_TRUE(input.is_held(BindableKey::Up));
  // Three keys are down but the multiply key of the number pad has no bindable counterpart, so it
  // is dropped without an error.
  EXPECT_EQ(input.held.count(), 2u);
  EXPECT_TRUE(input.ctrl);
  EXPECT_FALSE(input.alt);
  // Ctrl+W and Ctrl+Up are both held and both turn north by default, so the direction is the same
  // whichever slot is matched.
  EXPECT_EQ(match_turn_binding(default_key_bindings(), input, std::nullopt)->second, Direction::North);
}

}  // namespace
}  // namespace kavra::ui
