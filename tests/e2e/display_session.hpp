#pragma once
// What the end-to-end runs need to play the program under a display of their own: a private X
// server, a keyboard and pointer (moves and clicks) played through the X test extension (loaded at
// run time), and a run of the program while a script acts on it.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "run_program.hpp"

namespace kavra::e2e {

using namespace std::chrono_literals;

// The few functions of Xlib and its test extension that typing keys needs.
class FakeKeyboard {
 public:
  explicit FakeKeyboard(const std::string& display_name) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (x11_ == nullptr || xtst_ == nullptr) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
    keysym_ = reinterpret_cast<unsigned long (*)(const char*)>(dlsym(x11_, "XStringToKeysym"));
    keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
    width_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XDisplayWidth"));
    height_ = reinterpret_cast<int (*)(void*, int)>(dlsym(x11_, "XDisplayHeight"));
    key_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
    if (open_ && close_ && flush_ && keysym_ && keycode_ && width_ && height_ && key_ && motion_ && button_) {
      display_ = open_(display_name.c_str());
    }
  }
  ~FakeKeyboard() {
    if (display_ != nullptr) close_(display_);
    if (xtst_ != nullptr) dlclose(xtst_);
    if (x11_ != nullptr) dlclose(x11_);
  }
  bool ready() const { return display_ != nullptr; }

  // The pointer to the middle of the screen, where the program's window lies.
  void point_at_centre() {
    motion_(display_, -1, width_(display_, 0) / 2, height_(display_, 0) / 2, 0);
    flush_(display_);
  }
  // The screen's size in pixels.
  int screen_width() const { return width_(display_, 0); }
  int screen_height() const { return height_(display_, 0); }
  // The pointer to a point of the screen.
  void point_at(int x, int y) {
    motion_(display_, -1, x, y, 0);
    flush_(display_);
  }
  // A press and release of a pointer button (1 primary, 3 secondary).
  void click(unsigned button, std::chrono::milliseconds hold) {
    button_(display_, button, 1, 0);
    flush_(display_);
    std::this_thread::sleep_for(hold);
    button_(display_, button, 0, 0);
    flush_(display_);
  }
  void click(std::chrono::milliseconds hold) { click(1, hold); }
  // A pointer button pressed or let go.
  void button(unsigned button, bool down) {
    button_(display_, button, down ? 1 : 0, 0);
    flush_(display_);
  }
  void key(const char* name, bool down) {
    key_(display_, keycode_(display_, keysym_(name)), down ? 1 : 0, 0);
    flush_(display_);
  }
  void tap(const char* name, std::chrono::milliseconds hold) {
    key(name, true);
    std::this_thread::sleep_for(hold);
    key(name, false);
  }

 private:
  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  unsigned long (*keysym_)(const char*) = nullptr;
  unsigned char (*keycode_)(void*, unsigned long) = nullptr;
  int (*width_)(void*, int) = nullptr;
  int (*height_)(void*, int) = nullptr;
  int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

// An X server of the test's own, so that no other program's window can take the typed keys. Its
// screen is 1280 × 800 unless the test asks for another ("<width>x<height>x<depth>").
class PrivateDisplay {
 public:
  explicit PrivateDisplay(std::string screen_size = "1280x800x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end goes first: it may itself be descriptor 3.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string exe = "/usr/bin/Xvfb";
    std::string fd_flag = "-displayfd";
    std::string fd_value = "3";
    std::string screen_flag = "-screen";
    std::string screen_number = "0";
    // No reset when the last client leaves: one connecting meanwhile would be closed with the rest.
    std::string no_reset = "-noreset";
    std::vector<char*> argv = {exe.data(),           fd_flag.data(),     fd_value.data(), screen_flag.data(),
                               screen_number.data(), screen_size.data(), no_reset.data(), nullptr};
    const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // ":<number>", empty when the server did not start.
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = 0;
  std::string name_;
};

// Starts the program in `root`'s files, runs `script` while it runs, then ends it; its standard
// error.
template <class Script>
std::string run_while(const std::filesystem::path& exe_path, const ProgramOptions& options,
                      const std::filesystem::path& root, Script&& script) {
  std::vector<std::string> env_entries;
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  for (const auto& [name, value] : vars) env_entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : env_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string exe = exe_path.string();
  std::vector<char*> argv = {exe.data(), nullptr};

  const std::filesystem::path out_path = root / "stdout.txt";
  const std::filesystem::path err_path = root / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return "spawn failed";
  script();
  // A polite end first (the window is asked to close), then a hard one.
  kill(pid, SIGTERM);
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  return read_all(err_path);
}

// Waits up to `limit` for the file (a program's standard error) to hold `text`.
inline bool wait_for_text(const std::filesystem::path& file, std::string_view text, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (read_all(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

}  // namespace kavra::e2e
