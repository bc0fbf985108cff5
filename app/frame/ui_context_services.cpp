/*
 * Connects SDL, ImGui and the renderer for the UI's work in each frame: window lists, input, zoom
 * and textures. Events enter through record, pass the pointer feed and reach the frame's event
 * list, which end_frame clears before it pulls in what the feed holds for the next frame. The zoom
 * has to be applied outside a running toolkit frame, since it may rebuild the font atlas. Texture
 * handles and their store share one state block, so either may be destroyed first.
 */
#include "app/frame/ui_context_services.hpp"

#include <SDL.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "app/frame/frame_collections.hpp"
#include "app/shell/env.hpp"
#include "app/shell/sdl_input.hpp"
#include "app/shell/ui_setup.hpp"
#include "core/fatal.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Window ids and rectangles
// ---------------------------------------------------------------------------------------------

std::string container_window_id_source(std::uint8_t index) {
  // Index 3 gives "container_window_3". The rectangle lookup derives its id from this text, so a
  // window is found only when it is drawn under the same name.
  return "container_window_" + std::to_string(static_cast<unsigned>(index));
}

ui::WindowId container_window_id(std::uint8_t index) { return ui::window_id(container_window_id_source(index)); }

std::optional<ui::Rect> container_window_rect(const ui::WindowAreas& areas, std::uint8_t index) {
  return areas.area(container_window_id(index));
}

namespace {

// The first match wins: a popup that also has NoBringToFrontOnFocus counts as Foreground, not
// Background. The fallback window is the one ImGui opens itself for widgets submitted outside any
// window.
WindowLayer layer_of(const ImGuiWindow& window) {
  const ImGuiWindowFlags flags = window.Flags;
  if (window.IsFallbackWindow) return WindowLayer::Debug;
  if ((flags & ImGuiWindowFlags_Tooltip) != 0) return WindowLayer::Tooltip;
  if ((flags & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_ChildMenu)) != 0) return WindowLayer::Foreground;
  if ((flags & ImGuiWindowFlags_NoBringToFrontOnFocus) != 0) return WindowLayer::Background;
  return WindowLayer::Middle;
}

}  // namespace

// Keeps the order of ImGui's own window list, which runs from back to front. Without a context the
// list is empty.
std::vector<VisibleWindow> visible_windows() {
  std::vector<VisibleWindow> visible;
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return visible;
  for (const ImGuiWindow* window : context->Windows) {
    // A child window is drawn within its parent, which stands for it here.
    if ((window->Flags & ImGuiWindowFlags_ChildWindow) != 0) continue;
    // WasActive keeps last frame's windows in the list when this is asked before the current frame
    // has submitted them.
    if (!window->Active && !window->WasActive) continue;
    visible.push_back({window->ID, layer_of(*window)});
  }
  return visible;
}

std::vector<VisibleWindowRect> visible_window_rects() {
  const std::vector<VisibleWindow> visible = visible_windows();
  return collect_visible_window_rects(visible, ui::ImGuiWindowAreas{});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Frame input
// ---------------------------------------------------------------------------------------------

namespace {

// The toolkit's index of an SDL pointer button; none for buttons it has no slot for.
std::optional<int> toolkit_button(Uint8 button) {
  // ImGui counts left, right, middle while SDL counts left, middle, right, so the numbers can't be
  // derived by subtracting one.
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return std::nullopt;
  }
}

}  // namespace

