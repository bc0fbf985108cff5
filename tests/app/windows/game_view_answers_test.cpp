// The answers of the update, text, cyclopedia and hints windows turned into requests.
#include "app/windows/game_view_answers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

struct RecordingUpdater final : UpdateOperations {
  std::vector<std::string> calls;
  void retry_check() override { calls.push_back("retry"); }
  void start_download() override { calls.push_back("download"); }
  void decline() override { calls.push_back("decline"); }
  void exit_now() override { calls.push_back("exit"); }
};

TEST(UpdateAnswers, EachAnswerStartsItsOperationAndFourEndsTheProcess) {
  struct Case {
    update::UpdateAction answer;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {update::UpdateAction::None, {}},
      {update::UpdateAction::TryAgain, {"retry"}},
      {update::UpdateAction::Download, {"download"}},
      {update::UpdateAction::Decline, {"decline"}},
      {update::UpdateAction::Quit, {"exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    RecordingUpdater updater;
    answer_update(updater, c.answer);
    EXPECT_EQ(updater.calls, c.calls);
  }
}

}  // namespace
}  // namespace kavra::app::windows
