// The crash box in the running program on a display of its own. A fatal error on the asset thread
// (a damaged Kavra.spr or a broken custom pack in the server folder) is logged, the box with its text
// is drawn over the screen, Return closes it (as does a request to stop the program while it shows),
// and the program then ends with the failed thread's exit code and leaves no process behind (the
// toolkit shows its box from a copy of the program). A long text is wrapped so that the box lies
// inside the screen, while the log keeps it whole. A stop request closes the box of the main
// thread's own fatal error too, and no copy outlives a program that is killed. A failure of another
// worker (the updater's thread) shows its box, and the window then goes on.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_capture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/demo_world.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_client_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

// The toolkit's message box in its own colours: its face and its text.
constexpr Rgb k_box_face{56, 54, 53};
constexpr Rgb k_box_text{209, 207, 205};

// The box the toolkit has painted: a face of its colour with at least three rows of writing on it
// (the line "The game closed because of an error:", the error and the OK button's label). None
// while the screen shows no such box, as while the title screen shows through a blank one.
std::optional<Box> painted_crash_box(const Shot& shot) {
  for (const Box& face : boxes_of(shot, [](const Rgb& c) { return c == k_box_face; })) {
    if (face.width() < 200 || face.height() < 80) continue;
    int rows_of_text = 0;
    bool in_text = false;
    for (int y = face.y0; y <= face.y1; ++y) {
      bool text = false;
      for (int x = face.x0; x <= face.x1 && !text; ++x) text = shot.at(x, y) == k_box_text;
      if (text && !in_text) ++rows_of_text;
      in_text = text;
    }
    if (rows_of_text >= 3) return face;
  }
  return std::nullopt;
}

// The ids of the processes whose environment holds `entry` (the run's own folder marks the program
// and every copy of it).
std::vector<pid_t> processes_with(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const fs::directory_entry& dir : fs::directory_iterator("/proc", ec)) {
    const std::string name = dir.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A file of /proc tells no size: read to its end.
    std::ifstream file(dir.path() / "environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    while (start < environment.size()) {
      const std::size_t end = environment.find('\0', start);
      const std::size_t stop = end == std::string::npos ? environment.size() : end;
      if (environment.compare(start, stop - start, entry) == 0) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
      start = stop + 1;
    }
  }
  return found;
}

// The title art fills the middle of the screen (the program's window is centred on it).
bool shows_title(const Shot& middle) {
  int lit = 0;
  for (int y = 0; y < middle.height; ++y) {
    for (int x = 0; x < middle.width; ++x) {
      const Rgb pixel = middle.at(x, y);
      lit += pixel[0] > 8 || pixel[1] > 8 || pixel[2] > 8 ? 1 : 0;
    }
  }
  return lit * 4 > middle.width * middle.height * 3;
}

// Writes `bytes` into the pipe at `path` once the program reads it; false when it never does.
bool feed_pipe(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return written;
}

struct BrokenData {
  const char* name;
  // Spoils the files of a good data set: the asset folder and the server folder.
  std::function<void(const fs::path& assets, const fs::path& server)> spoil;
  // Once the title screen shows, hands the program what it waits for; none: nothing is held back.
  std::function<bool(const fs::path& assets)> after_title;
  const char* logged;
  // The box is closed by a request to stop the program (SIGTERM) instead of Return.
  bool stopped = false;
};

// The case's name, where the test's name lists its parameter.
void PrintTo(const BrokenData& data, std::ostream* out) { *out << data.name; }