// True for a keyboard event and for a real mouse button that has a toolkit slot. Motion gives
// false although it is queued as well.
bool FrameInputEvents::record(const SDL_Event& event) {
  std::optional<ui::InputEvent> keyboard = input_event_from_sdl(event);
  const bool is_keyboard = keyboard.has_value();
  if (keyboard) {
    // Keys go through the same feed as pointer input, and those it gives out are moved into this
    // frame's events at once, so key_pressed already reflects them when record returns.
    pointer_feed_.push_key(std::move(*keyboard), events_);
    take_queued_keys();
  }
  // The earliest an event read now can have come: the end of the frame before the last one (the
  // loop reads input before every frame, so what came earlier was read then).
  const auto pointer_input = [&](ui::PointerInput::Kind kind, int button, Sint32 x, Sint32 y) {
    const std::uint32_t read_ms = event.common.timestamp;
    // The minimum keeps the lower bound from passing the event's own time. Until two frames have
    // ended there is no bound, and the event's time serves for both.
    const std::uint32_t earliest_ms = frame_end_before_ ? std::min(*frame_end_before_, read_ms) : read_ms;
    pointer_feed_.push(ui::PointerInput{.kind = kind,
                                        .button = button,
                                        .x = static_cast<float>(x),
                                        .y = static_cast<float>(y),
                                        .read_at = read_ms / 1000.0,
                                        .earliest = earliest_ms / 1000.0});
  };
  switch (event.type) {
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches; this id marks them, and they stay out of the
      // feed.
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        pointer_input(ui::PointerInput::Kind::Move, 0, event.motion.x, event.motion.y);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // The pressed and released flags are set before the filter below, so touches and buttons
      // without a slot still count for them.
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      (down ? pointer_.pressed : pointer_.released) = true;
      const std::optional<int> button = toolkit_button(event.button.button);
      if (!button || event.button.which == SDL_TOUCH_MOUSEID) break;
      pointer_input(down ? ui::PointerInput::Kind::Press : ui::PointerInput::Kind::Release, *button, event.button.x,
                    event.button.y);
      return true;
    }
    case SDL_KEYDOWN: {
      const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
      // held_ follows the raw key events, independent of when the queued press reaches a frame.
      // The bound matters because bitset::set throws for an index past its size.
      if (code < k_scancodes) held_.set(code);
      break;
    }
    case SDL_KEYUP: {
      const auto code = static_cast<std::size_t>(event.key.keysym.scancode);
      if (code < k_scancodes) held_.reset(code);
      break;
    }
    default:
      break;
  }
  return is_keyboard;
}

// The finished frame is cleared before queued keys are taken, because those belong to the new
// frame and a later clear would lose them. held_ is left alone, as a key can stay down across
// frames.
void FrameInputEvents::end_frame(std::uint32_t now_ms) {
  pointer_ = {};
  pressed_.reset();
  kept_.end_frame();
  events_.clear();
  pointer_feed_.next_frame();
  take_queued_keys();
  // The two times shift by one: after frames ending at 1000 and 1016 ms, frame_end_before_ is
  // 1000, so a click read at 1030 gets 1.000 s as its earliest time.
  frame_end_before_ = last_frame_end_;
  last_frame_end_ = now_ms;
}

// SDL_GetTicks runs on the same millisecond clock as SDL's event timestamps, which is what lets
// record compare the two.
void FrameInputEvents::end_frame() { end_frame(SDL_GetTicks()); }

void FrameInputEvents::settle_kept_keys() {
  std::vector<ui::InputEvent> back;
  kept_.settle(back);
  // Keys handed back go ahead of those already queued, which keeps typing order. They don't enter
  // the frame's events here; that takes a later take_queued_keys.
  if (!back.empty()) pointer_feed_.push_front_keys(back);
}

void FrameInputEvents::keep_for_waiting_field() {
  // Read before keep runs, so the test below reflects the state in which the events arrived.
  const bool waiting = kept_.waiting();
  kept_.keep(events_);
  if (!waiting) return;
  // A kept press is the frame's no more; it is pressed in the frame it acts in.
  const std::bitset<k_scancodes> pressed = std::exchange(pressed_, {});
  note_pressed_keys();
  // The old set acts as a mask. If A and B were pressed and forget_press removed B, a rebuild from
  // the remaining events could bring B back; the AND keeps it out.
  pressed_ &= pressed;
}

