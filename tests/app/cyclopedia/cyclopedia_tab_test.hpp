#pragma once
// A cyclopedia window opened on one tab, drawn by the toolkit driver frame by frame; the requests
// its frames send are collected in `sent`.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/cyclopedia/cyclopedia_window.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {

template <CyclopediaTab Tab>
class CyclopediaTabTest : public ::testing::Test {
 protected:
  CyclopediaTabTest() {
    state.open = true;
    state.tab = Tab;
    driver.set_body([this] {
      for (CyclopediaRequest& r : draw_cyclopedia_window(state, pictures, CyclopediaClock::now())) {
        sent.push_back(std::move(r));
      }
    });
  }

  test::UiDriver driver;
  CyclopediaState state;
  CyclopediaPictures pictures = no_cyclopedia_pictures();
  std::vector<CyclopediaRequest> sent;
};

}  // namespace kavra::app