std::vector<BrokenData> broken_data() {
  return {
      {"sprite_file_cut_to_100_bytes",
       [](const fs::path& assets, const fs::path&) { fs::resize_file(assets / "Kavra.spr", 100); }, nullptr,
       "crashed: failed to parse Kavra.spr: "},
      {"custom_pack_naming_a_missing_picture",
       [](const fs::path&, const fs::path& server) {
         fs::create_directories(server / "custom");
         std::ofstream(server / "custom" / "items.toml", std::ios::binary)
             << "[[item]]\nclient_id = 5000\nsprite = \"axe.png\"\n";
       },
       nullptr, "crashed: failed to load the custom content pack: "},
      // The asset thread waits on the pipe: it fails while the window shows the title screen.
      {"thing_file_cut_to_100_bytes_while_the_title_shows",
       [](const fs::path& assets, const fs::path&) {
         fs::remove(assets / "Kavra.dat");
         mkfifo((assets / "Kavra.dat").c_str(), 0600);
       },
       [](const fs::path& assets) {
         std::vector<std::uint8_t> cut = test::demo_village_dat();
         cut.resize(100);
         return feed_pipe(assets / "Kavra.dat", cut);
       },
       "crashed: failed to parse Kavra.dat as either "},
      {"sprite_file_cut_to_100_bytes_and_the_program_stopped_while_the_box_shows",
       [](const fs::path& assets, const fs::path&) { fs::resize_file(assets / "Kavra.spr", 100); }, nullptr,
       "crashed: failed to parse Kavra.spr: ", true},
  };
}

// A run of the program on a display of its own, over the small world's files.
class CrashBoxTest : public ClientRunTest {
 protected:
  // Writes the small world's files to `assets` and `server`; the program's options to run over them
  // on `display`.
  ProgramOptions demo_world_on(const PrivateDisplay& display, const fs::path& assets, const fs::path& server) const {
    test::write_demo_world_files(assets, server);
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display.name();
    o.env["KAVRA_ASSETS_DIR"] = assets.string();
    o.env["PELMORA_DATA_DIR"] = server.string();
    return o;
  }

  // What the environment of each of the run's processes, and no other's, holds.
  static std::string process_marker(const ProgramOptions& o) {
    return "XDG_DATA_HOME=" + o.env.at("XDG_DATA_HOME").value();
  }
};

class CrashBoxRun : public CrashBoxTest, public ::testing::WithParamInterface<BrokenData> {};

