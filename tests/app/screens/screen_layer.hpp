#pragma once
// The pre-game steps of the game-view layer, in the order the program runs them (show_hud_layer):
// while an update prompt is present the update window stands in the screen's place and its answer
// is carried out on the updater at once; otherwise the screen is drawn, then the "What's new"
// window on top of it while its state exists.

#include <chrono>
#include <optional>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/screens/changelog_window.hpp"
#include "app/screens/draw_screen.hpp"
#include "app/screens/update_window.hpp"
#include "app/windows/game_view_answers.hpp"
#include "app/windows/game_view_layer.hpp"

namespace kavra::app::testing {

struct ScreenLayer {
  Screen& screen;
  const std::optional<update::UpdatePrompt>& prompt;
  std::optional<ui::ChangelogState>& release_notes;
  std::vector<UiIntent>& intents;
  // None: the update window's answers are only returned.
  windows::UpdateOperations* updater = nullptr;
  // The frame's input holds a pointer button or key press (ends the "What's new" window's opening).
  bool player_pressed = false;
};

// One frame's pre-game steps; the update window's answer, None when it was not shown.
inline update::UpdateAction show_screen_layer(const UiFonts& fonts, const ScreenLayer& layer) {
  struct Bodies final : windows::LayerBodies {
    Bodies(const UiFonts& fonts, const ScreenLayer& layer) : fonts(fonts), layer(layer) {}
    void run(windows::LayerStep step) override {
      switch (step) {
        case windows::LayerStep::UpdateWindow:
          answer = draw_update_window(fonts, *layer.prompt);
          if (layer.updater != nullptr) windows::answer_update(*layer.updater, answer);
          break;
        case windows::LayerStep::Screen:
          draw_screen(layer.screen, fonts, layer.intents);
          break;
        case windows::LayerStep::ReleaseNotes:
          draw_changelog_window(*layer.release_notes, fonts, layer.player_pressed);
          break;
        default:
          break;
      }
    }
    void repaint_within(std::chrono::milliseconds) override {}
    const UiFonts& fonts;
    const ScreenLayer& layer;
    update::UpdateAction answer = update::UpdateAction::None;
  } bodies(fonts, layer);
  windows::LayerGate gate;
  gate.update_prompt = layer.prompt.has_value();
  gate.release_notes = layer.release_notes.has_value();
  windows::show_hud_layer(bodies, gate);
  return bodies.answer;
}

}  // namespace kavra::app::testing
