// The answers of the update, text, cyclopedia and hints windows turned into requests.
#include "app/windows/game_view_answers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/ui_driver.hpp"
#include "update/status.hpp"
#include "update/updater.hpp"

namespace kavra::app::windows {
namespace {

// Checks how an answer from the update window becomes calls on an UpdateOperations. answer_update
// first drives a recorder that appends one word per call, so each answer is compared with an exact
// list. It then drives HandleUpdater, whose effect is read from the status object that the handle
// shares.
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
    // A fresh recorder per case keeps earlier calls out of the list. Comparing whole vectors also
    // catches an extra call, and None must leave the list empty.
    RecordingUpdater updater;
    answer_update(updater, c.answer);
    EXPECT_EQ(updater.calls, c.calls);
  }
}

TEST(UpdateAnswers, TheProcessUpdaterActsOnItsHandleAndOnNothingWithoutOne) {
  update::UpdaterHandle h{"https://127.0.0.1:1/m", std::make_shared<update::SharedStatus>(), nullptr};
  update::UpdateManifest m;
  m.version = "0.9.6";
  h.status->set(update::status::Available{m});
  // Built over a null handle, so both answers below must return without touching one, and the
  // status held by h stays Available.
  HandleUpdater none(nullptr);
  answer_update(none, update::UpdateAction::Decline);
  answer_update(none, update::UpdateAction::Download);
  EXPECT_TRUE(std::holds_alternative<update::status::Available>(*h.status->copy()));
  HandleUpdater process(&h);
  answer_update(process, update::UpdateAction::None);
  // Checking that None changes nothing first means the later switch to Needed can only come from
  // Decline.
  EXPECT_TRUE(std::holds_alternative<update::status::Available>(*h.status->copy()));
  // "Cancel" does not let the player in: the update becomes needed.
  answer_update(process, update::UpdateAction::Decline);
  EXPECT_TRUE(std::holds_alternative<update::status::Needed>(*h.status->copy()));
}

}  // namespace
}  // namespace kavra::app::windows