void FrameInputEvents::take_queued_keys() {
  pointer_feed_.take_keys(events_);
  // A key's release may have taken its repeat back out of the frame's events: what the frame
  // presses is what its events hold now.
  note_pressed_keys();
}

void FrameInputEvents::note_pressed_keys() {
  pressed_.reset();
  for (const ui::InputEvent& event : events_.events()) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (key != nullptr && key->scancode >= 0 && static_cast<std::size_t>(key->scancode) < k_scancodes) {
      pressed_.set(static_cast<std::size_t>(key->scancode));
    }
  }
}

// A press that the kept keys have taken back does not count, even while its bit is set.
bool FrameInputEvents::key_pressed(int scancode) const {
  return scancode >= 0 && static_cast<std::size_t>(scancode) < k_scancodes &&
         pressed_.test(static_cast<std::size_t>(scancode)) && !kept_.taken_back(scancode);
}

// Affects the press only: the key still counts as held for as long as held_ has it.
void FrameInputEvents::forget_press(int scancode) {
  if (scancode >= 0 && static_cast<std::size_t>(scancode) < k_scancodes)
    pressed_.reset(static_cast<std::size_t>(scancode));
}

// A key that went down and up within one frame has already left held_; the pressed set makes it
// count as held for that frame.
bool FrameInputEvents::key_held(int scancode) const {
  return scancode >= 0 && static_cast<std::size_t>(scancode) < k_scancodes &&
         (held_.test(static_cast<std::size_t>(scancode)) || pressed_.test(static_cast<std::size_t>(scancode)));
}

// The floor keys need the environment variable and act on a press. The dump key needs no variable
// and stays true for as long as it is held.
MapPreviewKeys map_preview_keys(const FrameInputEvents& input) {
  MapPreviewKeys keys;
  keys.floor_up = env_text("PELMORA_MAP_PREVIEW").has_value() && input.key_pressed(SDL_SCANCODE_PAGEUP);
  keys.floor_down = env_text("PELMORA_MAP_PREVIEW").has_value() && input.key_pressed(SDL_SCANCODE_PAGEDOWN);
  keys.dump = input.key_held(SDL_SCANCODE_F10);
  return keys;
}

// ImGui's capture flag is also set while an item in the game viewport window is active, and in
// that case the answer is false. An open modal popup is tested first and claims the keyboard
// regardless of the active item.
bool ui_wants_keyboard() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr || !context->IO.WantCaptureKeyboard) return false;
  if (ImGui::GetTopMostPopupModal() != nullptr) return true;
  // The answer was made as the frame began, from the item held then; the frame keeps that item as
  // its previous one, also when the pass let go of it.
  const ImGuiWindow* holder = context->ActiveIdPreviousFrameWindow;
  // Capture without an active item behind it, as keyboard navigation can cause, counts as the
  // UI's.
  if (context->ActiveIdPreviousFrame == 0 || holder == nullptr) return true;
  return holder->RootWindow->ID != ui::window_id(ui::kGameViewWindow);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] UI zoom
// ---------------------------------------------------------------------------------------------

float zoom_factor_for_scale(std::uint32_t scale_percent) { return static_cast<float>(scale_percent) / 100.0f; }

bool zoom_differs(float current, float wanted) { return !(std::fabs(current - wanted) <= 0.001f); }

bool UiZoom::set_zoom_if_changed(float factor) {
  // Exact on purpose: a NaN never equals anything and so always counts as a change.
  if (factor == factor_) return false;
  // Only stored here; the display values and fonts follow at the next apply.
  factor_ = factor;
  return true;
}

