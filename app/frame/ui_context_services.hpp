#pragma once
// Services over the GUI toolkit's context that the frame, the HUD and the game windows share:
// container window ids and rectangles, the visible windows that window snapping works on, the
// pointer and key flags of a frame's input, the UI zoom, texture registration and text measuring.
//
// The toolkit is used from the main thread only, so no service takes a lock. Services that read
// the toolkit's memory of windows take a ui::WindowAreas (ui::ImGuiWindowAreas for the live
// context); those over the frame's input read a FrameInputEvents that the event handler fills
// from SDL, because the toolkit samples button and key state once per frame and would lose a
// press and release that fall into one frame.
//
// Sections:
//   [SECTION] Window ids and rectangles
//   [SECTION] Frame input
//   [SECTION] UI zoom
//   [SECTION] Textures
//   [SECTION] Text

#include <imgui.h>

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/gpu.hpp"
#include "ui/input_events.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/payment_qr.hpp"
#include "ui/popup_presses.hpp"
#include "ui/toolkit_input.hpp"
#include "ui/toolkit_pointer.hpp"

union SDL_Event;

namespace kavra::ui {
class ImguiRenderer;
}

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Window ids and rectangles
// ---------------------------------------------------------------------------------------------

// The id source of the window of container `index`: "container_window_<index>". A container
// window is named "<title>###container_window_<index>", so one index always addresses one window.
std::string container_window_id_source(std::uint8_t index);
ui::WindowId container_window_id(std::uint8_t index);

// The rectangle the toolkit remembers for the container's window; none before it was shown.
std::optional<ui::Rect> container_window_rect(const ui::WindowAreas& areas, std::uint8_t index);

// The toolkit's layers, back to front. Ordinary movable windows are in the middle layer.
enum class WindowLayer : std::uint8_t { Background, Middle, Foreground, Tooltip, Debug };

struct VisibleWindow {
  ui::WindowId id = 0;
  WindowLayer layer = WindowLayer::Middle;
};

struct VisibleWindowRect {
  ui::WindowId id = 0;
  ui::Rect rect;
  friend bool operator==(const VisibleWindowRect&, const VisibleWindowRect&) = default;
};

// The top-level windows of the current ImGui context that were shown in this frame or the
// previous one, with their layers: windows that never come to the front are the background, menus
// and popups the foreground, tooltips the tooltip layer and the toolkit's implicit "Debug" window
// the debug layer. Child windows are parts of their parents and are left out.
std::vector<VisibleWindow> visible_windows();

// The middle-layer windows of visible_windows() with their remembered rectangles, in no
// meaningful order.
std::vector<VisibleWindowRect> visible_window_rects();

// ---------------------------------------------------------------------------------------------
// [SECTION] Frame input
// ---------------------------------------------------------------------------------------------

struct PointerPressFlags {
  bool pressed = false;   // a pointer button went down during the frame's input
  bool released = false;  // a pointer button went up during it
  friend bool operator==(const PointerPressFlags&, const PointerPressFlags&) = default;
};

struct MapPreviewKeys {
  bool floor_up = false;
  bool floor_down = false;
  bool dump = false;
  friend bool operator==(const MapPreviewKeys&, const MapPreviewKeys&) = default;
};

// What one frame's SDL input held: pointer presses and releases and key presses (repeats
// included), plus the keys held down, which carries over from frame to frame; and the frame's
// ordered keyboard events (keys, typed text, clipboard commands), which consumers take from
// before the rest reaches the toolkit. Everything read goes into the toolkit's one input queue
// (ui/toolkit_pointer.hpp), which hands it over in the order read: a pointer press or release a
// frame, keys read after one that waits in the frame after the one that hands it over, and no
// more keys in a frame than the toolkit can take in one (ui/toolkit_input.hpp); the rest waits
// for the following frames. The frame's keyboard events and its key presses are those handed
// over in it, so each consumer sees a key once, in the frame the toolkit gets it. Feed every SDL
// event with record(); call end_frame() once the frame has read it.
class FrameInputEvents {
 public:
  // True when the event is keyboard input that went into the ordered list, or a pointer press or
  // release: the toolkit gets those from feed_toolkit and feed_toolkit_pointer, not from the
  // platform adapter.
  bool record(const SDL_Event& event);
  // Forgets this frame's presses, releases and keyboard events; held keys stay held. `now_ms` is
  // the frame's end on the clock of the events' time stamps (SDL's milliseconds).
  void end_frame(std::uint32_t now_ms);
  void end_frame();

