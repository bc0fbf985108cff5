#pragma once
// The widget style of the dark commerce windows' bodies (store, send-coins dialog, market and its
// buy confirmation): text 0xffd6d6d6; text fields and scroll-bar troughs 0xff161616; widgets at
// rest 0xff2e2e2e with a 1-point border 0xff454545, hovered 0xff3a3a3a, pressed 0xff4a4229; the
// selection 0x73625021 with a stroke of 0xffe8d9a0. Pushed on the toolkit's style stack while the
// value lives; on the UI thread, inside the window it styles.

namespace kavra::ui {

class ScopedBodyStyle {
 public:
  ScopedBodyStyle();
  ~ScopedBodyStyle();
  ScopedBodyStyle(const ScopedBodyStyle&) = delete;
  ScopedBodyStyle& operator=(const ScopedBodyStyle&) = delete;
};

}  // namespace kavra::ui
