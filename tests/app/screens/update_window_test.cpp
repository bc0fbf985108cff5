// The update window driven through the headless toolkit driver, the way a frame runs it: the
// status copied on the login screen, the window in the screen's place while there is something
// to show, and its answer carried out on an updater handle.

#include "app/screens/update_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/update_status_copy.hpp"
#include "app/screens/login_window.hpp"
#include "tests/app/screens/screen_layer.hpp"
#include "tests/support/local_https_server.hpp"
#include "tests/support/test_ca.hpp"
#include "tests/support/ui_driver.hpp"
#include "tests/update/wait.hpp"
#include "update/prompt.hpp"
#include "update/status.hpp"

namespace kavra::app {
namespace {

namespace status = update::status;
namespace prompt = update::prompt;
using update::UpdaterHandle;

// Tests here set an UpdateStatus on a shared handle, run frames and ask the driver which widgets
// exist, where they lie and which answers came back. In a frame the fixture's body turns the
// status into an optional prompt, draws the current screen's layer with it and records an answer
// other than None, while quitting becomes a count. The body reads the fixture's members anew in
// each frame, so a test changes them first and runs frames afterwards. One test puts a direct call
// of draw_update_window in place of that body, and the last one gives the handle a local server so
// that a real check can run.
update::UpdateManifest manifest(std::string version) {
  update::UpdateManifest m;
  m.version = std::move(version);
  return m;
}

// One frame's worth of the frame's work: copy, draw, act.
class UpdateWindow : public ::testing::Test {
 protected:
  // The process's updater, whose "Exit" is counted instead of ending the test.
  struct Updater final : windows::HandleUpdater {
    // Both the base and the frame's status copy get the same handle, so an answer other than
    // quitting acts on the status that the next frame copies.
    Updater(const UpdaterHandle* handle, int& quits) : HandleUpdater(handle), quits(quits) {}
    void exit_now() override { ++quits; }
    // A reference, because the body builds a new Updater in each frame and the count has to
    // outlive it.
    int& quits;
  };

  void SetUp() override {
    driver.set_body([this] {
      // The copy is taken before the draw, so what an answer does to the status shows in the next
      // frame at the earliest. That is why tests run one more frame after a click before they look
      // at the window.
      const std::optional<update::UpdatePrompt> copy = update_status_copy(screen, handle_ptr);
      Updater updater(handle_ptr, quits);
      const UpdateAction answer =
          testing::show_screen_layer(driver.fonts(), {screen, copy, release_notes, intents, &updater});
      // Frames without a press answer None. Leaving those out lets a test compare with a
      // one-element list, which also proves that one click answers once.
      if (answer != UpdateAction::None) answers.push_back(answer);
    });
  }

  void show(update::UpdateStatus s) {
    handle.status->set(std::move(s));
    driver.frame(2);
  }