// Rescales the values in io in place, so they have to be fresh each time: a second run on the same
// values would zoom twice. A display 1920 wide at scale 1 and zoom 1.5 becomes 1280 points at
// scale 1.5, still 1920 physical pixels. True means that the fonts were rebuilt.
bool UiZoom::apply(ImGuiIO& io) {
  const float zoom = std::isfinite(factor_) && factor_ > 0.0f ? factor_ : 1.0f;
  // The display's own frame-buffer scale (above 1 on high-density screens), before the zoom.
  const float native = io.DisplayFramebufferScale.x > 0.0f ? io.DisplayFramebufferScale.x : 1.0f;
  io.DisplaySize = ImVec2(io.DisplaySize.x / zoom, io.DisplaySize.y / zoom);
  io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * zoom, io.DisplayFramebufferScale.y * zoom);
  // -FLT_MAX is ImGui's mark for no mouse, and dividing it would destroy the mark.
  if (io.MousePos.x != -FLT_MAX && io.MousePos.y != -FLT_MAX) {
    io.MousePos = ImVec2(io.MousePos.x / zoom, io.MousePos.y / zoom);
  }
  const float raster = zoom * native;
  // Compares with the scale asked for, not the one the atlas got: build_font_atlas may return
  // another scale under the side limit, and comparing with that would rebuild the fonts on every
  // call.
  if (raster == asked_scale_ && base_sizes_.size() == static_cast<std::size_t>(io.Fonts->ConfigData.Size)) {
    return false;
  }
  if (raster == asked_scale_) {
    // Fonts were added since the last rebuild, at the atlas's current scale: remember their base
    // sizes without rasterising anything again.
    for (int i = static_cast<int>(base_sizes_.size()); i < io.Fonts->ConfigData.Size; ++i) {
      // SizePixels includes the atlas scale: a font of 24 pixels at scale 1.5 has base size 16.
      base_sizes_.push_back(io.Fonts->ConfigData[i].SizePixels / atlas_scale_);
    }
    return false;
  }
  rebuild_fonts(io, raster);
  return true;
}

void UiZoom::rebuild_fonts(ImGuiIO& io, float raster_scale) {
  ImFontAtlas& atlas = *io.Fonts;
  if (atlas.Locked) core::fatal("the font atlas is rebuilt for a new UI zoom while a frame is running");
  // Has to run before atlas_scale_ changes below, since fonts added since the last rebuild were
  // sized at the old scale.
  for (int i = static_cast<int>(base_sizes_.size()); i < atlas.ConfigData.Size; ++i) {
    base_sizes_.push_back(atlas.ConfigData[i].SizePixels / atlas_scale_);
  }
  // Rebuilding keeps the ImFont objects: each is set up again from its configuration.
  asked_scale_ = raster_scale;
  atlas_scale_ = build_font_atlas(atlas, base_sizes_, raster_scale, max_atlas_side_);
  // Glyphs are rasterised atlas_scale_ times larger than their size in points; the inverse global
  // scale brings the text back to that size.
  io.FontGlobalScale = 1.0f / atlas_scale_;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Textures
// ---------------------------------------------------------------------------------------------

namespace detail {

// What the store and its handles share; the renderer pointer is cleared when the store goes, so
// a handle dropped later frees nothing.
struct UiTextureStoreState {
  // Borrowed: the renderer has to outlive the store, whose destructor still calls it.
  ui::ImguiRenderer* renderer = nullptr;
  gpu::Device device;
  gpu::Queue queue;
  // Textures lent to ui::UiTexture owners through the host interface, by id.
  std::unordered_map<std::uintptr_t, gpu::Texture> hosted;
};

struct UiTextureEntry {
  std::shared_ptr<UiTextureStoreState> store;
  ImTextureID id{};
  std::string name;
  gpu::Texture texture;

  UiTextureEntry() = default;
  // Not copyable, because the destructor frees the texture id and a second copy would free it
  // again.
  UiTextureEntry(const UiTextureEntry&) = delete;
  UiTextureEntry& operator=(const UiTextureEntry&) = delete;
  ~UiTextureEntry() {
    if (store && store->renderer != nullptr) store->renderer->free_texture(id);
  }
};

}  // namespace detail

namespace {

gpu::Texture upload_rgba(const detail::UiTextureStoreState& state, const std::string& name,
                         const ui::RgbaImage& image) {
  // Four bytes per pixel: a 16 × 8 image needs exactly 512. The sizes are tested for sign first,
  // as a negative int would become a huge number in the cast.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    core::fatal("a UI texture was registered with pixels that do not match its size: " + name);
  }
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  const gpu::Texture texture = state.device.create_texture(gpu::TextureDescriptor{
      .label = "kavra-app ui texture " + name,
      .size = {width, height, 1},
      .mip_level_count = 1,
      .sample_count = 1,
      .dimension = gpu::TextureDimension::D2,
      .format = gpu::TextureFormat::Rgba8Unorm,
      .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
  });
  // Rows are tightly packed, so one row of a 16-pixel-wide image takes 64 bytes.
  state.queue.write_texture({texture, 0, {}, gpu::TextureAspect::All}, image.pixels, {0, 4 * width, height},
                            {width, height, 1});
  return texture;
}

}  // namespace