  // The frame's keyboard events in order; consumers take theirs out before feed_toolkit.
  ui::InputEvents& events() { return events_; }
  const ui::InputEvents& events() const { return events_; }
  // Hands the events still in the list to the toolkit for the frame about to start (before the
  // toolkit's NewFrame).
  void feed_toolkit(ImGuiIO& io) {
    kept_.note_unclaimed(events_);
    feed_.feed(io, events_.events());
  }
  // The keys kept for a text field that waits for the keyboard (ui/kept_keys.hpp); the toolkit's
  // frame reports to them through a ui::KeptKeysScope.
  ui::KeptKeys& kept_keys() { return kept_; }
  // After a frame, with the toolkit's context current: what was kept for a field that now holds the
  // keyboard, or whose wait ended, goes back in front of the queue, so that the next frames hand it
  // to the toolkit before anything read later.
  void settle_kept_keys();
  // Before anything reads the frame's keys for the toolkit (the HUD's keys, the toolkit itself):
  // takes out the keys kept for a field that waits for the keyboard.
  void keep_for_waiting_field();
  // Hands the frame's share of the queued pointer input to the toolkit: after the platform
  // adapter's NewFrame, before the UI zoom maps the pointer into points. With the toolkit's context
  // current: a press handed over while a pop-up or modal dialog is open is that pop-up's.
  void feed_toolkit_pointer(ImGuiIO& io) {
    pointer_feed_.feed(io, !events_.empty());
    popup_presses_.note(io, ui::popup_holds_input());
  }
  // The button's press, or its release in this frame, belongs to a pop-up of the toolkit
  // (ui/popup_presses.hpp): nothing behind the pop-up acts on it.
  bool pointer_held_by_popup(int button) const { return popup_presses_.holds(button); }

  PointerPressFlags pointer_press_flags() const { return pointer_; }
  // The frame's keyboard events hold a press (or repeated press) of the key (an SDL scancode).
  bool key_pressed(int scancode) const;
  // The frame's input holds a press of some key.
  bool any_key_pressed() const { return pressed_.any(); }
  // The key is down now (as read), or went down during this frame.
  bool key_held(int scancode) const;
  // A consumer acted on the frame's presses of the key: key_pressed no longer tells of them.
  void forget_press(int scancode);

 private:
  // Moves the queued keyboard input that fits into this frame into its events, and notes the keys
  // they press.
  void take_queued_keys();
  // Notes the keys the frame's events press.
  void note_pressed_keys();

  static constexpr std::size_t k_scancodes = 512;
  PointerPressFlags pointer_;
  std::bitset<k_scancodes> pressed_;
  std::bitset<k_scancodes> held_;
  ui::InputEvents events_;
  ui::ToolkitKeyFeed feed_;
  ui::ToolkitPointerFeed pointer_feed_;
  ui::PopupPresses popup_presses_;
  ui::KeptKeys kept_;
  // The ends of the last two frames (SDL milliseconds): input read after a frame may have come
  // at any time while it ran, that is, after the end of the frame before it.
  std::optional<std::uint32_t> last_frame_end_;
  std::optional<std::uint32_t> frame_end_before_;
};

inline PointerPressFlags pointer_press_flags(const FrameInputEvents& input) { return input.pointer_press_flags(); }

// floor_up / floor_down: "PELMORA_MAP_PREVIEW" is set to valid text (read anew on every call)
// and PageUp / PageDown was pressed during the frame; dump: F10 is held, whatever the variable.
MapPreviewKeys map_preview_keys(const FrameInputEvents& input);

// Whether the UI wants the keyboard, which keeps the frame's own keys (the dump's F10, the map
// preview's floor keys) from acting: the toolkit's own answer of this frame, except when all it
// held was a pointer button on the game view. The toolkit counts any held item as wanting the
// keyboard, the world's click area and the game view's strip as well, but neither takes a key.
// Call after the frame's UI pass.
bool ui_wants_keyboard();

// ---------------------------------------------------------------------------------------------
// [SECTION] UI zoom
// ---------------------------------------------------------------------------------------------

