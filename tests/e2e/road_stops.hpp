#pragma once
// What the one long road through the program needs beyond the single-window runs: typing whole
// texts on the fake keyboard, the folder the road's named pictures go to, and the dumps kept there.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "display_session.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {

// Types `text` key by key: lower-case letters, digits, '@', '.', '-' and space (a US keymap, which a
// bare X server has); upper-case letters and '@' with Shift held.
inline void type_text(FakeKeyboard& keyboard, std::string_view text) {
  for (const char c : text) {
    std::string name;
    bool shift = false;
    if (c >= 'a' && c <= 'z') {
      name = std::string(1, c);
    } else if (c >= 'A' && c <= 'Z') {
      name = std::string(1, static_cast<char>(c - 'A' + 'a'));
      shift = true;
    } else if (c >= '0' && c <= '9') {
      name = std::string(1, c);
    } else if (c == '@') {
      name = "2";
      shift = true;
    } else if (c == '.') {
      name = "period";
    } else if (c == '-') {
      name = "minus";
    } else if (c == ' ') {
      name = "space";
    } else {
      continue;
    }
    if (shift) keyboard.key("Shift_L", true);
    keyboard.tap(name.c_str(), std::chrono::milliseconds(60));
    if (shift) keyboard.key("Shift_L", false);
  }
}

// The folder the road's pictures go to: KAVRA_ROAD_DIR when set (kept), else a fresh one under
// `scratch` (removed with it).
inline std::filesystem::path road_folder(const std::filesystem::path& scratch) {
  std::filesystem::path folder = scratch / "road";
  if (const char* chosen = std::getenv("KAVRA_ROAD_DIR"); chosen != nullptr && *chosen != '\0') folder = chosen;
  std::filesystem::create_directories(folder);
  return folder;
}

// Dumps taken through F10 while the program runs, each one that a stop names copied into the road
// folder as "<stop>.png".
class RoadPictures {
 public:
  RoadPictures(FakeKeyboard& keyboard, std::filesystem::path dump_folder, std::filesystem::path road)
      : keyboard_(keyboard), dumps_(std::move(dump_folder)), road_(std::move(road)) {}

  const std::filesystem::path& folder() const { return road_; }
  // The stops kept so far, in order.
  const std::vector<std::string>& kept() const { return kept_; }

  // F10 held: the first new dump that `shows` accepts, with its file; none after `limit`.
  std::optional<std::pair<std::filesystem::path, Shot>> until(const std::function<bool(const Shot&)>& shows,
                                                              std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::size_t looked_at = frame_dumps(dumps_, "screen").size();
    keyboard_.key("F10", true);
    std::optional<std::pair<std::filesystem::path, Shot>> found;
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!found && std::chrono::steady_clock::now() < give_up) {
      const std::vector<std::filesystem::path> now = frame_dumps(dumps_, "screen");
      for (std::size_t n = looked_at; n < now.size() && !found; ++n) {
        // The newest dump may still be being written: it is read again on the next round.
        std::optional<Shot> shot = read_shot(now[n]);
        if (!shot) break;
        looked_at = n + 1;
        if (shows(*shot)) found.emplace(now[n], std::move(*shot));
      }
      if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    keyboard_.key("F10", false);
    return found;
  }

  // Copies the newest dump, whatever it shows, as "<name>.png" (the picture of a stop that failed).
  void keep_newest(const std::string& name) const {
    const std::vector<std::filesystem::path> all = frame_dumps(dumps_, "screen");
    std::error_code error;
    if (!all.empty()) {
      std::filesystem::copy_file(all.back(), road_ / (name + ".png"), std::filesystem::copy_options::overwrite_existing,
                                 error);
    }
  }

  // One more dump (a frame has run since the call); none on time-out.
  std::optional<Shot> next() {
    auto any = until([](const Shot&) { return true; });
    if (!any) return std::nullopt;
    return std::move(any->second);
  }

  // A dump that `shows` accepts, kept as the stop's picture; none when no dump shows it. The
  // windows are laid out before a frame applies the server's messages, so the stop's dump is the
  // second that shows it, unless `first` asks for the first (a screen that waits for an answer).
  std::optional<Shot> stop(const std::string& name, const std::function<bool(const Shot&)>& shows, bool first = false) {
    if (!first && !until(shows)) return std::nullopt;
    auto shown = until(shows);
    if (!shown) return std::nullopt;
    std::error_code error;
    std::filesystem::copy_file(shown->first, road_ / (name + ".png"), std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) return std::nullopt;
    kept_.push_back(name);
    return std::move(shown->second);
  }

 private:
  FakeKeyboard& keyboard_;
  std::filesystem::path dumps_;
  std::filesystem::path road_;
  std::vector<std::string> kept_;
};

}  // namespace kavra::e2e
