#include "ui/kept_keys.hpp"

#include <SDL_scancode.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "ui/toolkit_input.hpp"

namespace kavra::ui {

namespace {

KeptKeys* g_kept = nullptr;

// Frames a field that asked for the keyboard waits for it: the toolkit hands the focus over in the
// frame after the ask; one that has not come by then is not coming (the field was not drawn, or
// could not take it).
constexpr int k_ask_frames = 3;

bool valid_scancode(std::int32_t scancode, std::size_t keys) {
  return scancode >= 0 && static_cast<std::size_t>(scancode) < keys;
}

// A press that acts in a text field: an editing key, a shortcut, a clipboard command.
bool field_press(const InputEvent& event) {
  const KeyInput* press = key_press_of(event);
  return press != nullptr && (std::holds_alternative<ClipboardInput>(event) || is_editing_press(*press));
}

// Enter and Tab handed to the toolkit with no field holding the keyboard go to the window: a
// dialog's Enter, the toolkit's move to a field.
bool acts_on_the_window(const InputEvent& event) {
  const KeyInput* press = key_press_of(event);
  return press != nullptr && (press->scancode == SDL_SCANCODE_RETURN || press->scancode == SDL_SCANCODE_KP_ENTER ||
                              press->scancode == SDL_SCANCODE_TAB);
}

const KeyInput* release_of(const InputEvent& event) {
  const auto* key = std::get_if<KeyInput>(&event);
  return key != nullptr && !key->pressed ? key : nullptr;
}

bool window_shown(ImGuiID window) {
  const ImGuiWindow* found = ImGui::FindWindowByID(window);
  return found != nullptr && (found->Active || found->WasActive);
}

// Takes a press back from the toolkit's frame being built, as if it had not come: the key is up,
// and nothing drawn later in the frame reads it as pressed, held or let go.
void take_back_from_toolkit(std::int32_t scancode) {
  ImGuiIO& io = ImGui::GetIO();
  constexpr std::size_t k_toolkit_keys = sizeof(io.KeysDown) / sizeof(io.KeysDown[0]);
  if (!valid_scancode(scancode, k_toolkit_keys)) return;
  const auto index = static_cast<std::size_t>(scancode);
  io.KeysDown[index] = false;
  io.KeysDownDuration[index] = -1.0f;
  io.KeysDownDurationPrev[index] = -1.0f;
}

struct TabTarget {
  ImGuiID field = 0;
  ImGuiID window = 0;
};

// The text field that a Tab handed to the toolkit in the frame just built gives the keyboard to in
// the next one: the toolkit resolves the move as that frame starts, in this order of results.
std::optional<TabTarget> tab_target() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool tabbing = (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0;
  // A field asking for the keyboard moves it the same way; that one waits on its own.
  const bool asked = (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi) != 0;
  if (!g.NavMoveSubmitted || !tabbing || asked) return std::nullopt;
  const ImGuiNavItemData* result = g.NavMoveResultLocal.ID != 0   ? &g.NavMoveResultLocal
                                   : g.NavMoveResultOther.ID != 0 ? &g.NavMoveResultOther
                                                                  : nullptr;
  if ((g.NavTabbingCounter == 1 || g.NavTabbingDir == 0) && g.NavTabbingResultFirst.ID != 0) {
    result = &g.NavTabbingResultFirst;
  }
  if (result == nullptr || (result->InFlags & ImGuiItemFlags_Inputable) == 0 || result->Window == nullptr) {
    return std::nullopt;
  }
  return TabTarget{result->ID, result->Window->ID};
}

}  // namespace

void ask_keyboard(ImGuiID field) {
  // The field takes the keyboard as a new edit, its text selected, so that what is typed replaces a
  // remembered text: the toolkit would otherwise take the cursor back from the field's last edit.
  if (ImGuiInputTextState* last = ImGui::GetInputTextState(field); last != nullptr && ImGui::GetActiveID() != field) {
    last->ID = 0;
  }
  ImGui::SetKeyboardFocusHere();
  if (g_kept != nullptr) g_kept->ask(field, true);
}

void ask_keyboard_back(ImGuiID field, std::string_view text) {
  // The toolkit goes on with the field's last edit when it takes the keyboard back; an edit of
  // another text would undo into nonsense.
  if (ImGuiInputTextState* last = ImGui::GetInputTextState(field); last != nullptr && ImGui::GetActiveID() != field) {
    const bool same_text =
        last->TextAIsValid && last->TextA.Data != nullptr && std::string_view(last->TextA.Data) == text;
    if (!same_text) last->ID = 0;
  }
  ImGui::SetKeyboardFocusHere();
  if (g_kept != nullptr) g_kept->ask(field, false);
}

void wait_for_keyboard(ImGuiID field) {
  if (g_kept != nullptr) g_kept->wait(field);
}

bool keyboard_asked_elsewhere(ImGuiID field) { return g_kept != nullptr && g_kept->asked_elsewhere(field); }

KeptKeys::Waiter& KeptKeys::waiter_for(ImGuiID field) {
  const auto found = std::ranges::find(waiters_, field, &Waiter::field);
  if (found != waiters_.end()) return *found;
  Waiter& waiter = waiters_.emplace_back();
  waiter.field = field;
  return waiter;
}

bool KeptKeys::taken_back(int scancode) const {
  return valid_scancode(scancode, k_keys) && taken_back_.test(static_cast<std::size_t>(scancode));
}

void KeptKeys::ask(ImGuiID field, bool claim) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID window = g.CurrentWindow != nullptr ? g.CurrentWindow->ID : 0;
  // A window expected to ask as it opens: what was kept for it since is this field's.
  const auto expected = std::ranges::find_if(
      waiters_, [&](const Waiter& waiter) { return waiter.field == 0 && waiter.window == window; });
  if (claim && expected != waiters_.end()) {
    const auto own = std::ranges::find(waiters_, field, &Waiter::field);
    if (own == waiters_.end()) {
      expected->field = field;
      expected->asked = false;
    } else {
      own->kept.insert(own->kept.end(), std::make_move_iterator(expected->kept.begin()),
                       std::make_move_iterator(expected->kept.end()));
      own->kept_down |= expected->kept_down;
      own->typed = own->typed || expected->typed;
      waiters_.erase(expected);
    }
  }
  Waiter& waiter = waiter_for(field);
  waiter.window = window;
  waiter.seen = true;
  if (!waiter.asked) waiter.active_at_ask = g.ActiveId;
  waiter.asked = true;
  waiter.asked_at = ImGui::GetFrameCount();
  if (claim) claim_typed_before(waiter);
}

