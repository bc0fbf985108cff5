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
};

TEST(UpdateAnswers, EachAnswerStartsItsOperationAndFourSetsTheQuitFlag) {
  struct Case {
    update::UpdateAction answer;
    std::vector<std::string> calls;
    bool quit;
  };
  const Case cases[] = {
      {update::UpdateAction::None, {}, false},
      {update::UpdateAction::TryAgain, {"retry"}, false},
      {update::UpdateAction::Download, {"download"}, false},
      {update::UpdateAction::Decline, {"decline"}, false},
      {update::UpdateAction::Quit, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    RecordingUpdater updater;
    bool quit = false;
    answer_update(updater, c.answer, quit);
    EXPECT_EQ(updater.calls, c.calls);
    EXPECT_EQ(quit, c.quit);
  }
}

struct TextWindow {
  std::uint32_t window_id = 0;
};

TEST(TextWindowAnswers, SaveWritesOnceAndDropsTheStateCloseOnlyDrops) {
  test::RecordingNetClient net;
  std::optional<TextWindow> state = TextWindow{77};
  answer_text_window(net.client(), state, text_window_answer::Save{"dear diary"});
  EXPECT_FALSE(state);
  auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& write = std::get<net::cmd::WriteText>(sent[0]);
  EXPECT_EQ(write.window_id, 77u);
  EXPECT_EQ(write.text, "dear diary");

  state = TextWindow{78};
  answer_text_window(net.client(), state, TextWindowAnswer{});
  EXPECT_TRUE(state) << "no answer keeps the window";
  answer_text_window(net.client(), state, text_window_answer::Close{});
  EXPECT_FALSE(state);
  EXPECT_TRUE(net.take_sent().empty());
}

TEST(CyclopediaAnswers, KindNineSetsTheMapPreviewAndTheListIsSent) {
  test::RecordingNetClient net;
  std::vector<CyclopediaRequest> requests = {
      {0, net::cyclopedia_query::ListBestiary{}, std::nullopt},
      {9, net::cyclopedia_query::ListQuests{}, core::Position{100, 200, 7}},
      {10, net::cyclopedia_query::ListTitles{}, std::nullopt}};
  std::optional<core::Position> preview;
  answer_cyclopedia(net.client(), requests, preview);
  EXPECT_EQ(preview, (core::Position{100, 200, 7}));
  const auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<net::cyclopedia_query::ListBestiary>(
      std::get<net::cmd::CyclopediaRequest>(sent[0]).request));
  EXPECT_TRUE(std::holds_alternative<net::cyclopedia_query::ListTitles>(
      std::get<net::cmd::CyclopediaRequest>(sent[1]).request));
}

TEST(HintAnswers, TwoHintsReadSendTwoRequestsInOrder) {
  test::RecordingNetClient net;
  const std::vector<std::uint16_t> read = {12, 5};
  answer_hints(net.client(), read);
  const auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<net::cmd::HintRead>(sent[0]).hint_id, 12);
  EXPECT_EQ(std::get<net::cmd::HintRead>(sent[1]).hint_id, 5);
}

}  // namespace
}  // namespace kavra::app::windows