TEST_P(CrashBoxRun, asset_thread_failure_shows_the_box_and_closing_it_ends_the_program) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  const DisplayCapture screen(display.name());
  ASSERT_TRUE(screen.ready());

  const fs::path assets = root_ / "assets";
  const fs::path server = root_ / "server";
  const ProgramOptions o = demo_world_on(display, assets, server);
  GetParam().spoil(assets, server);
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";

  const pid_t pid = spawn_program(k_client_program, o, root_);
  ASSERT_NE(pid, 0);
  std::optional<int> status;
  const auto ended = [&](std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!status && std::chrono::steady_clock::now() < give_up) {
      int s = 0;
      if (waitpid(pid, &s, WNOHANG) == pid) {
        status = s;
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    return status.has_value();
  };

  bool fed = true;
  if (GetParam().after_title) {
    bool title = false;
    const auto no_title = std::chrono::steady_clock::now() + 60s;
    while (!title && std::chrono::steady_clock::now() < no_title) {
      std::optional<Shot> middle = screen.centre(640, 360);
      title = middle && shows_title(*middle);
      if (!title) std::this_thread::sleep_for(50ms);
    }
    fed = title && GetParam().after_title(assets);
  }
  const bool logged = fed && wait_for_text(err_path, GetParam().logged, 60s);
  // The box is painted once the main thread shows it; before the mend it stays blank for ever.
  std::optional<Box> box;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (logged && !box && !status && std::chrono::steady_clock::now() < give_up) {
    if (std::optional<Shot> shot = screen.shot()) box = painted_crash_box(*shot);
    if (!box) std::this_thread::sleep_for(50ms);
  }
  if (box && GetParam().stopped) {
    kill(pid, SIGTERM);
  } else if (box) {
    // Without a window manager the keys go to the window under the pointer.
    keyboard.point_at(box->middle_x(), box->middle_y());
    keyboard.tap("Return", 100ms);
  }
  const bool closed = box && ended(30s);
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const std::vector<pid_t> left = processes_with(marker);
  for (pid_t other : left) kill(other, SIGKILL);

  const std::string err = read_all(err_path);
  ASSERT_TRUE(fed) << "the title screen did not show, or the program did not read what it waited for\n" << err;
  ASSERT_TRUE(logged) << err;
  ASSERT_TRUE(box) << "the crash box was not painted within 30 s of the log line\n" << err;
  ASSERT_TRUE(closed) << "the program did not end within 30 s of " << (GetParam().stopped ? "SIGTERM" : "Return")
                      << "\n"
                      << err;
  ASSERT_TRUE(WIFEXITED(*status)) << err;
  EXPECT_EQ(WEXITSTATUS(*status), 1) << err;
  EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the program left behind\n" << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashBoxRun, ::testing::ValuesIn(broken_data()),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Long texts, stop requests, and failures the program goes on from

const fs::path k_test_variant = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// A run of the program whose end the test waits for.
class RunningClient {
 public:
  explicit RunningClient(pid_t pid) : pid_(pid) {}
  RunningClient(const RunningClient&) = delete;
  RunningClient& operator=(const RunningClient&) = delete;
  ~RunningClient() { end_hard(); }

  bool started() const { return pid_ != 0; }
  pid_t pid() const { return pid_; }
  // Its wait status once it has ended.
  const std::optional<int>& status() const { return status_; }

  // True once it has ended, waiting up to `limit`.
  bool ended(std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < give_up) poll();
    return status_.has_value();
  }

  // The box painted on the screen; none when the program ends or `limit` passes first.
  std::optional<Box> painted_box(const DisplayCapture& screen, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < give_up) {
      if (std::optional<Shot> shot = screen.shot()) {
        if (std::optional<Box> box = painted_crash_box(*shot)) return box;
      }
      poll();
    }
    return std::nullopt;
  }

  void end_hard() {
    if (pid_ == 0 || status_) return;
    kill(pid_, SIGKILL);
    int s = 0;
    waitpid(pid_, &s, 0);
    status_ = s;
  }

 private:
  void poll() {
    int s = 0;
    if (waitpid(pid_, &s, WNOHANG) == pid_) {
      status_ = s;
    } else {
      std::this_thread::sleep_for(50ms);
    }
  }

  pid_t pid_;
  std::optional<int> status_;
};

// The processes marked with `entry` that are still there after up to `limit` (a copy the system ends
// for its parent's sake goes a moment after it); those left are ended.
std::vector<pid_t> processes_left(const std::string& entry, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  std::vector<pid_t> left = processes_with(entry);
  while (!left.empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(50ms);
    left = processes_with(entry);
  }
  for (pid_t other : left) kill(other, SIGKILL);
  return left;
}

// What a run showed and left once its crash box was closed with Return.
struct ClosedBox {
  bool logged = false;      // the error's line reached standard error
  std::optional<Box> box;   // the box painted after it
  bool ended = false;       // the program ended after Return
  std::vector<pid_t> left;  // processes of the program still there afterwards
  std::string err;          // what it wrote to standard error
};

// Waits for `logged` in the run's standard error and for its painted box, presses Return with the
// pointer on the box, and waits up to `end_limit` for the program to end; then ends what is left.
ClosedBox close_box_with_return(RunningClient& client, const DisplayCapture& screen, FakeKeyboard& keyboard,
                                const fs::path& err_path, std::string_view logged, const std::string& marker,
                                std::chrono::seconds end_limit) {
  ClosedBox run;
  run.logged = wait_for_text(err_path, logged, 60s);
  run.box = run.logged ? client.painted_box(screen, 30s) : std::nullopt;
  if (run.box) {
    keyboard.point_at(run.box->middle_x(), run.box->middle_y());
    keyboard.tap("Return", 100ms);
  }
  run.ended = run.box && client.ended(end_limit);
  client.end_hard();
  run.left = processes_left(marker, 10s);
  run.err = read_all(err_path);
  return run;
}