void KeptKeys::claim_typed_before(Waiter& waiter) {
  // The frame before handed its keys to the toolkit then: what went to the window stays there.
  std::vector<InputEvent> typed;
  for (InputEvent& event : unclaimed_before_) {
    if (!acts_on_the_window(event)) typed.push_back(std::move(event));
  }
  // This frame's are taken back from the toolkit before anything later in the frame reads them.
  const std::size_t now = typed.size();
  typed.insert(typed.end(), std::make_move_iterator(unclaimed_.begin()), std::make_move_iterator(unclaimed_.end()));
  unclaimed_before_.clear();
  unclaimed_.clear();

  std::vector<InputEvent> claimed;
  std::bitset<k_keys> down;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    InputEvent& event = typed[i];
    if (const KeyInput* release = release_of(event)) {
      // The release of a press that acted elsewhere stays there.
      if (!valid_scancode(release->scancode, k_keys) || !down.test(static_cast<std::size_t>(release->scancode))) {
        continue;
      }
      down.reset(static_cast<std::size_t>(release->scancode));
    } else if (const KeyInput* press = key_press_of(event); press != nullptr) {
      if (!valid_scancode(press->scancode, k_keys)) continue;
      down.set(static_cast<std::size_t>(press->scancode));
      take_back_from_toolkit(press->scancode);
      if (i >= now) taken_back_.set(static_cast<std::size_t>(press->scancode));
    }
    claimed.push_back(std::move(event));
  }
  if (claimed.empty()) return;
  // A press whose release is still to come: the release is the field's too.
  waiter.kept_down |= down;
  waiter.typed = true;
  waiter.kept.insert(waiter.kept.begin(), std::make_move_iterator(claimed.begin()),
                     std::make_move_iterator(claimed.end()));
}

void KeptKeys::wait(ImGuiID field) { waiter_for(field).seen = true; }

void KeptKeys::expect_ask(const char* window_name) {
  const ImGuiID window = ImHashStr(window_name);
  if (std::ranges::any_of(waiters_, [&](const Waiter& w) { return w.field == 0 && w.window == window; })) return;
  Waiter& waiter = waiters_.emplace_back();
  waiter.window = window;
  // Until the window is drawn: settle ends the wait unless its field has asked by then.
  waiter.asked = true;
}

bool KeptKeys::asked_elsewhere(ImGuiID field) const {
  return std::ranges::any_of(waiters_, [&](const Waiter& waiter) { return waiter.asked && waiter.field != field; });
}