// The zoom factor of a UI scale in percent (125 -> 1.25).
float zoom_factor_for_scale(std::uint32_t scale_percent);
// Whether the frame should hand `wanted` to set_zoom_if_changed: it differs from `current` by more
// than 0.001.
bool zoom_differs(float current, float wanted);

// The UI zoom, emulated on the toolkit: the toolkit lays out in points on a display that is
// 1/zoom of the window, and the renderer draws it zoom times larger through the frame-buffer
// scale. The font atlas is rasterised at the zoom (times the display's own frame-buffer scale)
// and drawn back at 1/that scale, so that text stays sharp instead of being magnified.
class UiZoom {
 public:
  float factor() const { return factor_; }

  // Stores the factor for the next pass when it differs from the current one (exact comparison;
  // NaN always differs). Returns true when it changed: the caller asks for a repaint.
  bool set_zoom_if_changed(float factor);

  // Applies the zoom to the frame about to start: call after the platform back end's NewFrame,
  // before ImGui::NewFrame. Shrinks the display size, grows the frame-buffer scale, maps the
  // pointer into points and, when the raster scale changed, rebuilds the font atlas in place
  // (ImFont pointers stay valid). Returns true when the atlas was rebuilt: the renderer must
  // upload it again (ImguiRenderer::upload_fonts). A factor that is not a positive number
  // counts as 1.
  bool apply(ImGuiIO& io);

  // The scale the font atlas was last rasterised at: the one asked for, or a lower one where the
  // atlas would not fit the device's largest texture.
  float atlas_scale() const { return atlas_scale_; }

  // The largest texture side the device takes, which the font atlas keeps within (0: no bound).
  void set_max_atlas_side(int side) { max_atlas_side_ = side; }

 private:
  void rebuild_fonts(ImGuiIO& io, float raster_scale);

  float factor_ = 1.0f;
  float atlas_scale_ = 1.0f;
  // The raster scale last asked for, which a lower atlas scale does not ask for again.
  float asked_scale_ = 1.0f;
  int max_atlas_side_ = 0;
  // The font sizes at scale 1, one per entry of the atlas's font configurations.
  std::vector<float> base_sizes_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Textures
// ---------------------------------------------------------------------------------------------

namespace detail {
struct UiTextureStoreState;
struct UiTextureEntry;
}  // namespace detail

// A shared handle of a texture registered with the UI renderer. The texture is freed when the last
// handle to it is dropped (handles that outlive their store free nothing).
class UiTextureHandle {
 public:
  UiTextureHandle() = default;
  explicit operator bool() const { return entry_ != nullptr; }
  ImTextureID id() const;
  // The texture's name: a label only, not necessarily unique.
  const std::string& name() const;
  std::uint32_t width() const;
  std::uint32_t height() const;
  friend bool operator==(const UiTextureHandle& a, const UiTextureHandle& b) { return a.entry_ == b.entry_; }

 private:
  friend class UiTextureStore;
  explicit UiTextureHandle(std::shared_ptr<const detail::UiTextureEntry> entry) : entry_(std::move(entry)) {}
  std::shared_ptr<const detail::UiTextureEntry> entry_;
};

// Registers RGBA images as UI textures: nearest-neighbour filtering both ways, clamped edges, no
// mipmaps. Also the texture host of ui::UiTexture owners (the payment QR code).
class UiTextureStore final : public ui::UiTextureHost {
 public:
  UiTextureStore(ui::ImguiRenderer& renderer, gpu::Device device, gpu::Queue queue);
  ~UiTextureStore() override;
  UiTextureStore(const UiTextureStore&) = delete;
  UiTextureStore& operator=(const UiTextureStore&) = delete;

  UiTextureHandle register_ui_texture(std::string name, const ui::RgbaImage& image);
  UiTextureHandle register_ui_texture(std::string_view name, const ui::RgbaImage& image) {
    return register_ui_texture(std::string(name), image);
  }
  UiTextureHandle register_ui_texture(const char* name, const ui::RgbaImage& image) {
    return register_ui_texture(std::string(name), image);
  }

  std::optional<ImTextureID> load_texture(std::string_view name, const ui::RgbaImage& image) override;
  void release_texture(ImTextureID texture) override;

 private:
  std::shared_ptr<detail::UiTextureStoreState> state_;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------------------------

// The width in points of the text laid out on one line, without wrapping, in the font at `size`.
float text_width_in_font(std::string_view text, const ImFont& font, float size);

}  // namespace kavra::app
