/*
 * Derives the hotkey text limit from the network layer's say budget.
 */
#include "ui/hotkey_bar.hpp"

#include "net/encode.hpp"

namespace kavra::ui {

std::size_t hotkey_text_limit() { return net::say_text_budget(net::SpeakType::Say, {}); }

}  // namespace kavra::ui
