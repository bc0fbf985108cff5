#include "ui/kept_keys.hpp"

#include <SDL_scancode.h>
#include <imgui_internal.h>

#include <algorithm>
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

// A key press a field that asks for the keyboard takes from what no field took before it asked: one
// that edits text. Not Enter nor Tab: with no field holding the keyboard they may have acted elsewhere
// (a dialog's Enter).
bool claimable_press(const InputEvent& event) {
  const KeyInput* press = key_press_of(event);
  if (press == nullptr) return false;
  if (std::holds_alternative<ClipboardInput>(event)) return true;
  return is_editing_press(*press) && press->scancode != SDL_SCANCODE_RETURN &&
         press->scancode != SDL_SCANCODE_KP_ENTER && press->scancode != SDL_SCANCODE_TAB;
}

const KeyInput* release_of(const InputEvent& event) {
  const auto* key = std::get_if<KeyInput>(&event);
  return key != nullptr && !key->pressed ? key : nullptr;
}

// The text and whole key strokes (a press with its release) of `events`: the toolkit has the key
// down until it sees the release, so a press given again before then would not count.
std::vector<InputEvent> whole_strokes(std::vector<InputEvent> events) {
  std::vector<InputEvent> whole;
  std::bitset<512> down;
  for (std::size_t i = 0; i < events.size(); ++i) {
    InputEvent& event = events[i];
    if (std::holds_alternative<TextInput>(event)) {
      whole.push_back(std::move(event));
    } else if (const KeyInput* release = release_of(event)) {
      if (valid_scancode(release->scancode, down.size()) && down.test(static_cast<std::size_t>(release->scancode))) {
        down.reset(static_cast<std::size_t>(release->scancode));
        whole.push_back(std::move(event));
      }
    } else if (const KeyInput* press = key_press_of(event); press != nullptr) {
      const auto let_go = std::ranges::any_of(events.begin() + static_cast<std::ptrdiff_t>(i) + 1, events.end(),
                                              [&](const InputEvent& later) {
                                                const KeyInput* r = release_of(later);
                                                return r != nullptr && r->scancode == press->scancode;
                                              });
      if (!let_go || !valid_scancode(press->scancode, down.size())) continue;
      down.set(static_cast<std::size_t>(press->scancode));
      whole.push_back(std::move(event));
    }
  }
  return whole;
}

bool window_shown(ImGuiID window) {
  const ImGuiWindow* found = ImGui::FindWindowByID(window);
  return found != nullptr && (found->Active || found->WasActive);
}

}  // namespace

void ask_keyboard(ImGuiID field, TypedBefore typed_before) {
  // The field takes the keyboard as a new edit, its text selected, so that what is typed replaces a
  // remembered text: the toolkit would otherwise take the cursor back from the field's last edit.
  if (ImGuiInputTextState* last = ImGui::GetInputTextState(field); last != nullptr && ImGui::GetActiveID() != field) {
    last->ID = 0;
  }
  ImGui::SetKeyboardFocusHere();
  if (g_kept != nullptr) g_kept->ask(field, typed_before);
}

void wait_for_keyboard(ImGuiID field) {
  if (g_kept != nullptr) g_kept->wait(field);
}

KeptKeys::Waiter& KeptKeys::waiter_for(ImGuiID field) {
  const auto found = std::ranges::find(waiters_, field, &Waiter::field);
  if (found != waiters_.end()) return *found;
  Waiter& waiter = waiters_.emplace_back();
  waiter.field = field;
  return waiter;
}

void KeptKeys::ask(ImGuiID field, TypedBefore typed_before) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  Waiter& waiter = waiter_for(field);
  waiter.window = g.CurrentWindow != nullptr ? g.CurrentWindow->ID : 0;
  waiter.seen = true;
  if (!waiter.asked) waiter.active_at_ask = g.ActiveId;
  waiter.asked = true;
  waiter.asked_at = ImGui::GetFrameCount();
  if (typed_before == TypedBefore::Leave) return;
  // What no field took as the window opened was typed for this field; it goes before what was kept
  // since.
  std::vector<InputEvent> typed = std::move(unclaimed_before_);
  typed.insert(typed.end(), std::make_move_iterator(unclaimed_.begin()), std::make_move_iterator(unclaimed_.end()));
  unclaimed_before_.clear();
  unclaimed_.clear();
  std::vector<InputEvent> claimed = whole_strokes(std::move(typed));
  waiter.kept.insert(waiter.kept.begin(), std::make_move_iterator(claimed.begin()),
                     std::make_move_iterator(claimed.end()));
}

void KeptKeys::wait(ImGuiID field) { waiter_for(field).seen = true; }

void KeptKeys::settle(std::vector<InputEvent>& back) {
  if (waiters_.empty()) return;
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
  std::vector<InputEvent> passed;
  for (const InputEvent& event : events.events()) {
    bool keep = std::holds_alternative<TextInput>(event);
    if (const KeyInput* press = key_press_of(event); press != nullptr) {
      keep = std::holds_alternative<ClipboardInput>(event) || is_editing_press(*press);
      if (keep && valid_scancode(press->scancode, k_keys)) {
        waiter->kept_down.set(static_cast<std::size_t>(press->scancode));
      }
    } else if (const auto* release = std::get_if<KeyInput>(&event); release != nullptr) {
      const bool known = valid_scancode(release->scancode, k_keys);
      keep = known && waiter->kept_down.test(static_cast<std::size_t>(release->scancode));
      if (keep) waiter->kept_down.reset(static_cast<std::size_t>(release->scancode));
    }
    if (keep) {
      waiter->kept.push_back(event);
    } else {
      passed.push_back(event);
    }
  }
  events.clear();
  for (InputEvent& event : passed) events.push(std::move(event));
}

void KeptKeys::note_unclaimed(const InputEvents& events) {
  unclaimed_before_ = std::move(unclaimed_);
  unclaimed_.clear();
  if (kept_this_frame_ || text_field_holds_keyboard()) return;
  // Releases are noted whatever the key: whole_strokes keeps those of the presses claimed.
  for (const InputEvent& event : events.events()) {
    if (std::holds_alternative<TextInput>(event) || release_of(event) != nullptr || claimable_press(event)) {
      unclaimed_.push_back(event);
    }
  }
}

KeptKeysScope::KeptKeysScope(KeptKeys& kept) : previous_(std::exchange(g_kept, &kept)) {}

KeptKeysScope::~KeptKeysScope() { g_kept = previous_; }

}  // namespace kavra::ui