void KeptKeys::settle(std::vector<InputEvent>& back) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool holds = text_field_holds_keyboard();
  std::erase_if(waiters_, [&](Waiter& waiter) {
    if (holds && g.ActiveId == waiter.field) {
      back.insert(back.end(), std::make_move_iterator(waiter.kept.begin()), std::make_move_iterator(waiter.kept.end()));
      return true;
    }
    if (waiter.asked) {
      const bool other_took_pointer =
          g.ActiveId != 0 && g.ActiveId != waiter.field && g.ActiveId != waiter.active_at_ask;
      const bool overdue = ImGui::GetFrameCount() - waiter.asked_at >= k_ask_frames;
      if (other_took_pointer || overdue || !window_shown(waiter.window)) waiter.asked = false;
    }
    if (waiter.asked || waiter.seen) return false;
    // The wait is over without the keyboard: what was kept goes to the toolkit as it would have.
    back.insert(back.end(), std::make_move_iterator(waiter.kept.begin()), std::make_move_iterator(waiter.kept.end()));
    return true;
  });
  // A Tab moves the keyboard to another field as the next frame starts, and the toolkit drops the
  // text typed in that frame: the field waits for the keyboard from the Tab on, as one that asked.
  if (const std::optional<TabTarget> tab = tab_target(); tab && g.ActiveId != tab->field) {
    Waiter& waiter = waiter_for(tab->field);
    waiter.window = tab->window;
    if (!waiter.asked) waiter.active_at_ask = g.ActiveId;
    waiter.asked = true;
    waiter.asked_at = ImGui::GetFrameCount();
  }
}

KeptKeys::Waiter* KeptKeys::keeper() {
  // The newest field that asked, whatever holds the keyboard now: what is typed from its ask on is
  // its own.
  for (auto it = waiters_.rbegin(); it != waiters_.rend(); ++it) {
    if (it->asked) return &*it;
  }
  if (text_field_holds_keyboard()) return nullptr;
  for (auto it = waiters_.rbegin(); it != waiters_.rend(); ++it) {
    if (it->seen) return &*it;
  }
  return nullptr;
}

void KeptKeys::keep(InputEvents& events) {
  Waiter* waiter = keeper();
  for (Waiter& each : waiters_) each.seen = false;
  kept_this_frame_ = waiter != nullptr;
  if (waiter == nullptr) return;
  // What is typed after a kept key waits behind it, but while a pop-up keeps the field from the
  // keyboard: a later key may be the one that closes it.
  const bool behind =
      waiter->asked || !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  std::vector<InputEvent> passed;
  // A repeat of a key held since before the wait passed on: the text it typed goes with it.
  bool passed_repeat = false;
  for (const InputEvent& event : events.events()) {
    bool keep = false;
    bool pass = true;
    if (std::holds_alternative<TextInput>(event)) {
      keep = !passed_repeat;
      pass = !keep;
      if (keep) waiter->typed = true;
      passed_repeat = false;
    } else if (const KeyInput* press = key_press_of(event); press != nullptr) {
      passed_repeat = false;
      const bool known = valid_scancode(press->scancode, k_keys);
      const bool held_for_field = known && waiter->kept_down.test(static_cast<std::size_t>(press->scancode));
      if (is_modifier(press->scancode)) {
        // The shortcuts kept act with the modifiers they were typed with; the toolkit has them at once
        // as well.
        keep = true;
      } else if (press->repeat && !held_for_field) {
        passed_repeat = true;
      } else if (field_press(event)) {
        keep = true;
        pass = false;
        waiter->typed = true;
      } else if (waiter->typed && behind) {
        keep = true;
        pass = false;
      }
      if (keep && !pass && known) waiter->kept_down.set(static_cast<std::size_t>(press->scancode));
    } else if (const KeyInput* release = release_of(event); release != nullptr) {
      const bool known = valid_scancode(release->scancode, k_keys);
      if (is_modifier(release->scancode)) {
        keep = true;
      } else if (known && waiter->kept_down.test(static_cast<std::size_t>(release->scancode))) {
        waiter->kept_down.reset(static_cast<std::size_t>(release->scancode));
        keep = true;
        pass = false;
      }
    }
    if (keep) waiter->kept.push_back(event);
    if (pass) passed.push_back(event);
  }
  events.clear();
  for (InputEvent& event : passed) events.push(std::move(event));
}

void KeptKeys::note_unclaimed(const InputEvents& events) {
  unclaimed_before_ = std::move(unclaimed_);
  unclaimed_.clear();
  if (kept_this_frame_ || text_field_holds_keyboard()) return;
  // The repeats of a key held since before, and the text they type, were not typed for a field.
  bool after_repeat = false;
  for (const InputEvent& event : events.events()) {
    if (std::holds_alternative<TextInput>(event)) {
      if (!after_repeat) unclaimed_.push_back(event);
      after_repeat = false;
      continue;
    }
    const KeyInput* press = key_press_of(event);
    after_repeat = press != nullptr && press->repeat;
    if (release_of(event) != nullptr || (field_press(event) && !after_repeat)) unclaimed_.push_back(event);
  }
}

KeptKeysScope::KeptKeysScope(KeptKeys& kept) : previous_(std::exchange(g_kept, &kept)) {}

KeptKeysScope::~KeptKeysScope() { g_kept = previous_; }

}  // namespace kavra::ui
