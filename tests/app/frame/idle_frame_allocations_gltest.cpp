// An idle frame of the game allocates nothing, in whole frames of an application state in the game at
// 1280 × 720: with the HUD alone, and with each large window open over it as the server fills it (the
// Store with its balance and a page of offers, the Guild window inside a guild of twenty with a
// member selected, the Cyclopedia's bestiary with a page of creatures). Texts that pass the length a
// string keeps without storage of its own (names, prices and counts) make every per-frame copy and
// text show up.
//
// This program's global operator new counts what the test's own thread allocates while a counted
// phase runs, and the toolkit's allocator is a counting one for these tests. Every phase of the frame
// is counted but the render passes and the frame dump: the GPU layer records its commands in storage
// of their own in every frame.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace {

// The allocations of this thread while `counting`.
thread_local bool counting = false;
thread_local std::uint64_t counted = 0;

void* counted_alloc(std::size_t size) {
  if (counting) ++counted;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
  if (counting) ++counted;
  const auto a = static_cast<std::size_t>(align);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* counted_toolkit_alloc(std::size_t size, void*) {
  if (counting) ++counted;
  return std::malloc(size);
}

void toolkit_free(void* p, void*) { std::free(p); }

}  // namespace

// Every new of this program counts.
#include "tests/support/counted_new.hpp"

namespace kavra::app {
namespace {

// The program's phases, with what each phase before the render passes allocates counted.
class CountingPhases final : public FramePhases {
 public:
  explicit CountingPhases(App& app) : phases_(app) {}
  void run(FramePhase phase, FrameScratch& scratch) override {
    counting = phase != FramePhase::RenderPasses && phase != FramePhase::FrameDump;
    phases_.run(phase, scratch);
    counting = false;
  }
  bool death_dialog_open() const override { return phases_.death_dialog_open(); }

 private:
  AppFramePhases phases_;
};

enum class LargeWindow { None, Store, Guild, Cyclopedia };

struct IdleCase {
  const char* name;
  LargeWindow window;
  // A widget the open window draws.
  const char* shown;
};

void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }

class IdleFrame : public testing::SessionAppGlTest, public ::testing::WithParamInterface<IdleCase> {
 protected:
  void SetUp() override {
    ImGui::GetAllocatorFunctions(&toolkit_alloc_, &toolkit_free_, &toolkit_user_data_);
    ImGui::SetAllocatorFunctions(counted_toolkit_alloc, toolkit_free);
    testing::SessionAppGlTest::SetUp();
  }
  void TearDown() override {
    testing::SessionAppGlTest::TearDown();
    ImGui::SetAllocatorFunctions(toolkit_alloc_, toolkit_free_, toolkit_user_data_);
  }

  // Opens the window as the player does, once the server has sent what it shows.
  void open(LargeWindow window) {
    switch (window) {
      case LargeWindow::None:
        break;
      case LargeWindow::Store: {
        driver().click("Store");
        session_->events.send(net::ev::CoinBalance{1'234'567'890, 40'000});
        net::StoreOffers offers;
        for (std::uint16_t n = 0; n < 12; ++n) {
          offers.offers.push_back(net::StoreOffer{.category = "Services and their costs",
                                                  .name = "Service of the store " + std::to_string(n),
                                                  .description = "What the service does for the character.",
                                                  .price = 12'345'678,
                                                  .offer_id = n,
                                                  .icon_item_id = 100,
                                                  .kind = 0});
        }
        session_->events.send(net::ev::StoreOffers{offers});
        break;
      }
      case LargeWindow::Guild: {
        std::vector<ui::GuildMember> members;
        for (std::uint16_t n = 0; n < 20; ++n) {
          members.push_back(guild_fixture::member("Member of the guild " + std::to_string(n), n == 0 ? 3 : 1,
                                                  static_cast<std::uint16_t>(20 + n), n % 2 == 0));
        }
        session_->events.send(
            net::ev::GuildInfo{guild_fixture::guild(3, members, "Meet at dusk.", {"An invited character"})});
        driver().frame(2);
        driver().click("Guild");
        driver().frame(2);
        driver().click("member Member of the guild 1");
        break;
      }
      case LargeWindow::Cyclopedia: {
        driver().click("Cyclopedia");
        std::vector<net::BestiaryEntry> entries;
        for (std::uint32_t n = 0; n < 40; ++n) {
          net::BestiaryEntry entry;
          entry.name = "Creature of the cave " + std::to_string(n);
          entry.kills = n * 700;
          entry.kills_to_complete = 10'000;
          entries.push_back(entry);
        }
        session_->events.send(net::ev::BestiaryList{entries});
        break;
      }
    }
    driver().frame(3);
  }

  // What one whole idle frame of the program allocates before its render passes.
  std::uint64_t frame_allocations() {
    CountingPhases phases(app());
    FrameScratch scratch;
    counted = 0;
    run_frame(phases, scratch);
    app().frame_input.end_frame();
    return counted;
  }

 private:
  ImGuiMemAllocFunc toolkit_alloc_ = nullptr;
  ImGuiMemFreeFunc toolkit_free_ = nullptr;
  void* toolkit_user_data_ = nullptr;
};

TEST_P(IdleFrame, the_second_idle_frame_allocates_nothing) {
  ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  ASSERT_NO_FATAL_FAILURE(open(GetParam().window));
  ASSERT_TRUE(driver().has_widget(GetParam().shown)) << GetParam().shown << " not drawn";
  // The first frame without the test driver's notes lets every kept list reach its size.
  frame_allocations();
  EXPECT_EQ(frame_allocations(), 0u);
}

const IdleCase k_idle_cases[] = {
    {"hud", LargeWindow::None, "Store"},
    {"store", LargeWindow::Store, "buy 11"},
    // The selected member's buttons.
    {"guild", LargeWindow::Guild, "Make leader"},
    {"cyclopedia_bestiary", LargeWindow::Cyclopedia, "Creature of the cave 0"},
};

INSTANTIATE_TEST_SUITE_P(Windows, IdleFrame, ::testing::ValuesIn(k_idle_cases),
                         [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
