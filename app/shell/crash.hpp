#pragma once
// The crash box: how a fatal error reaches the user.

#include <functional>
#include <string>
#include <string_view>

#include "core/fatal.hpp"

namespace kavra::app {

inline constexpr std::string_view k_crash_caption = "Pelmora Zoruvi";
inline constexpr std::string_view k_crash_intro = "The game closed because of an error:\n\n";

// Shows a message box and returns once the user has closed it.
using CrashBox = std::function<void(const std::string& caption, const std::string& text)>;

// Installs `box` as the crash box and returns the one it replaces; a null box brings back
// the default (an SDL message box with the error icon and one OK button, owned by no window;
// a box that cannot be shown is ignored).
CrashBox set_crash_box(CrashBox box);
void show_sdl_crash_box(const std::string& caption, const std::string& text);

// The fatal-error hook: logs "crashed: " + the fatal text (target kavra_app::boot) when error
// records are enabled, runs `previous`, then shows the crash box with the caption
// "Pelmora Zoruvi" and the text "The game closed because of an error:\n\n" + the fatal text.
// Runs on the thread that failed, which waits for the box to close.
void crash_hook(const core::FatalHook& previous, const std::string& text);

// Puts crash_hook in front of the fatal hook installed now.
void install_crash_hook();

}  // namespace kavra::app
