#pragma once
// Where a window's modal dialog stands in a frame. A plain type, free to include.

#include <cstdint>

namespace kavra::app::windows {

// On top: the toolkit's modal, which takes all input. Under a question: the logout or quit question
// is open and answers above every modal dialog, so the dialog is drawn beneath it and answers
// nothing until the question is gone.
enum class ModalStanding : std::uint8_t { OnTop, UnderQuestion };

}  // namespace kavra::app::windows
