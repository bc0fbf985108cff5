#include "tests/support/ui_driver.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

#include "app/frame/loop_entry.hpp"
#include "app/shell/app_state.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::test {

namespace {

// The key symbol a US layout gives the scancode (SDL's default key map).
SDL_Keycode default_keycode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return SDLK_a + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return SDLK_1 + (scancode - SDL_SCANCODE_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return SDLK_0;
    case SDL_SCANCODE_RETURN:
      return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return SDLK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return SDLK_BACKSPACE;
    case SDL_SCANCODE_TAB:
      return SDLK_TAB;
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    default:
      return SDL_SCANCODE_TO_KEYCODE(scancode);
  }
}

Uint16 sdl_modifiers(ui::KeyModifiers modifiers) {
  Uint16 mod = KMOD_NONE;
  if (modifiers.ctrl) mod |= KMOD_LCTRL;
  if (modifiers.alt) mod |= KMOD_LALT;
  if (modifiers.shift) mod |= KMOD_LSHIFT;
  return mod;
}

const char* get_clipboard(void* user) { return static_cast<UiDriver*>(user)->clipboard.c_str(); }
void set_clipboard(void* user, const char* text) { static_cast<UiDriver*>(user)->clipboard = text; }

}  // namespace

UiDriver::UiDriver(float width, float height) : context_(app::make_ui_context()) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width, height);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels = nullptr;
  int atlas_width = 0, atlas_height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t{1}));
  ui::map_toolkit_keys(io);
  io.GetClipboardTextFn = get_clipboard;
  io.SetClipboardTextFn = set_clipboard;
  io.ClipboardUserData = this;
}

UiDriver::~UiDriver() { ui::set_item_rect_sink(nullptr); }

ImGuiIO& UiDriver::io() {
  ImGui::SetCurrentContext(context_->imgui);
  return ImGui::GetIO();
}

void UiDriver::frame(int count) {
  for (int n = 0; n < count; ++n) {
    ImGuiIO& io = this->io();
    io.MousePos = pointer_;
    for (std::size_t b = 0; b < pointer_held_.size(); ++b) io.MouseDown[b] = pointer_held_[b] || pointer_pressed_[b];
    pointer_pressed_ = {};
    // As the game's frame does: keys kept for a field that waits for the keyboard come out first.
    input_.keep_for_waiting_field();
    if (taker_) taker_(input_.events());
    input_.feed_toolkit(io);

    noting_.clear();
    ui::set_item_rect_sink(this);
    {
      const ui::KeptKeysScope kept(input_.kept_keys());
      ImGui::NewFrame();
      if (body_) body_();
      ImGui::Render();
    }
    input_.settle_kept_keys();
    ui::set_item_rect_sink(nullptr);
    widgets_.swap(noting_);
    input_.end_frame();
  }
}

void UiDriver::move_pointer(float x, float y) { pointer_ = ImVec2(x, y); }

void UiDriver::pointer_down(int button) {
  pointer_held_.at(static_cast<std::size_t>(button)) = true;
  pointer_pressed_.at(static_cast<std::size_t>(button)) = true;
}

void UiDriver::pointer_up(int button) { pointer_held_.at(static_cast<std::size_t>(button)) = false; }

void UiDriver::send(const SDL_Event& event) { input_.record(event); }

void UiDriver::key_down(int scancode, ui::KeyModifiers modifiers, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = default_keycode(scancode);
  event.key.keysym.mod = sdl_modifiers(modifiers);
  send(event);
}

void UiDriver::key_up(int scancode, ui::KeyModifiers modifiers) {
  SDL_Event event{};
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = default_keycode(scancode);
  event.key.keysym.mod = sdl_modifiers(modifiers);
  send(event);
}

void UiDriver::press_key(int scancode, ui::KeyModifiers modifiers) {
  key_down(scancode, modifiers);
  key_up(scancode, modifiers);
}

