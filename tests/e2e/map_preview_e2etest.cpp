// The map preview played with the real program under a display: keys are typed into its window
// through the X server's test extension (loaded at run time), and the program's log and frame
// dumps show what the player did.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path k_pelmora = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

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
    if (open_ && close_ && flush_ && keysym_ && keycode_ && width_ && height_ && key_ && motion_) {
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
  void key(const char* name, bool down) {
    key_(display_, keycode_(display_, keysym_(name)), down ? 1 : 0, 0);
    flush_(display_);
  }
  // A press and its release; the program records a press even when both fall into one frame.
  void tap(const char* name) {
    key(name, true);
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
};

// An X server of the test's own, so that no other program's window can take the typed keys.
class PrivateDisplay {
 public:
  PrivateDisplay() {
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
    std::string screen_size = "1280x800x24";
    std::vector<char*> argv = {exe.data(), fd_flag.data(), fd_value.data(), screen_flag.data(),
                               screen_number.data(), screen_size.data(), nullptr};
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

class MapPreview : public ClientRunTest {
 protected:
  ProgramOptions options() const {
    ProgramOptions o = client_options();
    o.env["PELMORA_LOG"] = "info,kavra_app=debug";
    o.env["PELMORA_MAP_PREVIEW"] = "1";
    return o;
  }

  // Starts the program, runs `script` while it runs, then ends it; its standard error.
  template <class Script>
  std::string run_while(const ProgramOptions& options, Script&& script) const {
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
    std::string exe = k_pelmora.string();
    std::vector<char*> argv = {exe.data(), nullptr};

    const fs::path out_path = root_ / "stdout.txt";
    const fs::path err_path = root_ / "stderr.txt";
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
};

// The lines of `log` that start with `prefix` (after the record's header), in order.
std::vector<std::string> lines_with(const std::string& log, std::string_view prefix) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = log.find(prefix, at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    found.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at += prefix.size();
  }
  return found;
}

TEST_F(MapPreview, holding_d_walks_east_to_the_grid_edge_page_up_views_floor_6_and_f10_dumps) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  ProgramOptions preview = options();
  preview.env["DISPLAY"] = display.name();

  // Waits up to `limit` for the program's log to hold `text`; the limit only ends a broken run.
  const fs::path err_path = root_ / "stderr.txt";
  const auto wait_for_log = [&](std::string_view text, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (read_all(err_path).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  };
  // The program runs while the script types; the script ends it. Every step waits for what the
  // program logs, so a slow machine only makes the run longer.
  const std::string err = run_while(preview, [&] {
    if (!wait_for_log("a local echo answers", 60s)) return;
    keyboard.point_at_centre();
    // Keys typed before the window has the keyboard focus go nowhere: press again until the
    // first step shows that the window takes them.
    bool walking = false;
    for (int attempt = 0; attempt < 20 && !walking; ++attempt) {
      keyboard.key("d", true);
      walking = wait_for_log("map preview echo: step East confirmed", 3s);
      if (!walking) keyboard.key("d", false);
    }
    if (!walking) return;
    wait_for_log("map preview echo: step East refused at Position { x: 9", 30s);
    keyboard.key("d", false);
    keyboard.tap("Page_Up");
    // F10 dumps while it is held; the key events arrive in order, so a dump of floor 6 follows.
    keyboard.key("F10", true);
    wait_for_log("| floor 6", 30s);
    keyboard.key("F10", false);
  });
  ASSERT_NE(err.find("a local echo answers"), std::string::npos) << "the preview never started:\n" << err;

  // From (5, 5, 7) four confirmed steps east, in order, then the refusal at the edge of the grid,
  // then the dump.
  const std::vector<std::string> confirmed = lines_with(err, "map preview echo: step East confirmed at ");
  ASSERT_EQ(confirmed.size(), 4u) << err;
  for (std::size_t i = 0; i < confirmed.size(); ++i) {
    const std::string at = "Position { x: " + std::to_string(6 + i) + ", y: 5, z: 7 }";
    EXPECT_TRUE(confirmed[i].starts_with("map preview echo: step East confirmed at " + at)) << confirmed[i];
  }
  const std::vector<std::string> refused = lines_with(err, "map preview echo: step East refused at ");
  ASSERT_FALSE(refused.empty()) << err;
  EXPECT_TRUE(refused[0].starts_with("map preview echo: step East refused at Position { x: 9, y: 5, z: 7 }"))
      << refused[0];
  const std::size_t last_step = err.rfind("map preview echo: step East confirmed at ");
  const std::size_t refusal = err.find("map preview echo: step East refused at ");
  const std::size_t dump = err.find("frame dump ");
  EXPECT_LT(last_step, refusal);
  ASSERT_NE(dump, std::string::npos) << err;
  EXPECT_LT(refusal, dump);

  // PageUp on floor 7 views floor 6; F10 writes both images and the information line.
  bool floor_6_dumped = false;
  for (const std::string& line : lines_with(err, "frame dump ")) {
    ASSERT_NE(line.find(": display_scale "), std::string::npos) << line;
    for (std::string_view part : {" | render_zoom ", " | rect Some([", " | camera [", " | visual [288, 160]"}) {
      EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
    if (line.find(" | floor 6") != std::string::npos) floor_6_dumped = true;
  }
  EXPECT_TRUE(floor_6_dumped) << err;
  EXPECT_FALSE(dumps("world").empty());
  EXPECT_FALSE(dumps("screen").empty());
}

TEST_F(MapPreview, an_automatic_dump_of_the_preview_writes_both_images_and_exits_0) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ProgramOptions o = options();
  o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const ProgramRun run = run_program(k_pelmora, o, root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dumps("world").size(), 1u);
  EXPECT_EQ(dumps("screen").size(), 1u);
  EXPECT_EQ(run.err.find("frame dump "), std::string::npos) << "dump-and-exit logs no information line";
}

// The desktop backdrop averages to the tone the program logs, with the default tone and with one
// chosen by the switch; the scratches are off so that only the grain is left around the tone.
TEST_F(MapPreview, the_desktop_backdrop_shows_the_tone_it_logs) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  struct Case {
    std::optional<std::string> colour;
    std::string logged;
    std::array<double, 3> expected;
  };
  const Case cases[] = {
      {"808080", "backdrop tone #808080 (KAVRA_BG_COLOR)", {128, 128, 128}},
      {std::nullopt, "backdrop tone #1a1b1f (default)", {26, 27, 31}},
  };
  for (const Case& c : cases) {
    fs::remove_all(root_ / "work" / "frame-dumps");
    ProgramOptions o = options();
    o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
    o.env["KAVRA_BG_SCRATCHES"] = "0";
    o.env["KAVRA_BG_COLOR"] = c.colour;
    const ProgramRun run = run_program(k_pelmora, o, root_);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find(c.logged), std::string::npos) << run.err;
    const std::vector<fs::path> screen = dumps("screen");
    ASSERT_EQ(screen.size(), 1u);
    const std::string bytes = read_all(screen[0]);
    const auto png = kavra::test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(png) << png.error();
    // The strip left of the game panel shows nothing but the backdrop: 128 columns over the whole
    // height, which averages the grain tile's pattern out to its mean.
    std::array<double, 3> sums{};
    const std::uint32_t columns = 128;
    for (std::uint32_t y = 0; y < png->height; ++y) {
      for (std::uint32_t x = 0; x < columns; ++x) {
        for (std::size_t ch = 0; ch < 3; ++ch) sums[ch] += png->rgba[(std::size_t(y) * png->width + x) * 4 + ch];
      }
    }
    for (std::size_t ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(sums[ch] / (double(columns) * png->height), c.expected[ch], 2.0) << c.logged << " channel " << ch;
    }
  }
}

}  // namespace
}  // namespace kavra::e2e
