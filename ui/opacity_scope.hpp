#pragma once
// Fading what a window draws by its opacity. The renderer blends premultiplied colours, so the
// toolkit's own style alpha (which scales only a colour's alpha byte) would brighten instead of
// fade: this scales all four channels of everything the current window and the child regions
// begun inside it draw while the value lives. Popups and tooltips opened meanwhile stay whole.
// On the UI thread, between the window's Begin and End; scopes are not nested. A control that
// cannot act is faded the same way, by its own scope (ui/disabled_scope.hpp).

struct ImDrawList;
struct ImGuiWindow;

namespace kavra::ui {

// Scales all four channels of the vertices `list` holds from index `first` on by `opacity`
// (between 0 and 1): premultiplied, that fades them towards what lies behind.
void fade_vertices(ImDrawList& list, int first, float opacity);

class ScopedOpacity {
 public:
  // `opacity` is taken between 0 and 1 (a value that is not a number as 0).
  explicit ScopedOpacity(float opacity);
  ~ScopedOpacity();
  ScopedOpacity(const ScopedOpacity&) = delete;
  ScopedOpacity& operator=(const ScopedOpacity&) = delete;

 private:
  ImGuiWindow* window_ = nullptr;
  int first_vertex_ = 0;
  int first_child_ = 0;
  float opacity_ = 1.0f;
};

}  // namespace kavra::ui
