#pragma once
// The headless toolkit test driver for screens and windows: a toolkit context of its own (the
// program's fonts, no window, no GL), synthetic pointer, keys and typed text, clicks on widgets
// found by label through the widget-rectangle registry (ui/item_rects.hpp), and a network client
// that records requests instead of sending them.
//
// Keyboard events take the program's own path: they become SDL events, go through the window
// shell's collection into the frame's input list, reach the driver's input taker (standing for
// the HUD's consumers) and then the toolkit. Tests assert on intents, requests and state.

#include <imgui.h>

#include <array>
#include <cfloat>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "app/shell/ui_setup.hpp"
#include "core/channel.hpp"
#include "net/client.hpp"
#include "ui/input_events.hpp"
#include "ui/item_rects.hpp"

union SDL_Event;

namespace kavra::app {
struct App;
}  // namespace kavra::app

namespace kavra::test {

struct WidgetRect {
  unsigned id = 0;
  std::string label;
  ImVec2 min;
  ImVec2 max;
  ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

class UiDriver final : public ui::ItemRectSink {
 public:
  // A display of width × height points.
  explicit UiDriver(float width = 1920.0f, float height = 1080.0f);
  ~UiDriver() override;
  UiDriver(const UiDriver&) = delete;
  UiDriver& operator=(const UiDriver&) = delete;

  const app::UiFonts& fonts() const { return context_->fonts; }
  ImGuiIO& io();

  // What every frame draws, between the toolkit's NewFrame and Render.
  void set_body(std::function<void()> body) { body_ = std::move(body); }
  // Takes keyboard events before the toolkit sees them, as the HUD's consumers do.
  void set_input_taker(std::function<void(ui::InputEvents&)> taker) { taker_ = std::move(taker); }

  // Runs frames: the pending input is applied, the body drawn and the widget registry refilled.
  void frame(int count = 1);

  // Pointer, in screen points. A press and a release between two frames both take effect.
  void move_pointer(float x, float y);
  void pointer_down(int button = 0);
  void pointer_up(int button = 0);

  // Keys by SDL scancode (SDL_SCANCODE_*), with the modifiers held at the time.
  void key_down(int scancode, ui::KeyModifiers modifiers = {}, bool repeat = false);
  void key_up(int scancode, ui::KeyModifiers modifiers = {});
  // Down and up before the next frame.
  void press_key(int scancode, ui::KeyModifiers modifiers = {});
  // Text as the system's text input delivers it.
  void type_text(std::string_view text);

  // The widgets noted during the last frame, in drawing order.
  const std::vector<WidgetRect>& widgets() const { return widgets_; }
  // The one widget of the last frame with this label; a test failure (and an empty rectangle)
  // when there is none or more than one.
  WidgetRect widget(std::string_view label) const;
  bool has_widget(std::string_view label) const;
  // Moves the pointer onto the widget and clicks it with the primary button: three frames
  // (hover, press, release); the pointer then leaves the widget in a fourth frame.
  void click(std::string_view label);
  // The widget is the toolkit's active item (a text field being edited).
  bool is_active(std::string_view label) const;

  // The clipboard the toolkit copies to and pastes from.
  std::string clipboard;

  void item(unsigned id, std::string_view label, const ImVec2& min, const ImVec2& max) override;

 private:
  void send(const SDL_Event& event);

  app::SharedUiContext context_;
  app::FrameInputEvents input_;
  std::function<void()> body_;
  std::function<void(ui::InputEvents&)> taker_;
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  std::array<bool, 5> pointer_held_{};
  std::array<bool, 5> pointer_pressed_{};
  std::vector<WidgetRect> widgets_;
  std::vector<WidgetRect> noting_;
};

// Drives a whole application state as the event loop does: every key, typed text and pointer event
// goes in as an SDL event through feed_ui_input, and each frame is one frame_update (all its phases,
// the UI pass among them). The widget-rectangle registry is refilled during every frame, so a test
// finds widgets by label as with UiDriver; a painted widget noted by its rectangle alone takes the id
// of the toolkit item that senses that rectangle, so hover and activity tests reach it as well.
class AppDriver final : public ui::ItemRectSink {
 public:
  explicit AppDriver(app::App& app);
  ~AppDriver() override;
  AppDriver(const AppDriver&) = delete;
  AppDriver& operator=(const AppDriver&) = delete;

  // Runs frames. The pointer's place goes in before each, as the window reports it.
  void frame(int count = 1);

  // Pointer, in window pixels (the UI zoom of the tests is 1).
  void move_pointer(float x, float y);
  void pointer_down(int button = 0);
  void pointer_up(int button = 0);
  // Moves onto the point and clicks it with `button`: three frames (hover, press, release).
  void click_at(ImVec2 at, int button = 0);
  // Moves onto the widget and clicks it with the primary button.
  void click(std::string_view label);
  // Clicks the widget `label` that lies in the row of the widget `row_of`, where other windows show
  // a widget of that label too (the chat has a "Send" button, and so has a dialog in the row of its
  // "Cancel"). A failure when there is none.
  void click_in_row(std::string_view label, std::string_view row_of);
  // Presses at `from`, moves past the drag threshold to `to` over a few frames and lets go there.
  void drag(ImVec2 from, ImVec2 to);
  // Notches of the wheel where the pointer is, as the system reports them: `down` above 0 turns it
  // towards the player (the rows below come up), below 0 away.
  void wheel(int down);

  // Keys by SDL scancode, with the modifiers held at the time; press_key is down and up before the
  // next frame.
  void key_down(int scancode, ui::KeyModifiers modifiers = {}, bool repeat = false);
  void key_up(int scancode, ui::KeyModifiers modifiers = {});
  void press_key(int scancode, ui::KeyModifiers modifiers = {});
  // Text as the system's text input delivers it, with the key presses that typed it.
  void type_text(std::string_view text);
  // A held key's repeat as the system delivers it: the repeated press, and the text it types.
  void repeat_key(int scancode, std::string_view text);

  const std::vector<WidgetRect>& widgets() const { return widgets_; }
  WidgetRect widget(std::string_view label) const;
  bool has_widget(std::string_view label) const;
  // The toolkit's active and hovered items after the last frame.
  unsigned active_id() const;
  unsigned hovered_id() const;

  void item(unsigned id, std::string_view label, const ImVec2& min, const ImVec2& max) override;

 private:
  void send(const SDL_Event& event);

  app::App& app_;
  ImVec2 pointer_{-FLT_MAX, -FLT_MAX};
  std::vector<WidgetRect> widgets_;
  std::vector<WidgetRect> noting_;
};

// A network client whose requests are kept for the test instead of being sent.
class RecordingNetClient {
 public:
  RecordingNetClient();
  net::NetClient& client() { return client_; }
  // Every request queued since the last call, oldest first.
  std::vector<net::ClientCommand> take_sent();

 private:
  net::NetClient client_;
  std::optional<core::Receiver<net::ClientCommand>> commands_;
};

}  // namespace kavra::test
