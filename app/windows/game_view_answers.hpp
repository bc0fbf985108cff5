#pragma once
// What the game-view layer does with the answers of the windows that other parts of the client
// draw: the update window, the text window, the cyclopedia, the guild window and the hints window.
// Each answer is handled right after its window, in the order the window gave them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/frame/frame_helpers.hpp"
#include "core/types.hpp"
#include "net/client.hpp"
#include "update/prompt.hpp"

namespace kavra::app::windows {

// The updater's operations the update window's answers start.
class UpdateOperations {
 public:
  virtual ~UpdateOperations() = default;
  virtual void retry_check() = 0;
  virtual void start_download() = 0;
  virtual void decline() = 0;
};

// 1 retries the check, 2 starts the download, 3 declines ("Cancel"), 4 sets the quit flag: the
// event loop ends the process with exit code 0 after the frame, through the orderly shutdown.
void answer_update(UpdateOperations& updater, update::UpdateAction answer, bool& quit);

// The text window's answer: its text saved, or closed without saving.
namespace text_window_answer {
struct Save {
  std::string text;
};
struct Close {};
}  // namespace text_window_answer
using TextWindowAnswer = std::variant<std::monostate, text_window_answer::Save, text_window_answer::Close>;

// A save sends `write_text` with the window's id and drops the state; a close drops it only.
template <class TextWindow>
void answer_text_window(net::NetClient& net, std::optional<TextWindow>& state, TextWindowAnswer answer) {
  if (!state || std::holds_alternative<std::monostate>(answer)) return;
  if (auto* save = std::get_if<text_window_answer::Save>(&answer)) net.write_text(state->window_id, std::move(save->text));
  state.reset();
}

// Every kind-9 request sets the map preview to its position (the last one wins); then the whole
// list is sent (kind 9 itself has no command).
void answer_cyclopedia(net::NetClient& net, std::vector<CyclopediaRequest>& requests,
                       std::optional<core::Position>& map_preview);

// One `hint_read` per hint marked read, in order.
void answer_hints(net::NetClient& net, std::span<const std::uint16_t> read_hints);

}  // namespace kavra::app::windows