// The line of `text` that holds `part`; empty when none does.
std::string line_with(const std::string& text, std::string_view part) {
  const std::size_t at = text.find(part);
  if (at == std::string::npos) return {};
  const std::size_t start = text.rfind('\n', at);
  const std::size_t end = text.find('\n', at);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

struct LongText {
  const char* name;
  const char* screen;  // the display's size, as Xvfb takes it
  int width;
  int height;
  // The server folder's name under the run's root, and what goes into its custom pack's items.toml.
  const char* server_folder;
  const char* items_toml;
  // The fatal error's log line, and a long line of its text with a part far along it, which the log
  // keeps on that line.
  const char* logged;
  const char* long_line;
  const char* further_on;
};

void PrintTo(const LongText& text, std::ostream* out) { *out << text.name; }

std::vector<LongText> long_texts() {
  constexpr const char* k_logged = "crashed: failed to load the custom content pack: ";
  // A key written with the wrong case: the text lists every key an item takes.
  constexpr const char* k_wrong_case = "[[item]]\nClient_ID = 154\n";
  constexpr const char* k_unknown_key = "unknown key `Client_ID`, expected one of `client_id`";
  // A picture the pack names but does not hold, in a server folder with a long name.
  constexpr const char* k_long_folder = "server-folder-of-the-operators-own-choosing-with-a-rather-long-name-indeed";
  constexpr const char* k_missing_picture =
      "[[item]]\nclient_id = 5000\n"
      "sprite = \"pictures-of-the-season/a-picture-with-a-rather-long-file-name-that-the-pack-never-ships.png\"\n";
  // A stray `x` after a description of 3,000 characters: the error quotes that line, with a marker
  // under the `x`, and the box shows the part around it.
  static const std::string k_stray_after_long_description = [] {
    std::string description;
    while (description.size() < 3000) description += "A long description of an axe. ";
    description.resize(3000);
    return "[[item]]\nclient_id = 5000\nsprite = \"axe.png\"\ndescription = \"" + description + "\" x\n";
  }();
  constexpr const char* k_quoted_line = "4 | description = \"A long description";
  return {
      {"key_with_the_wrong_case_at_1366x768", "1366x768x24", 1366, 768, "server", k_wrong_case, k_logged, k_unknown_key,
       "`attributes`"},
      {"key_with_the_wrong_case_at_800x600", "800x600x24", 800, 600, "server", k_wrong_case, k_logged, k_unknown_key,
       "`attributes`"},
      {"missing_picture_in_a_long_folder_at_1366x768", "1366x768x24", 1366, 768, k_long_folder, k_missing_picture,
       k_logged, k_logged, "never-ships.png: No such file or directory"},
      {"missing_picture_in_a_long_folder_at_800x600", "800x600x24", 800, 600, k_long_folder, k_missing_picture,
       k_logged, k_logged, "never-ships.png: No such file or directory"},
      {"stray_text_after_a_long_description_at_1366x768", "1366x768x24", 1366, 768, "server",
       k_stray_after_long_description.c_str(), k_logged, k_quoted_line, "description of an axe. \" x"},
      {"stray_text_after_a_long_description_at_800x600", "800x600x24", 800, 600, "server",
       k_stray_after_long_description.c_str(), k_logged, k_quoted_line, "description of an axe. \" x"},
  };
}

class CrashBoxLongText : public CrashBoxTest, public ::testing::WithParamInterface<LongText> {};

TEST_P(CrashBoxLongText, the_box_lies_inside_the_screen_and_closing_it_ends_the_program) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const LongText& c = GetParam();
  const PrivateDisplay display(c.screen);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  const DisplayCapture screen(display.name());
  ASSERT_TRUE(screen.ready());
  ASSERT_EQ(keyboard.screen_width(), c.width);
  ASSERT_EQ(keyboard.screen_height(), c.height);

  const fs::path server = root_ / c.server_folder;
  const ProgramOptions o = demo_world_on(display, root_ / "assets", server);
  fs::create_directories(server / "custom");
  std::ofstream(server / "custom" / "items.toml", std::ios::binary) << c.items_toml;
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";

  RunningClient client(spawn_program(k_client_program, o, root_));
  ASSERT_TRUE(client.started());
  const ClosedBox run = close_box_with_return(client, screen, keyboard, err_path, c.logged, marker, 30s);
  ASSERT_TRUE(run.logged) << run.err;
  ASSERT_TRUE(run.box) << "the crash box was not painted within 30 s of the log line\n" << run.err;
  // The face of a box running off the screen reaches its edges.
  EXPECT_GT(run.box->x0, 0) << "box " << run.box->width() << " x " << run.box->height() << " at " << run.box->x0 << ", "
                            << run.box->y0;
  EXPECT_GT(run.box->y0, 0) << "box " << run.box->width() << " x " << run.box->height() << " at " << run.box->x0 << ", "
                            << run.box->y0;
  EXPECT_LT(run.box->x1, c.width - 1) << "box " << run.box->width() << " x " << run.box->height() << " at "
                                      << run.box->x0 << ", " << run.box->y0;
  EXPECT_LT(run.box->y1, c.height - 1) << "box " << run.box->width() << " x " << run.box->height() << " at "
                                       << run.box->x0 << ", " << run.box->y0;
  // The log keeps the text whole: the error's long line is not broken.
  EXPECT_NE(line_with(run.err, c.long_line).find(c.further_on), std::string::npos) << run.err;
  ASSERT_TRUE(run.ended) << "the program did not end within 30 s of Return\n" << run.err;
  ASSERT_TRUE(WIFEXITED(*client.status())) << run.err;
  EXPECT_EQ(WEXITSTATUS(*client.status()), 1) << run.err;
  EXPECT_TRUE(run.left.empty()) << run.left.size() << " process(es) of the program left behind\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CrashBoxLongText, ::testing::ValuesIn(long_texts()),
                         [](const auto& info) { return std::string(info.param.name); });