void UiDriver::type_text(std::string_view text) {
  // The system delivers long text in pieces that fit its event.
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  constexpr std::size_t k_piece = sizeof(event.text.text) - 1;
  for (std::size_t at = 0; at < text.size(); at += k_piece) {
    const std::string_view piece = text.substr(at, k_piece);
    std::memset(event.text.text, 0, sizeof(event.text.text));
    std::memcpy(event.text.text, piece.data(), piece.size());
    send(event);
  }
}

void UiDriver::item(unsigned id, std::string_view label, const ImVec2& min, const ImVec2& max) {
  noting_.push_back(WidgetRect{id, std::string(label), min, max});
}

WidgetRect UiDriver::widget(std::string_view label) const {
  const auto count =
      std::count_if(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
  if (count != 1) {
    ADD_FAILURE() << "expected one widget \"" << label << "\" in the last frame, found " << count;
    return {};
  }
  return *std::find_if(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
}

bool UiDriver::has_widget(std::string_view label) const {
  return std::any_of(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
}

void UiDriver::click(std::string_view label) {
  const ImVec2 at = widget(label).centre();
  move_pointer(at.x, at.y);
  frame();
  pointer_down();
  frame();
  pointer_up();
  frame();
  move_pointer(-FLT_MAX, -FLT_MAX);
  frame();
}

bool UiDriver::is_active(std::string_view label) const {
  ImGui::SetCurrentContext(context_->imgui);
  return has_widget(label) && ImGui::GetActiveID() == widget(label).id;
}

namespace {

SDL_Event key_event(int scancode, ui::KeyModifiers modifiers, bool down, bool repeat) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = default_keycode(scancode);
  event.key.keysym.mod = sdl_modifiers(modifiers);
  return event;
}

// The scancode that types an ASCII letter, digit or blank on a US layout; none for other text.
std::optional<int> scancode_of(char c) {
  if (c >= 'a' && c <= 'z') return SDL_SCANCODE_A + (c - 'a');
  if (c >= 'A' && c <= 'Z') return SDL_SCANCODE_A + (c - 'A');
  if (c >= '1' && c <= '9') return SDL_SCANCODE_1 + (c - '1');
  if (c == '0') return SDL_SCANCODE_0;
  if (c == ' ') return SDL_SCANCODE_SPACE;
  return std::nullopt;
}

}  // namespace

AppDriver::AppDriver(app::App& app) : app_(app) {}

AppDriver::~AppDriver() { ui::set_item_rect_sink(nullptr); }

void AppDriver::send(const SDL_Event& event) { app::feed_ui_input(app_, event); }

void AppDriver::frame(int count) {
  for (int n = 0; n < count; ++n) {
    if (pointer_.x > -FLT_MAX) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = static_cast<Sint32>(pointer_.x);
      motion.motion.y = static_cast<Sint32>(pointer_.y);
      send(motion);
    }
    noting_.clear();
    ui::set_item_rect_sink(this);
    app::frame_update(app_);
    ui::set_item_rect_sink(nullptr);
    widgets_.swap(noting_);
  }
}

void AppDriver::move_pointer(float x, float y) { pointer_ = ImVec2(x, y); }

void AppDriver::pointer_down(int button) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.state = SDL_PRESSED;
  event.button.button = static_cast<Uint8>(button == 0   ? SDL_BUTTON_LEFT
                                           : button == 1 ? SDL_BUTTON_RIGHT
                                                         : SDL_BUTTON_MIDDLE);
  event.button.clicks = 1;
  event.button.x = static_cast<Sint32>(pointer_.x);
  event.button.y = static_cast<Sint32>(pointer_.y);
  send(event);
}

void AppDriver::pointer_up(int button) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONUP;
  event.button.state = SDL_RELEASED;
  event.button.button = static_cast<Uint8>(button == 0   ? SDL_BUTTON_LEFT
                                           : button == 1 ? SDL_BUTTON_RIGHT
                                                         : SDL_BUTTON_MIDDLE);
  event.button.x = static_cast<Sint32>(pointer_.x);
  event.button.y = static_cast<Sint32>(pointer_.y);
  send(event);
}

void AppDriver::click_at(ImVec2 at, int button) {
  move_pointer(at.x, at.y);
  frame();
  pointer_down(button);
  frame();
  pointer_up(button);
  frame();
}