  test::UiDriver driver;
  Screen screen = LoginForm{};
  // The null services are enough while a test sets the status by hand. The test that starts a real
  // check assigns a handle with a server and services first.
  UpdaterHandle handle{"https://127.0.0.1:1/manifest.txt", std::make_shared<update::SharedStatus>(), nullptr};
  // Kept apart from the handle so that a test can take the updater away with a null pointer while
  // show() still has a status to write to.
  const UpdaterHandle* handle_ptr = &handle;
  std::vector<UiIntent> intents;
  std::optional<ui::ChangelogState> release_notes;
  std::vector<UpdateAction> answers;
  int quits = 0;
};

TEST_F(UpdateWindow, NothingToSayNoUpdaterOrAnotherScreenLeavesTheLoginPanel) {
  struct Case {
    const char* name;
    update::UpdateStatus status;
    bool with_handle;
    bool login_screen;
  };
  // The second and third rows use Checking, which does draw the window further down, so the
  // missing handle or the other screen must be what hides it.
  for (const Case& c :
       {Case{"up to date", status::UpToDate{}, true, true}, Case{"no updater", status::Checking{}, false, true},
        Case{"characters screen", status::Checking{}, true, false}}) {
    SCOPED_TRACE(c.name);
    handle_ptr = c.with_handle ? &handle : nullptr;
    screen = c.login_screen ? Screen{LoginForm{}} : Screen{CharacterScreen{}};
    show(c.status);
    EXPECT_FALSE(driver.has_widget("##update_panel"));
    EXPECT_EQ(driver.has_widget("##login_panel"), c.login_screen);
  }
  // The same updater, once it has something to say, replaces the login panel.
  handle_ptr = &handle;
  // The last row left the character screen in place, where the window would stay hidden.
  screen = LoginForm{};
  show(status::Checking{});
  EXPECT_TRUE(driver.has_widget("##update_panel"));
  EXPECT_FALSE(driver.has_widget("##login_panel"));
  EXPECT_TRUE(driver.has_widget("Checking for updates..."));
  EXPECT_TRUE(driver.has_widget("Pelmora Zoruvi"));
}

TEST_F(UpdateWindow, EachStateShowsItsHeadingTextsAndButtonsTopToBottom) {
  struct Case {
    update::UpdateStatus status;
    std::vector<std::string> lines;  // heading first, in drawing order
    std::vector<std::string> buttons;
  };
  // The amounts are in units of 1024 × 1024 bytes: 12,900,000 / 1,048,576 is 12.30, shown as "12.3
  // MB". With a total of 0 the "of" part is dropped and the received amount stands alone.
  const std::vector<Case> cases = {
      {status::Available{manifest("0.9.6")},
       {"Update available", "Your client needs to be updated to version 0.9.6.",
        "The game will download it, install it and reopen."},
       {"OK", "Cancel"}},
      {status::Needed{manifest("0.9.6")},
       {"Update needed", "Version 0.9.6 is required to play. Update to enter the game."},
       {"Update", "Exit"}},
      {status::Downloading{0, 12'900'000, "0.9.6"}, {"Updating", "Downloading version 0.9.6.", "0.0 of 12.3 MB"}, {}},
      {status::Downloading{0, 0, "0.9.6"}, {"Updating", "Downloading version 0.9.6.", "0.0 MB"}, {}},
      {status::Installing{"0.9.6"}, {"Updating", "Installing version 0.9.6. The game will reopen."}, {}},
      {status::Failed{"0.9.6", "The downloaded file is damaged. Try again."},
       {"Update needed", "Version 0.9.6 is required to play, and it could not be installed.",
        "The downloaded file is damaged. Try again."},
       {"Try again"}},
  };
  // Going through all the labels rather than the row's own also catches a button left over from
  // another state.
  const std::vector<std::string> every_button = {"OK", "Cancel", "Update", "Exit", "Try again"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front() + " / " + c.lines.back());
    show(c.status);
    // Starts above the screen's top edge, so the first line passes even at y = 0.
    float last_top = -1.0f;
    for (const std::string& line : c.lines) {
      const test::WidgetRect rect = driver.widget(line);
      EXPECT_GT(rect.min.y, last_top) << line;
      last_top = rect.min.y;
    }
    for (const std::string& button : every_button) {
      const bool wanted = std::find(c.buttons.begin(), c.buttons.end(), button) != c.buttons.end();
      EXPECT_EQ(driver.has_widget(button), wanted) << button;
      if (wanted) {
        // After the loop over the lines, last_top is the top of the lowest text. Buttons are held
        // against that and not against each other, as a pair shares one row.
        EXPECT_GT(driver.widget(button).min.y, last_top) << button;
      }
    }
  }
}

TEST_F(UpdateWindow, ButtonsSitFromTheBodysRightEdgeAtTheirSizes) {
  struct Case {
    update::UpdateStatus status;
    const char* right;
    const char* left;  // may be null
    // Varies because "Try again" is 100 wide and stands alone, while the paired buttons are 80
    // each.
    float right_width;
  };
  for (const Case& c : {Case{status::Available{manifest("0.9.6")}, "Cancel", "OK", 80.0f},
                        Case{status::Needed{manifest("0.9.6")}, "Exit", "Update", 80.0f},
                        Case{status::Failed{"0.9.6", "Oops"}, "Try again", nullptr, 100.0f}}) {
    SCOPED_TRACE(c.right);
    show(c.status);
    const test::WidgetRect panel = driver.widget("##update_panel");
    const test::WidgetRect right = driver.widget(c.right);
    EXPECT_FLOAT_EQ(right.max.x - right.min.x, c.right_width);
    EXPECT_FLOAT_EQ(right.max.y - right.min.y, 30.0f);
    // The body is 340 points wide between the panel's 18-point margins.
    EXPECT_NEAR(right.max.x, panel.max.x - 18.0f, 0.5f);
    // The failed state has a single button, so there is no left one to look up. For a pair, equal
    // tops and a left edge that ends before the right one begins mean one row without overlap.
    if (c.left != nullptr) {
      const test::WidgetRect left = driver.widget(c.left);
      EXPECT_FLOAT_EQ(left.max.x - left.min.x, 80.0f);
      EXPECT_LT(left.max.x, right.min.x);
      EXPECT_FLOAT_EQ(left.min.y, right.min.y);
    }
  }
}

TEST_F(UpdateWindow, ThePanelSitsWhereTheLoginPanelDoes) {
  show(status::Checking{});
  // The two functions are compared with each other first, then the drawn panel with the function's
  // result. Without the second step the window could be drawn elsewhere and the test would still
  // pass.
  const ui::Vec2f centre = update_panel_centre(1920.0f, 1080.0f);
  const ui::Vec2f login = login_panel_centre(1920.0f, 1080.0f);
  EXPECT_FLOAT_EQ(centre.x, login.x);
  EXPECT_FLOAT_EQ(centre.y, login.y);
  const ImVec2 drawn = driver.widget("##update_panel").centre();
  EXPECT_NEAR(drawn.x, centre.x, 1.0f);
  EXPECT_NEAR(drawn.y, centre.y, 1.0f);
  EXPECT_TRUE(driver.has_widget("Pelmora Zoruvi 0.9.5"));
}

// Prompts go straight to the drawing function here, with no status copy and no updater, so the
// answers are checked without being carried out.
TEST_F(UpdateWindow, EachButtonGivesItsAnswer) {
  struct Case {
    update::UpdatePrompt prompt;
    const char* button;
    UpdateAction answer;
  };
  for (const Case& c : {Case{prompt::Available{"0.9.6"}, "Cancel", UpdateAction::Decline},
                        Case{prompt::Available{"0.9.6"}, "OK", UpdateAction::Download},
                        Case{prompt::Needed{"0.9.6"}, "Update", UpdateAction::Download},
                        Case{prompt::Needed{"0.9.6"}, "Exit", UpdateAction::Quit},
                        Case{prompt::Failed{"0.9.6", "Oops"}, "Try again", UpdateAction::TryAgain}}) {
    SCOPED_TRACE(c.button);
    // Without this the second row would find two answers, its own after the first row's.
    answers.clear();
    // The body refers to the loop's current row, so each turn has to set it again before running a
    // frame.
    driver.set_body([&] {
      const UpdateAction answer = draw_update_window(driver.fonts(), c.prompt);
      if (answer != UpdateAction::None) answers.push_back(answer);
    });
    driver.frame(2);
    driver.click(c.button);
    EXPECT_EQ(answers, std::vector<UpdateAction>{c.answer});
  }
}

// Declining turns the Available prompt into the Needed one: "Cancel" gives way to "Exit" and
// "Update", and the login panel stays away.
TEST_F(UpdateWindow, CancelDoesNotLetThePlayerInButAsksAgainAsNeeded) {
  show(status::Available{manifest("0.9.6")});
  driver.click("Cancel");
  driver.frame();
  EXPECT_EQ(answers, std::vector<UpdateAction>{UpdateAction::Decline});
  EXPECT_TRUE(driver.has_widget("Update needed"));
  EXPECT_TRUE(driver.has_widget("Exit"));
  EXPECT_TRUE(driver.has_widget("Update"));
  EXPECT_FALSE(driver.has_widget("Cancel"));
  EXPECT_FALSE(driver.has_widget("##login_panel"));

  driver.click("Exit");
  // Follows the whole path from the button through the Quit answer to exit_now on the frame's
  // Updater.
  EXPECT_EQ(quits, 1);
}

TEST_F(UpdateWindow, TryAgainStartsANewCheckThatTheWindowShows) {
  // The server holds the manifest's reply, so the new check is still running when the frame
  // after the click copies the status.
  const test::TestCa ca = test::TestCa::generate();
  auto server = std::make_unique<test::LocalHttpsServer>(ca.issue_server({}, {"127.0.0.1"}));
  test::HttpReply held;
  held.stall = true;
  server->route("/manifest.txt", held);
  auto services = std::make_shared<update::UpdateServices>();
  // The test's authority becomes the trust anchor, so the connection to the local server can be
  // verified.
  services->trust.anchors_pem = ca.cert_pem();
  // Assigned into the same object that handle_ptr points to, so the body uses the new address and
  // status. It has to come before show(), which would otherwise write to the old status.
  handle = UpdaterHandle{server->url("/manifest.txt"), std::make_shared<update::SharedStatus>(), services};

  show(status::Failed{"0.9.6", "The downloaded file is damaged. Try again."});
  EXPECT_TRUE(driver.has_widget("Update needed"));
  driver.click("Try again");
  driver.frame();
  EXPECT_EQ(answers, std::vector<UpdateAction>{UpdateAction::TryAgain});
  EXPECT_TRUE(driver.has_widget("Checking for updates..."));
  EXPECT_FALSE(driver.has_widget("Try again"));

  // Stopping the server ends the check; the test waits for its thread to let go of the status.
  server.reset();
  // The running check shares ownership of the status. A count of 1 means that the handle's own
  // pointer is the last one left, so the check no longer touches it.
  EXPECT_TRUE(update::testing::wait_until([&] { return handle.status.use_count() == 1; }));
}

}  // namespace
}  // namespace kavra::app