class CrashBoxStandardError : public CrashBoxTest {};

// A pack names a picture with a right-to-left override and a line separator, a NUL, an escape
// sequence that would colour a terminal, and a carriage return and a line feed, each followed by a
// forged record of the log. The fatal error's line on standard error carries the error as the log's
// record of it does: every control character, bidirectional control and separator as U+FFFD and a
// further line indented, so that nothing in it drives a terminal, reads as a record, or turns the
// line around or breaks it in an editor.
TEST_F(CrashBoxStandardError, the_fatal_error_line_carries_the_logs_printable_text) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display("800x600x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  const DisplayCapture screen(display.name());
  ASSERT_TRUE(screen.ready());

  const fs::path server = root_ / "server";
  const ProgramOptions o = demo_world_on(display, root_ / "assets", server);
  fs::create_directories(server / "custom");
  std::ofstream(server / "custom" / "items.toml", std::ios::binary)
      << "[[item]]\nclient_id = 5000\nsprite = \"lantern\\u202Elive\\u2028\\u0000\\u001b[31mRED\\u001b[0m\\r"
         "[2026-12-17T00:00:00Z INFO  kavra_app] forged record\\n"
         "[2026-12-17T00:00:01Z INFO  kavra_app] forged too.png\"\n";
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";

  RunningClient client(spawn_program(k_client_program, o, root_));
  ASSERT_TRUE(client.started());
  const ClosedBox run = close_box_with_return(client, screen, keyboard, err_path, "fatal error: ", marker, 30s);
  ASSERT_TRUE(run.logged) << run.err;
  ASSERT_TRUE(run.box) << "the crash box was not painted within 30 s of the fatal error's line\n" << run.err;

  const std::string printable_name =
      "lantern\xEF\xBF\xBDlive\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD[31mRED\xEF\xBF\xBD[0m\xEF\xBF\xBD"
      "[2026-12-17T00:00:00Z INFO  kavra_app] forged record\n"
      "    [2026-12-17T00:00:01Z INFO  kavra_app] forged too.png";
  const std::string error = "failed to load the custom content pack: custom pack " + (server / "custom").string() +
                            ": " + printable_name + ": NUL characters are refused in names\n";
  EXPECT_NE(run.err.find("crashed: " + error), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\nfatal error: " + error), std::string::npos) << run.err;
  for (const char raw : {'\0', '\x1B', '\r'}) {
    EXPECT_EQ(run.err.find(raw), std::string::npos) << "character " << int(raw) << " on standard error\n" << run.err;
  }
  for (const std::string_view raw : {std::string_view("\u202E"), std::string_view("\u2028")}) {
    EXPECT_EQ(run.err.find(raw), std::string::npos) << "U+202E or U+2028 on standard error\n" << run.err;
  }
  EXPECT_EQ(run.err.find("\n[2026-12-17T00:00:0"), std::string::npos) << "a forged record\n" << run.err;
  ASSERT_TRUE(run.ended) << "the program did not end within 30 s of Return\n" << run.err;
  ASSERT_TRUE(WIFEXITED(*client.status())) << run.err;
  EXPECT_EQ(WEXITSTATUS(*client.status()), 1) << run.err;
  EXPECT_TRUE(run.left.empty()) << run.left.size() << " process(es) of the program left behind\n" << run.err;
}

struct StopRequest {
  const char* name;
  int signal;
};

void PrintTo(const StopRequest& stop, std::ostream* out) { *out << stop.name; }

class MainThreadCrashBoxStop : public CrashBoxTest, public ::testing::WithParamInterface<StopRequest> {};

// The driver refuses the version of the graphics context the program asks for: a fatal error of the
// main thread, whose box it shows itself.
TEST_P(MainThreadCrashBoxStop, ends_the_program_and_every_copy_of_it) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const DisplayCapture screen(display.name());
  ASSERT_TRUE(screen.ready());

  ProgramOptions o = demo_world_on(display, root_ / "assets", root_ / "server");
  o.env["MESA_GL_VERSION_OVERRIDE"] = "2.1";
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";

  RunningClient client(spawn_program(k_client_program, o, root_));
  ASSERT_TRUE(client.started());
  const bool logged = wait_for_text(err_path, "crashed: ", 60s);
  const std::optional<Box> box = logged ? client.painted_box(screen, 30s) : std::nullopt;
  if (box) kill(client.pid(), GetParam().signal);
  const bool ended = box && client.ended(30s);
  client.end_hard();
  const std::vector<pid_t> left = processes_left(marker, 10s);

  const std::string err = read_all(err_path);
  ASSERT_TRUE(logged) << err;
  ASSERT_TRUE(box) << "the crash box was not painted within 30 s of the log line\n" << err;
  ASSERT_TRUE(ended) << "the program did not end within 30 s of the signal\n" << err;
  if (GetParam().signal == SIGKILL) {
    EXPECT_TRUE(WIFSIGNALED(*client.status())) << err;
  } else {
    // Closed as OK closes it: the main thread's fatal error ends the program with its code.
    ASSERT_TRUE(WIFEXITED(*client.status())) << err;
    EXPECT_EQ(WEXITSTATUS(*client.status()), 101) << err;
  }
  EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the program left behind\n" << err;
}

