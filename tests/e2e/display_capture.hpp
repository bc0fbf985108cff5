#pragma once
// The private display's screen read back through Xlib (loaded at run time), as the program's window
// shows it there. For the moments the program cannot be asked for a dump of its own: F10 acts only
// while the UI does not want the keyboard, and a modal dialog or a field being edited wants it.

#include <dlfcn.h>

#include <cstdint>
#include <optional>
#include <string>

#include "screen_shots.hpp"

namespace kavra::e2e {

class DisplayCapture {
 public:
  explicit DisplayCapture(const std::string& display_name) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    if (x11_ == nullptr) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
    root_ = reinterpret_cast<unsigned long (*)(void*)>(dlsym(x11_, "XDefaultRootWindow"));
    width_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XDisplayWidth"));
    height_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XDisplayHeight"));
    get_image_ = reinterpret_cast<void* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)>(
        dlsym(x11_, "XGetImage"));
    get_pixel_ = reinterpret_cast<unsigned long (*)(void*, int, int)>(dlsym(x11_, "XGetPixel"));
    destroy_image_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XDestroyImage"));
    if (open_ && close_ && root_ && width_ && height_ && get_image_ && get_pixel_ && destroy_image_) {
      display_ = open_(display_name.c_str());
    }
  }
  ~DisplayCapture() {
    if (display_ != nullptr) close_(display_);
    if (x11_ != nullptr) dlclose(x11_);
  }
  DisplayCapture(const DisplayCapture&) = delete;
  DisplayCapture& operator=(const DisplayCapture&) = delete;

  bool ready() const { return display_ != nullptr; }

  // The whole screen as it is now; none when it cannot be read.
  std::optional<Shot> shot() const { return shot_of(0, 0, width_(display_, 0), height_(display_, 0)); }

  // The width × height rectangle in the middle of the screen, where the program's window opens.
  std::optional<Shot> centre(int width, int height) const {
    return shot_of((width_(display_, 0) - width) / 2, (height_(display_, 0) - height) / 2, width, height);
  }

 private:
  // The bare X server's 24-bit true-colour screen keeps a pixel as 0xRRGGBB.
  std::optional<Shot> shot_of(int left, int top, int width, int height) const {
    constexpr unsigned long k_all_planes = ~0UL;
    constexpr int k_z_pixmap = 2;
    if (left < 0 || top < 0) return std::nullopt;
    void* image = get_image_(display_, root_(display_), left, top, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), k_all_planes, k_z_pixmap);
    if (image == nullptr) return std::nullopt;
    Shot shot{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x, i += 4) {
        const unsigned long pixel = get_pixel_(image, x, y);
        shot.rgba[i] = static_cast<std::uint8_t>(pixel >> 16);
        shot.rgba[i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        shot.rgba[i + 2] = static_cast<std::uint8_t>(pixel);
      }
    }
    destroy_image_(image);
    return shot;
  }

  void* x11_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  unsigned long (*root_)(void*) = nullptr;
  int (*width_)(void*, int) = nullptr;
  int (*height_)(void*, int) = nullptr;
  void* (*get_image_)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  unsigned long (*get_pixel_)(void*, int, int) = nullptr;
  int (*destroy_image_)(void*) = nullptr;
};

}  // namespace kavra::e2e
