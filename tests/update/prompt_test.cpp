/*
 * Runs the updater's shared status through update_prompt and checks which prompt, if any, comes
 * out, then checks the wording and fraction of download progress. The first test uses one handle
 * for all its cases, so each set replaces the state before it and the broken mark has to come
 * last.
 */
#include "update/prompt.hpp"

#include <gtest/gtest.h>

namespace kavra::update {
namespace {

TEST(UpdatePromptCopy, ShowsEveryStateButUpToDateAndNothingWhenBroken) {
  UpdaterHandle h{"https://h/m", std::make_shared<SharedStatus>(), nullptr};
  UpdateManifest m;
  m.version = "0.9.6";
  m.patches.resize(3);
  struct Case {
    UpdateStatus status;
    std::optional<UpdatePrompt> prompt;
  };
  for (const Case& c :
       {Case{status::Checking{}, prompt::Checking{}}, Case{status::UpToDate{}, std::nullopt},
        Case{status::Available{m}, prompt::Available{"0.9.6"}}, Case{status::Needed{m}, prompt::Needed{"0.9.6"}},
        Case{status::Downloading{5, 10, "0.9.6"}, prompt::Downloading{5, 10, "0.9.6"}},
        Case{status::Installing{"0.9.6"}, prompt::Installing{"0.9.6"}},
        Case{status::Failed{"0.9.6", "Oops"}, prompt::Failed{"0.9.6", "Oops"}}}) {
    h.status->set(c.status);
    std::optional<UpdatePrompt> shown = update_prompt(h);
    // An assertion rather than an expectation: the next check dereferences c.prompt, which must
    // hold a value whenever shown does.
    ASSERT_EQ(shown.has_value(), c.prompt.has_value());
    if (shown) {
      // Compares only which alternative is held; the byte counts and the failure text are checked
      // below.
      EXPECT_EQ(shown->index(), c.prompt->index());
    }
    if (const auto* d = shown ? std::get_if<prompt::Downloading>(&*shown) : nullptr) {
      EXPECT_EQ(d->done, 5u);
      EXPECT_EQ(d->total, 10u);
    }
    if (const auto* f = shown ? std::get_if<prompt::Failed>(&*shown) : nullptr) {
      EXPECT_EQ(f->message, "Oops");
    }
  }
  // The last status set was Failed, which does give a prompt, so the empty result here comes from
  // the broken mark alone.
  h.status->mark_broken();
  EXPECT_EQ(update_prompt(h), std::nullopt);
}

TEST(UpdatePromptCopy, ProgressTextHasOneDecimalAndTheFractionStopsAtOne) {
  // One MB is 1048576 bytes: 12900000 / 1048576 = 12.302, shown as 12.3. A total of zero drops the
  // "of" part.
  EXPECT_EQ(download_amount_text(0, 12900000), "0.0 of 12.3 MB");
  EXPECT_EQ(download_amount_text(1048576, 0), "1.0 MB");
  EXPECT_EQ(download_amount_text(0, 0), "0.0 MB");
  EXPECT_FLOAT_EQ(download_fraction(0, 12900000), 0.0f);
  EXPECT_FLOAT_EQ(download_fraction(6450000, 12900000), 0.5f);
  // 20 / 10 would be 2 and is capped at 1; a zero total gives 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(download_fraction(20, 10), 1.0f);
  EXPECT_FLOAT_EQ(download_fraction(5, 0), 0.0f);
}

}  // namespace
}  // namespace kavra::update
