#pragma once
// Controls that cannot act. The toolkit's own disabled state fades by lowering the style's alpha,
// which scales only a colour's alpha byte; the renderer blends premultiplied colours, so a control
// disabled that way comes out brighter than the same control enabled. Every control the program
// disables is disabled here instead: the toolkit's disabled state stays (no click, no keyboard
// focus; only ImGuiHoveredFlags_AllowWhenDisabled sees the pointer over it), and what is drawn
// meanwhile is faded on all four channels by the style's DisabledAlpha, towards what lies behind,
// as ui/opacity_scope fades a window.
//
// Nothing else calls ImGui::BeginDisabled, nor lets the toolkit disable a widget by itself
// (MenuItem or BeginMenu with `enabled` false, ImGuiSelectableFlags_Disabled) outside such a scope:
// that is the fade that brightens.
//
// Faded: what the current window draws between the beginning and the end, and the child regions and
// pop-ups begun meanwhile (their controls cannot act either). Hover texts begun meanwhile stay whole,
// so that the one telling why a control cannot act reads as well as any other. A scope inside a
// disabled one adds nothing, as with the toolkit; inside a ScopedOpacity the two fades multiply.
// On the UI thread, between a window's Begin and End; scopes end in the reverse order they began.

namespace kavra::ui {

// `disabled` false disables and fades nothing: the pair stands around a control whose state varies.
void begin_disabled(bool disabled = true);
void end_disabled();

// begin_disabled for the life of the value.
class ScopedDisabled {
 public:
  explicit ScopedDisabled(bool disabled = true) { begin_disabled(disabled); }
  ~ScopedDisabled() { end_disabled(); }
  ScopedDisabled(const ScopedDisabled&) = delete;
  ScopedDisabled& operator=(const ScopedDisabled&) = delete;
};

}  // namespace kavra::ui