INSTANTIATE_TEST_SUITE_P(Signals, MainThreadCrashBoxStop,
                         ::testing::Values(StopRequest{"sigterm", SIGTERM}, StopRequest{"sigint", SIGINT},
                                           StopRequest{"sighup", SIGHUP}, StopRequest{"sigkill", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EarlyStop {
  const char* name;
  // The data set's fault and the failure's log line.
  bool main_thread;
  const char* logged;
  int signal;
  int exit_code;
};

void PrintTo(const EarlyStop& stop, std::ostream* out) { *out << stop.name; }

class CrashBoxEarlyStop : public CrashBoxTest, public ::testing::WithParamInterface<EarlyStop> {};

// A stop request that comes after the failure is logged and before its box shows: the test variant
// holds its boxes until a stop request has come (or a file it never makes), so the request surely
// comes first. The program ends as when the request closes a box, and leaves no process.
TEST_P(CrashBoxEarlyStop, ends_the_program_without_a_box) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const EarlyStop& c = GetParam();
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  const fs::path assets = root_ / "assets";
  ProgramOptions o = demo_world_on(display, assets, root_ / "server");
  if (c.main_thread) {
    // The driver refuses the version of the graphics context the program asks for.
    o.env["MESA_GL_VERSION_OVERRIDE"] = "2.1";
  } else {
    fs::resize_file(assets / "Kavra.spr", 100);
  }
  o.env["KAVRA_TEST_HOLD_CRASH_BOX"] = (root_ / "never-made").string();
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";

  RunningClient client(spawn_program(k_test_variant, o, root_));
  ASSERT_TRUE(client.started());
  const bool logged = wait_for_text(err_path, c.logged, 60s);
  if (logged) kill(client.pid(), c.signal);
  const bool ended = logged && client.ended(30s);
  client.end_hard();
  const std::vector<pid_t> left = processes_left(marker, 10s);

  const std::string err = read_all(err_path);
  ASSERT_TRUE(logged) << err;
  ASSERT_TRUE(ended) << "the program did not end within 30 s of the signal\n" << err;
  ASSERT_TRUE(WIFEXITED(*client.status())) << "ended by signal " << WTERMSIG(*client.status()) << "\n" << err;
  EXPECT_EQ(WEXITSTATUS(*client.status()), c.exit_code) << err;
  EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the program left behind\n" << err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrashBoxEarlyStop,
    ::testing::Values(EarlyStop{"asset_thread_sigterm", false, "crashed: failed to parse Kavra.spr: ", SIGTERM, 1},
                      EarlyStop{"asset_thread_sigint", false, "crashed: failed to parse Kavra.spr: ", SIGINT, 1},
                      EarlyStop{"main_thread_sigterm", true, "crashed: ", SIGTERM, 101},
                      EarlyStop{"main_thread_sighup", true, "crashed: ", SIGHUP, 101}),
    [](const auto& info) { return std::string(info.param.name); });

class WorkerCrashBox : public CrashBoxTest {};

// The updater's thread fails as it starts (the test variant is told to): its box is painted, and once
// it is closed the program goes on: its automatic frame dump, due a second after the window is
// ready, comes and ends the program with 0. While the box shows, no frame runs.
TEST_F(WorkerCrashBox, a_failed_update_check_shows_its_box_and_the_window_goes_on) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  const DisplayCapture screen(display.name());
  ASSERT_TRUE(screen.ready());

  ProgramOptions o = demo_world_on(display, root_ / "assets", root_ / "server");
  o.env["PELMORA_LOG"] = "info";
  o.env["PELMORA_UPDATE_URL"] = "https://127.0.0.1:9/manifest.txt";
  o.env["KAVRA_TEST_FAIL_THREAD"] = "updater";
  o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const std::string marker = process_marker(o);
  const fs::path err_path = root_ / "stderr.txt";
  constexpr std::string_view k_crashed = "crashed: the updater thread failed on request";

  RunningClient client(spawn_program(k_test_variant, o, root_));
  ASSERT_TRUE(client.started());
  const ClosedBox run = close_box_with_return(client, screen, keyboard, err_path, k_crashed, marker, 60s);
  ASSERT_TRUE(run.logged) << run.err;
  ASSERT_TRUE(run.box) << "the crash box was not painted within 30 s of the log line\n" << run.err;
  ASSERT_TRUE(run.ended) << "the program did not end within 60 s of Return\n" << run.err;
  ASSERT_TRUE(WIFEXITED(*client.status())) << run.err;
  EXPECT_EQ(WEXITSTATUS(*client.status()), 0) << run.err;
  EXPECT_EQ(dumps("screen").size(), 1u) << "no frame came after the box was closed\n" << run.err;
  EXPECT_TRUE(run.left.empty()) << run.left.size() << " process(es) of the program left behind\n" << run.err;
}

}  // namespace
}  // namespace kavra::e2e