ImTextureID UiTextureHandle::id() const { return entry_ ? entry_->id : ImTextureID{}; }

const std::string& UiTextureHandle::name() const {
  // Static, so that the reference returned for an empty handle stays valid after the call.
  static const std::string none;
  return entry_ ? entry_->name : none;
}

std::uint32_t UiTextureHandle::width() const { return entry_ ? entry_->texture.width() : 0; }
std::uint32_t UiTextureHandle::height() const { return entry_ ? entry_->texture.height() : 0; }

UiTextureStore::UiTextureStore(ui::ImguiRenderer& renderer, gpu::Device device, gpu::Queue queue)
    : state_(std::make_shared<detail::UiTextureStoreState>()) {
  state_->renderer = &renderer;
  state_->device = std::move(device);
  state_->queue = std::move(queue);
}

// Lent textures are freed while the renderer pointer is still set. Clearing it then turns the
// cleanup of handles that outlive the store into a no-op; they see the change because they hold
// the shared state, not the store.
UiTextureStore::~UiTextureStore() {
  for (const auto& hosted : state_->hosted) state_->renderer->free_texture(reinterpret_cast<ImTextureID>(hosted.first));
  state_->hosted.clear();
  state_->renderer = nullptr;
}

UiTextureHandle UiTextureStore::register_ui_texture(std::string name, const ui::RgbaImage& image) {
  auto entry = std::make_shared<detail::UiTextureEntry>();
  entry->texture = upload_rgba(*state_, name, image);
  entry->id = state_->renderer->register_native_texture(entry->texture.create_view(), gpu::FilterMode::Nearest);
  entry->name = std::move(name);
  // Set last: an entry frees its id only once it has a store, so one dropped before this point
  // frees nothing.
  entry->store = state_;
  return UiTextureHandle(std::move(entry));
}

// An empty image gives none, where upload_rgba would end in a fatal error; a pixel count that does
// not match the size still does.
std::optional<ImTextureID> UiTextureStore::load_texture(std::string_view name, const ui::RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  gpu::Texture texture = upload_rgba(*state_, std::string(name), image);
  const ImTextureID id = state_->renderer->register_native_texture(texture.create_view(), gpu::FilterMode::Nearest);
  // The map keeps the texture alive until release_texture or the end of the store.
  state_->hosted.emplace(reinterpret_cast<std::uintptr_t>(id), std::move(texture));
  return id;
}

void UiTextureStore::release_texture(ImTextureID texture) {
  // Erasing first tells whether this store lent the id; an unknown or already released one never
  // reaches the renderer.
  if (state_->hosted.erase(reinterpret_cast<std::uintptr_t>(texture)) != 0) state_->renderer->free_texture(texture);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------------------------

float text_width_in_font(std::string_view text, const ImFont& font, float size) {
  // An empty view may carry a null data pointer, so it is answered before any pointer is handed to
  // ImGui. For text with line breaks the result is the width of the widest line, as wrapping is
  // off.
  if (text.empty()) return 0.0f;
  const ImVec2 extent = font.CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  return extent.x;
}

}  // namespace kavra::app