void AppDriver::click(std::string_view label) { click_at(widget(label).centre()); }

void AppDriver::click_in_row(std::string_view label, std::string_view row_of) {
  const float row = widget(row_of).centre().y;
  const auto found =
      std::ranges::find_if(widgets_, [&](const WidgetRect& w) { return w.label == label && w.centre().y == row; });
  if (found == widgets_.end()) {
    ADD_FAILURE() << "no widget " << label << " in the row of " << row_of;
    return;
  }
  click_at(found->centre());
}

void AppDriver::drag(ImVec2 from, ImVec2 to) {
  move_pointer(from.x, from.y);
  frame();
  pointer_down();
  frame();
  constexpr int k_steps = 4;
  for (int step = 1; step <= k_steps; ++step) {
    const float t = static_cast<float>(step) / k_steps;
    move_pointer(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    frame();
  }
  pointer_up();
  frame(2);
}

void AppDriver::wheel(int down) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = -down;
  event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  send(event);
}

void AppDriver::key_down(int scancode, ui::KeyModifiers modifiers, bool repeat) {
  send(key_event(scancode, modifiers, true, repeat));
}

void AppDriver::key_up(int scancode, ui::KeyModifiers modifiers) { send(key_event(scancode, modifiers, false, false)); }

void AppDriver::press_key(int scancode, ui::KeyModifiers modifiers) {
  key_down(scancode, modifiers);
  key_up(scancode, modifiers);
}

void AppDriver::type_text(std::string_view text) {
  // Each character as the system delivers it: the key's press, the typed text, the key's release.
  for (const char c : text) {
    const std::optional<int> scancode = scancode_of(c);
    const bool shift = c >= 'A' && c <= 'Z';
    if (scancode) key_down(*scancode, {.shift = shift});
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.text[0] = c;
    send(event);
    if (scancode) key_up(*scancode, {.shift = shift});
  }
}

void AppDriver::repeat_key(int scancode, std::string_view text) {
  key_down(scancode, {}, true);
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::memcpy(event.text.text, text.data(), std::min(text.size(), sizeof(event.text.text) - 1));
  send(event);
}

WidgetRect AppDriver::widget(std::string_view label) const {
  const auto count =
      std::count_if(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
  if (count != 1) {
    ADD_FAILURE() << "expected one widget \"" << label << "\" in the last frame, found " << count;
    return {};
  }
  return *std::find_if(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
}

bool AppDriver::has_widget(std::string_view label) const {
  return std::any_of(widgets_.begin(), widgets_.end(), [&](const WidgetRect& w) { return w.label == label; });
}

unsigned AppDriver::active_id() const {
  ImGui::SetCurrentContext(app_.ui_context->imgui);
  return ImGui::GetActiveID();
}

unsigned AppDriver::hovered_id() const {
  ImGui::SetCurrentContext(app_.ui_context->imgui);
  return ImGui::GetCurrentContext()->HoveredId;
}

void AppDriver::item(unsigned id, std::string_view label, const ImVec2& min, const ImVec2& max) {
  // A painted widget notes its rectangle right after the toolkit item that senses it: that item's
  // id is the widget's.
  if (id == 0 && ImGui::GetCurrentContext() != nullptr) {
    const ImGuiLastItemData& last = ImGui::GetCurrentContext()->LastItemData;
    if (last.ID != 0 && last.Rect.Min.x == min.x && last.Rect.Min.y == min.y && last.Rect.Max.x == max.x &&
        last.Rect.Max.y == max.y) {
      id = last.ID;
    }
  }
  noting_.push_back(WidgetRect{id, std::string(label), min, max});
}

RecordingNetClient::RecordingNetClient() {
  auto [sender, receiver] = core::make_channel<net::ClientCommand>();
  client_.replace_command_sender(std::move(sender));
  commands_.emplace(std::move(receiver));
}

std::vector<net::ClientCommand> RecordingNetClient::take_sent() {
  std::vector<net::ClientCommand> sent;
  while (auto command = commands_->try_recv()) sent.push_back(std::move(*command));
  return sent;
}

}  // namespace kavra::test
