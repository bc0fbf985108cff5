#include "tests/support/ui_driver.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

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
    if (taker_) taker_(input_.events());
    input_.feed_toolkit(io);

    noting_.clear();
    ui::set_item_rect_sink(this);
    ImGui::NewFrame();
    if (body_) body_();
    ImGui::Render();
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
