/*
 * Exercises the functions that edit a HintStore, an ordered sequence of hints in which an id may
 * occur more than once. A test fills a store, changes it, then compares ids, entries or the unread
 * count. The functions choose their target differently when an id repeats: an upsert takes the
 * first match, marking takes the first unread match, and removal takes all matches.
 */
#include "core/hint_store.hpp"

#include <gtest/gtest.h>

namespace kavra::core {
namespace {

// A store of (id, read) entries titled after their position.
HintStore store_of(std::initializer_list<std::pair<std::uint16_t, bool>> entries) {
  HintStore store;
  // The title uses the size before the push, so the first entry is "t0" and the second "t1". This
  // tells entries with the same id apart.
  for (auto [id, read] : entries) store.push_back(Hint{"t" + std::to_string(store.size()), "x", id, read});
  return store;
}

std::vector<std::uint16_t> ids(const HintStore& store) {
  std::vector<std::uint16_t> out;
  for (const Hint& h : store) out.push_back(h.id);
  return out;
}

TEST(HintStore, UpsertAppendsAnUnreadHint) {
  HintStore store;
  upsert_hint(store, 7, "Walking", "Use the arrow keys.");
  upsert_hint(store, 3, "Talking", "Press Enter.");
  EXPECT_EQ(store, (HintStore{{"Walking", "Use the arrow keys.", 7, false}, {"Talking", "Press Enter.", 3, false}}));
  EXPECT_EQ(unread_hint_count(store), 2u);
}

TEST(HintStore, ReShowingAReadHintReplacesItsTextsInPlaceAndMakesItUnread) {
  HintStore store = store_of({{5, true}, {7, true}, {9, false}});
  EXPECT_EQ(unread_hint_count(store), 1u);
  // Before this call only hint 9 is unread. Hint 7 becomes unread again without moving, so the
  // count goes from 1 to 2.
  upsert_hint(store, 7, "New title", "New text");
  EXPECT_EQ(ids(store), (std::vector<std::uint16_t>{5, 7, 9}));
  EXPECT_EQ(store[1], (Hint{"New title", "New text", 7, false}));
  EXPECT_EQ(unread_hint_count(store), 2u);
}

TEST(HintStore, UpsertWithARepeatedIdTouchesOnlyTheFirst) {
  HintStore store = store_of({{3, true}, {3, true}});
  upsert_hint(store, 3, "a", "b");
  EXPECT_FALSE(store[0].read);
  EXPECT_EQ(store[0].title, "a");
  EXPECT_TRUE(store[1].read);
  EXPECT_EQ(store[1].title, "t1");
}

TEST(HintStore, MarkReadMarksTheFirstUnreadHintWithTheId) {
  HintStore store = store_of({{3, true}, {4, false}, {3, false}});
  // Entry 0 has the id too but is already read, so the call passes over it and marks entry 2.
  EXPECT_TRUE(mark_hint_read(store, 3));
  EXPECT_TRUE(store[2].read);
  EXPECT_FALSE(store[1].read);
  EXPECT_FALSE(mark_hint_read(store, 3));  // every hint 3 is read now
  EXPECT_FALSE(mark_hint_read(store, 8));  // no hint 8
  EXPECT_EQ(unread_hint_count(store), 1u);
}

TEST(HintStore, MarkReadWithTwoUnreadDuplicatesMarksOneAtATime) {
  HintStore store = store_of({{3, false}, {3, false}});
  EXPECT_TRUE(mark_hint_read(store, 3));
  EXPECT_TRUE(store[0].read);
  EXPECT_FALSE(store[1].read);
  EXPECT_TRUE(mark_hint_read(store, 3));
  EXPECT_FALSE(mark_hint_read(store, 3));
}

TEST(HintStore, RemoveTakesEveryHintWithTheIdAndKeepsTheOrder) {
  HintStore store = store_of({{3, false}, {1, false}, {3, true}, {2, false}});
  remove_hint(store, 3);
  EXPECT_EQ(ids(store), (std::vector<std::uint16_t>{1, 2}));
  // Removing an id that no hint has leaves the store as it was.
  remove_hint(store, 9);
  EXPECT_EQ(ids(store), (std::vector<std::uint16_t>{1, 2}));
}

TEST(HintStore, ClearEmptiesTheStore) {
  HintStore store = store_of({{1, false}, {2, true}});
  clear_hints(store);
  EXPECT_TRUE(store.empty());
  EXPECT_EQ(unread_hint_count(store), 0u);
}

}  // namespace
}  // namespace kavra::core
