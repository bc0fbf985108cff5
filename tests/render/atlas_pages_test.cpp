// Atlas pages made on worker threads: the same levels and faults as making them one after the
// other, whatever the number of workers and slots, and a maker dropped early stops cleanly.
#include "render/atlas_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/sprite_sheet.hpp"
#include "tests/support/spr_writer.hpp"

namespace kavra::render {
namespace {

// Thirteen sprites of different colours and alpha, the sixth unreadable: on pages of 64 pixels
// (four cells each) that is four pages with the frame cell.
assets::SpriteSheet varied_sheet() {
  test::SprWriter writer;
  for (int i = 0; i < 13; ++i) {
    if (i == 5) {
      writer.add_offset(0x00FFFFFF);  // points past the end of the file
      continue;
    }
    assets::SpritePixels pixels{};
    for (std::size_t p = 0; p < pixels.size(); p += 4) {
      pixels[p] = static_cast<std::uint8_t>(i * 19 + p % 7);
      pixels[p + 1] = static_cast<std::uint8_t>(p / 128);
      pixels[p + 2] = static_cast<std::uint8_t>(255 - i);
      pixels[p + 3] = static_cast<std::uint8_t>((p / 4) % 3 == 0 ? 255 : 40 * (i % 5));
    }
    writer.add_pixels(pixels);
  }
  return *assets::parse_spr(writer.bytes());
}

// Every level of every page made in turn on this thread, as the atlas did before.
std::vector<std::vector<std::vector<std::uint8_t>>> pages_in_turn(const AtlasLayout& layout,
                                                                  const assets::SpriteSheet& sheet,
                                                                  std::uint32_t levels,
                                                                  std::vector<AtlasSpriteFault>& faults) {
  std::vector<std::vector<std::vector<std::uint8_t>>> pages;
  for (std::uint32_t page = 0; page < layout.page_count(); ++page) {
    std::uint32_t side = layout.grid.side;
    std::vector<std::vector<std::uint8_t>> chain(1, std::vector<std::uint8_t>(std::size_t{side} * side * 4));
    fill_atlas_page(layout, sheet, page, chain[0], faults);
    premultiply_alpha(chain[0]);
    for (std::uint32_t level = 1; level < levels; ++level) {
      const std::uint32_t next = std::max<std::uint32_t>(side / 2, 1);
      chain.emplace_back(std::size_t{next} * next * 4);
      next_mip_level(chain[level - 1], side, chain[level]);
      side = next;
    }
    pages.push_back(std::move(chain));
  }
  return pages;
}

TEST(AtlasPageMakerTest, LevelsAndFaultsMatchPagesMadeInTurn) {
  const assets::SpriteSheet sheet = varied_sheet();
  const AtlasLayout layout = plan_atlas(atlas_grid(64), sheet);
  ASSERT_EQ(layout.page_count(), 4u);
  const std::uint32_t levels = atlas_mip_level_count(64);
  std::vector<AtlasSpriteFault> expected_faults;
  const auto expected = pages_in_turn(layout, sheet, levels, expected_faults);
  ASSERT_EQ(expected_faults.size(), 1u);

  struct Case {
    std::uint32_t workers;
    std::uint32_t slots;
  };
  for (const Case c : {Case{1, 1}, Case{1, 2}, Case{2, 3}, Case{4, 2}, Case{3, 8}}) {
    const std::string name = std::to_string(c.workers) + " workers, " + std::to_string(c.slots) + " slots";
    AtlasPageMaker maker(layout, sheet, levels, c.workers, c.slots);
    for (std::uint32_t page = 0; page < layout.page_count(); ++page) {
      // A page's levels may be asked for in any order and more than once.
      for (std::uint32_t level : {0u, 3u}) {
        const auto got = maker.level(page, level);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected[page][level].begin(), expected[page][level].end()))
            << name << ": page " << page << " level " << level;
      }
      for (std::uint32_t level = 0; level < levels; ++level) {
        const auto got = maker.level(page, level);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected[page][level].begin(), expected[page][level].end()))
            << name << ": page " << page << " level " << level;
      }
    }
    EXPECT_EQ(maker.take_faults(), expected_faults) << name;
  }
}

TEST(AtlasPageMakerTest, MakerDroppedAfterItsFirstPageStops) {
  const assets::SpriteSheet sheet = varied_sheet();
  const AtlasLayout layout = plan_atlas(atlas_grid(64), sheet);
  AtlasPageMaker maker(layout, sheet, atlas_mip_level_count(64), 2, 2);
  EXPECT_EQ(maker.level(0, 0).size(), 64u * 64u * 4u);
  // The destructor stops the workers waiting for a free slot.
}

}  // namespace
}  // namespace kavra::render
