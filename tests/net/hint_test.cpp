/*
 * Feeds small message bodies to parse_hint and checks both the event it yields and what it logs.
 * Bodies for actions 1 and 2 come from shared builders, while the bad ones are spelled out in
 * place. The log tells the two failures apart: running out of bytes is silent, an unknown action
 * warns.
 */
#include "net/hint_reader.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "net/events.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

using test::read_payload;
using test::run_reader;
using test::WireBuilder;

TEST(Hint, ActionOneShowsAHint) {
  auto shown = read_payload<ev::HintShown>(parse_hint, test::hint_shown_body());
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, (ev::HintShown{7, "Walking", "Use the arrow keys."}));
}

TEST(Hint, ActionTwoRemovesAHint) {
  auto removed = read_payload<ev::HintRemoved>(parse_hint, test::hint_removed_body());
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->hint_id, 7);
}

TEST(Hint, AnEmptyOrShortMessageYieldsNothingAndLogsNothing) {
  log::CaptureLog capture;
  // The second body promises a text of 3 bytes and ends after one; the third ends inside the
  // two-byte hint id.
  for (const test::ByteVec& body : {test::ByteVec{}, test::ByteVec{1, 7, 0, 3, 0, 'a'}, test::ByteVec{2, 7}}) {
    EXPECT_FALSE(run_reader(parse_hint, body).has_value());
  }
  EXPECT_TRUE(capture.records().empty());
}

TEST(Hint, AnUnknownActionWarnsAndYieldsNothing) {
  for (std::uint8_t action : {0, 3, 255}) {
    // Each action gets its own capture, so the count of one record below belongs to that action
    // alone.
    log::CaptureLog capture;
    EXPECT_FALSE(run_reader(parse_hint, WireBuilder().u8(action).u16(7)).has_value());
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].target, "kavra_net::hint");
    EXPECT_EQ(records[0].message, fmt::format("0xEF: unknown hint action {}", action));
  }
}

}  // namespace
}  // namespace kavra::net
