/*
 * Draws a small village in code and turns it into the client's asset files, the map and item
 * files, and the messages a fake game server sends. Pictures start on a Canvas, are cut into 32 ×
 * 32 cells, become sprite ids and end up in the thing types that build_things returns. The sprite
 * sheet and the type table come from separate runs of build_things, so their ids agree only
 * because the drawing gives the same result each time. The map file and the server's map likewise
 * both come from layout(). The message builders keep no state; DemoVillageLife and ShopkeeperCall
 * do, and they move on by one beat for each call of next.
 */
#include "tests/support/demo_world.hpp"

// Sections:
//   [SECTION] Pictures: a small canvas and the drawing of every item and creature
//   [SECTION] Asset files: the sprite sheet and the thing types
//   [SECTION] The village's layout, the map file and the server's map
//   [SECTION] Messages: arrival, shop, the village's life

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/types.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/demo_login.hpp"
#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"
#include "tests/support/spr_writer.hpp"

namespace kavra::test::village {

namespace {

// ---------------------------------------------------------------------------------------------
// [SECTION] Pictures: a small canvas and the drawing of every item and creature
// ---------------------------------------------------------------------------------------------

struct Colour {
  // Channels are plain ints so that shading may leave 0 to 255 on the way; Canvas::set brings them
  // back into range when the pixel is stored.
  int r = 0, g = 0, b = 0;
  Colour scaled(double f) const {
    return {static_cast<int>(std::lround(r * f)), static_cast<int>(std::lround(g * f)),
            static_cast<int>(std::lround(b * f))};
  }
  // The same amount goes onto all three channels, which changes brightness. Nothing is clamped
  // here: 250 plus 22 gives 272 until Canvas::set cuts it to 255.
  Colour plus(int d) const { return {r + d, g + d, b + d}; }
};

// A deterministic hash of a pixel's place: the same picture on every run.
std::uint32_t hash3(int x, int y, int seed) {
  // The factors multiply in unsigned arithmetic, where overflow wraps by definition. With signed
  // ints the same products would be undefined behaviour.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  // Folding the high bits down before and after the multiplication matters because the callers use
  // only the low bits, through a remainder or the mask in noise.
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
// In [0, 1).
double noise(int x, int y, int seed) { return (hash3(x, y, seed) & 0xFFFF) / 65536.0; }

// An RGBA picture whose sides are multiples of 32; pixels are either clear or opaque.
class Canvas {
 public:
  // Every pixel starts as 0, whose alpha byte is 0, so a new canvas is wholly clear.
  Canvas(int width, int height) : w_(width), h_(height), px_(static_cast<std::size_t>(width * height), 0) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Points outside the picture are dropped, so shapes may run over an edge without tests of their
  // own. A pixel is packed with red in the lowest byte, then green, blue and an alpha of 255;
  // cell() unpacks it in the same order.
  void set(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    px_[static_cast<std::size_t>(y * w_ + x)] = clamp(c.r) | clamp(c.g) << 8 | clamp(c.b) << 16 | 0xFF000000u;
  }
  // A place outside the picture counts as clear, which lets outline() ask for the neighbours of
  // border pixels.
  bool opaque(int x, int y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ && (px_[static_cast<std::size_t>(y * w_ + x)] >> 24) != 0;
  }
  // Takes a pixel back to clear, which set() cannot do since it always writes full alpha.
  void clear(int x, int y) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y * w_ + x)] = 0;
  }
  // The right and bottom ends are excluded: rect(0, 10, 32, 11) paints the single row 10. An empty
  // or reversed range paints nothing.
  void rect(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) set(x, y, c);
    }
  }
  // An ellipse around (cx, cy) with radii rx, ry; `shade` picks each pixel's colour from its offset.
  void ellipse(double cx, double cy, double rx, double ry, const std::function<Colour(double, double)>& shade) {
    // The scan covers the bounding box with a pixel to spare, because the casts cut fractions off.
    // Pixels are tested at their centres, hence the 0.5, and the offsets handed to shade are in
    // units of the radius: with cx 16 and rx 7, pixel 9 has dx = (9.5 - 16) / 7, about -0.93.
    for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y) {
      for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) set(x, y, shade(dx, dy));
      }
    }
  }
  void ellipse(double cx, double cy, double rx, double ry, Colour c) {
    ellipse(cx, cy, rx, ry, [c](double, double) { return c; });
  }
  // A dark outline around every opaque shape, on clear pixels next to it.
  void outline(Colour c) {
    // The edge is collected before any of it is painted. Painted at once, a new outline pixel
    // would count as opaque for the next one, and the outline would spread across the clear area.
    std::vector<std::pair<int, int>> edge;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        if (!opaque(x, y) && (opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) || opaque(x, y + 1))) {
          edge.emplace_back(x, y);
        }
      }
    }
    for (const auto& [x, y] : edge) set(x, y, c);
  }
  // Column x takes column w_ - 1 - x, so in a 32-wide picture column 0 takes column 31. The
  // creatures use this to get their west view from the east one.
  Canvas mirrored() const {
    Canvas out(w_, h_);
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x)
        out.px_[static_cast<std::size_t>(y * w_ + x)] = px_[static_cast<std::size_t>(y * w_ + w_ - 1 - x)];
    }
    return out;
  }
  // The 32 × 32 cell whose top-left corner is (x0, y0).
  assets::SpritePixels cell(int x0, int y0) const {
    // The array starts zeroed, so clear pixels can be skipped and stay fully transparent. The cell
    // must lie wholly inside the picture, since pixels are read here without a range test.
    assets::SpritePixels out{};
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const std::uint32_t p = px_[static_cast<std::size_t>((y0 + y) * w_ + x0 + x)];
        if ((p >> 24) == 0) continue;
        const std::size_t at = static_cast<std::size_t>(y * 32 + x) * 4;
        out[at] = static_cast<std::uint8_t>(p);
        out[at + 1] = static_cast<std::uint8_t>(p >> 8);
        out[at + 2] = static_cast<std::uint8_t>(p >> 16);
        out[at + 3] = 255;
      }
    }
    return out;
  }

 private:
  int w_;
  int h_;
  std::vector<std::uint32_t> px_;
};

// The variant goes into the noise seed and the places of the blades, so each variant is a
// different tile with the same mix of colours.
Canvas grass_picture(int variant) {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The noise shifts the base colour by up to 9 either way; about 7 in 100 pixels are then
      // replaced by the light green and 6 in 100 by the dark one.
      const double n = noise(x, y, 11 + variant);
      Colour base{62, 132, 50};
      base = base.plus(static_cast<int>((n - 0.5) * 18));
      if (n > 0.93) base = {92, 164, 68};
      if (n < 0.06) base = {44, 104, 40};
      c.set(x, y, base);
    }
  }
  // A few blades of grass: short darker strokes with a light tip.
  for (int k = 0; k < 9; ++k) {
    // x falls in 1 to 30 and y in 3 to 30, so the tip two rows higher is still at row 1 or below
    // and no blade is cut off.
    const int x = static_cast<int>(hash3(k, variant, 5) % 30) + 1;
    const int y = static_cast<int>(hash3(variant, k, 6) % 28) + 3;
    c.set(x, y, {40, 96, 36});
    c.set(x, y - 1, {48, 110, 40});
    c.set(x, y - 2, {100, 170, 72});
  }
  return c;
}

Canvas road_picture(int variant) {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double n = noise(x, y, 21 + variant);
      Colour base = Colour{156, 124, 84}.plus(static_cast<int>((n - 0.5) * 20));
      if (n > 0.95) base = {186, 160, 120};
      c.set(x, y, base);
    }
  }
  // Each pebble is two pixels square with a light top-left corner. Its corner lies between 2 and
  // 29, so it never crosses into the next tile.
  for (int k = 0; k < 5; ++k) {
    const int x = static_cast<int>(hash3(k, variant, 25) % 28) + 2;
    const int y = static_cast<int>(hash3(variant, k, 26) % 28) + 2;
    c.rect(x, y, x + 2, y + 2, {122, 112, 100});
    c.set(x, y, {168, 160, 148});
  }
  return c;
}

Canvas water_picture(int frame) {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The seed leaves the frame out on purpose: the water's grain stands still while only the
      // crests move.
      const double n = noise(x, y, 31);
      c.set(x, y, Colour{38, 92, 164}.plus(static_cast<int>((n - 0.5) * 10)));
    }
  }
  // Short light wave crests that drift from frame to frame.
  for (int k = 0; k < 6; ++k) {
    // A crest moves 3 pixels a frame and wraps within 28 columns, which leaves room for its five
    // pixels. A crest that starts at column 26 is at (26 + 3) % 28 = 1 in the next frame.
    const int x = static_cast<int>((hash3(k, 0, 33) % 28 + static_cast<unsigned>(frame) * 3) % 28);
    const int y = static_cast<int>(hash3(0, k, 34) % 30) + 1;
    for (int i = 0; i < 5; ++i) c.set(x + i, y + (i == 0 || i == 4 ? 1 : 0), {120, 170, 220});
  }
  return c;
}

Canvas planks_picture() {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    // Four boards of eight rows each; odd ones are 10 darker so that neighbours can be told apart.
    const int board = y / 8;
    for (int x = 0; x < 32; ++x) {
      Colour base = Colour{150, 100, 56}.plus(board % 2 == 0 ? 0 : -10);
      // Dividing x by 3 gives three neighbouring pixels the same noise, which reads as grain along
      // the board.
      base = base.plus(static_cast<int>((noise(x / 3, y, 41) - 0.5) * 16));
      if (y % 8 == 7) base = {92, 58, 30};
      // The board's number shifts its joint, so the joints do not line up: they fall at columns 0,
      // 21, 10 and 31 from the top board down.
      if ((x + board * 11) % 32 == 0) base = {100, 64, 34};
      c.set(x, y, base);
    }
  }
  return c;
}

// A block of stone wall seen from above and in front: the light top, then courses of stones.
Canvas wall_picture() {
  Canvas c(32, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double n = noise(x, y, 51);
      Colour base;
      if (y < 10) {
        base = Colour{150, 146, 140}.plus(static_cast<int>((n - 0.5) * 14));
      } else {
        // Courses are seven rows high from row 10, the last row of each being mortar (rows 16, 23
        // and 30). Odd courses are shifted by 8, so their upright joints stand at columns 8 and 24
        // rather than 0 and 16.
        const int course = (y - 10) / 7;
        const int offset = course % 2 == 0 ? 0 : 8;
        const bool mortar = (y - 10) % 7 == 6 || (x + offset) % 16 == 0;
        base = mortar ? Colour{70, 66, 62} : Colour{116, 110, 104}.plus(static_cast<int>((n - 0.5) * 18));
      }
      c.set(x, y, base);
    }
  }
  // Painted after the loop, because it replaces the first row of the front with a shadow under the
  // light top.
  c.rect(0, 10, 32, 11, {84, 80, 76});
  return c;
}

// An open door in its frame, the floor showing past it.
Canvas door_picture() {
  Canvas c(32, 32);
  // The frame's colour fills the whole tile first and the floor is laid inside it, which leaves a
  // frame at the left, the right and the top but none at the bottom.
  c.rect(0, 0, 32, 32, {92, 58, 30});
  c.rect(4, 2, 28, 32, {150, 100, 56});
  for (int y = 2; y < 32; y += 8) c.rect(4, y + 7, 28, y + 8, {92, 58, 30});
  // The door leaf swung open against the left post.
  c.rect(4, 2, 9, 32, {120, 76, 38});
  c.rect(8, 2, 9, 32, {80, 48, 24});
  c.set(6, 17, {220, 190, 80});
  return c;
}

Canvas chest_picture() {
  Canvas c(32, 32);
  c.rect(5, 12, 27, 28, {128, 80, 40});
  // The grain comes before the lid and the metal bands, so that those cover it.
  for (int x = 5; x < 27; ++x) {
    for (int y = 12; y < 28; ++y) {
      if ((x + y) % 5 == 0) c.set(x, y, {116, 72, 36});
    }
  }
  c.rect(5, 8, 27, 13, {150, 96, 50});
  c.rect(5, 13, 27, 15, {214, 176, 70});
  c.rect(5, 8, 7, 28, {214, 176, 70});
  c.rect(25, 8, 27, 28, {214, 176, 70});
  c.rect(14, 14, 18, 19, {236, 206, 96});
  c.set(15, 16, {60, 40, 20});
  c.set(16, 16, {60, 40, 20});
  c.outline({40, 26, 14});
  return c;
}

// An oak over two tiles each way: a trunk and a round crown in three greens.
Canvas tree_picture() {
  Canvas c(64, 64);
  // The trunk stands at columns 38 to 47 in the lower half, that is in the bottom-right cell.
  // add_cells puts that cell first, as the one on the tree's own tile.
  c.rect(38, 40, 48, 62, {104, 70, 40});
  c.rect(38, 40, 41, 62, {84, 54, 30});
  const auto leaves = [](double dx, double dy) {
    // The light comes from the upper left, so negative offsets brighten. At (-0.5, -0.5) the sum
    // is 0.25 + 0.35 = 0.6, which is above 0.45 and takes the lightest green.
    const double light = -dx * 0.5 - dy * 0.7;
    if (light > 0.45) return Colour{96, 168, 70};
    if (light > -0.2) return Colour{58, 128, 48};
    return Colour{36, 90, 34};
  };
  c.ellipse(43, 26, 19, 17, leaves);
  c.ellipse(32, 34, 12, 10, leaves);
  c.ellipse(54, 34, 10, 9, leaves);
  // Dark specks are scattered over the whole canvas but kept only where something is already drawn
  // above row 44, which leaves most of the trunk and all clear pixels alone.
  for (int k = 0; k < 60; ++k) {
    const int x = static_cast<int>(hash3(k, 1, 71) % 64);
    const int y = static_cast<int>(hash3(1, k, 72) % 64);
    if (c.opaque(x, y) && y < 44) c.set(x, y, {40, 100, 36});
  }
  c.outline({24, 56, 22});
  return c;
}

Canvas bush_picture() {
  Canvas c(32, 32);
  // The tree's light from the upper left again, here with even thresholds of 0.3 and -0.3.
  const auto leaves = [](double dx, double dy) {
    const double light = -dx * 0.5 - dy * 0.7;
    return light > 0.3 ? Colour{88, 160, 64} : light > -0.3 ? Colour{54, 122, 44} : Colour{34, 86, 32};
  };
  c.ellipse(16, 20, 12, 9, leaves);
  c.ellipse(11, 16, 7, 6, leaves);
  c.ellipse(21, 15, 7, 6, leaves);
  c.set(12, 18, {200, 40, 40});
  c.set(20, 21, {200, 40, 40});
  c.set(17, 14, {200, 40, 40});
  c.outline({24, 56, 22});
  return c;
}

Canvas flowers_picture() {
  Canvas c(32, 32);
  const std::array<Colour, 3> petals = {{{236, 224, 90}, {236, 236, 236}, {216, 96, 170}}};
  for (int k = 0; k < 6; ++k) {
    // Centres lie in 3 to 28 both ways, so the petals one pixel around them stay inside the tile.
    // The petal colours take turns by k, two flowers of each.
    const int x = static_cast<int>(hash3(k, 2, 81) % 26) + 3;
    const int y = static_cast<int>(hash3(2, k, 82) % 26) + 3;
    const Colour p = petals[static_cast<std::size_t>(k) % petals.size()];
    c.set(x - 1, y, p);
    c.set(x + 1, y, p);
    c.set(x, y - 1, p);
    c.set(x, y + 1, p);
    c.set(x, y, {240, 180, 40});
  }
  return c;
}

Canvas stone_picture() {
  Canvas c(32, 32);
  c.ellipse(16, 20, 8, 5.5, [](double dx, double dy) {
    const double light = -dx * 0.4 - dy * 0.8;
    return light > 0.3 ? Colour{170, 166, 160} : light > -0.3 ? Colour{130, 126, 120} : Colour{96, 92, 88};
  });
  c.outline({56, 54, 50});
  return c;
}

Canvas apple_picture() {
  Canvas c(32, 32);
  c.ellipse(16, 18, 7, 7, [](double dx, double dy) {
    return dx < -0.2 && dy < -0.2 ? Colour{240, 110, 96} : Colour{196, 36, 32};
  });
  c.rect(16, 8, 17, 12, {96, 64, 30});
  c.ellipse(19.5, 10, 2.5, 1.5, Colour{70, 150, 50});
  c.outline({90, 16, 14});
  return c;
}

// The top face slants: its row 11 starts at column 21 and each row below starts three columns
// further left, until row 16 starts at column 6, where the front face takes over one row lower.
Canvas cheese_picture() {
  Canvas c(32, 32);
  // A wedge: the top face lighter than its front, a few holes.
  for (int y = 0; y < 6; ++y) c.rect(6 + (5 - y) * 3, 11 + y, 27, 12 + y, {250, 226, 120});
  c.rect(6, 17, 27, 25, {236, 196, 70});
  c.ellipse(12, 21, 1.6, 1.4, Colour{200, 156, 46});
  c.ellipse(20, 20, 1.4, 1.2, Colour{200, 156, 46});
  c.ellipse(24, 14, 1.4, 1.0, Colour{220, 186, 80});
  c.outline({120, 84, 20});
  return c;
}

Canvas sword_picture() {
  Canvas c(32, 32);
  // The blade runs up to the right from (9, 22) to (25, 6) as three diagonals side by side, the
  // lightest on the upper left edge.
  for (int i = 0; i < 17; ++i) {
    c.set(9 + i, 22 - i, {220, 224, 232});
    c.set(10 + i, 22 - i, {170, 176, 188});
    c.set(9 + i, 21 - i, {240, 242, 248});
  }
  // The guard crosses the blade at a right angle, from (5, 19) to (13, 27); the grip then carries
  // on down and to the left.
  for (int i = -4; i <= 4; ++i) c.set(9 + i, 23 + i, {200, 160, 60});
  for (int i = 0; i < 5; ++i) c.set(7 - i, 25 + i, {110, 70, 36});
  c.outline({40, 40, 48});
  return c;
}

Canvas shield_picture() {
  Canvas c(32, 32);
  for (int y = 6; y < 28; ++y) {
    // Half the width stays 10 down to row 18 and then loses one a row, so that row 27 is two
    // pixels wide and forms the point.
    const int half = y < 18 ? 10 : 10 - (y - 18);
    for (int x = 16 - half; x < 16 + half; ++x) c.set(x, y, x < 16 ? Colour{150, 96, 52} : Colour{124, 78, 40});
  }
  for (int y = 6; y < 28; ++y) c.set(16, y, {200, 170, 80});
  c.rect(6, 6, 26, 8, {190, 160, 76});
  c.outline({50, 30, 16});
  return c;
}

Canvas coins_picture() {
  Canvas c(32, 32);
  const std::array<std::pair<int, int>, 4> at = {{{12, 22}, {19, 21}, {15, 17}, {21, 15}}};
  // Later coins are painted over earlier ones, so the order in the array decides which coin lies
  // on top.
  for (const auto& [x, y] : at) {
    c.ellipse(x, y, 5, 3.4, [](double dx, double dy) {
      return dx * dx + dy * dy > 0.55 ? Colour{196, 150, 30} : Colour{246, 210, 80};
    });
  }
  c.outline({100, 70, 10});
  return c;
}

Canvas backpack_picture() {
  Canvas c(32, 32);
  c.ellipse(16, 19, 9, 10, [](double dx, double) { return dx < -0.3 ? Colour{150, 100, 56} : Colour{124, 80, 42}; });
  c.rect(10, 18, 22, 26, {108, 68, 34});
  c.rect(10, 18, 22, 19, {80, 50, 24});
  c.rect(15, 21, 17, 23, {214, 176, 70});
  // The integer division bends the strap into a shallow arch: row 9 at column 12, row 7 in the
  // middle and row 8 at column 19.
  for (int x = 12; x < 20; ++x) c.set(x, 7 + std::abs(x - 16) / 2, {96, 60, 30});
  c.outline({54, 34, 16});
  return c;
}

Canvas rope_picture() {
  Canvas c(32, 32);
  // A coil: three rings of twisted fibre, the loose end hanging to the right.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const double dx = (x + 0.5 - 16) / 1.0;
      // Dividing by 0.7 squashes the circles into rings seen at an angle: the ring of radius 9
      // reaches 9 pixels to the side but only about 6.3 up and down.
      const double dy = (y + 0.5 - 19) / 0.7;
      const double d = std::sqrt(dx * dx + dy * dy);
      for (const double r : {9.0, 6.5, 4.0}) {
        if (std::abs(d - r) < 1.1) c.set(x, y, (x + y) % 3 == 0 ? Colour{164, 128, 70} : Colour{196, 160, 96});
      }
    }
  }
  c.rect(24, 19, 26, 28, {164, 128, 70});
  c.outline({80, 58, 26});
  return c;
}

// A brown horse standing to the left, its mane and tail dark: the Store's mount.
Canvas horse_picture() {
  Canvas c(32, 32);
  const Colour coat{150, 96, 54};
  const Colour dark{70, 42, 24};
  c.ellipse(17, 16, 9, 5, [&](double, double dy) { return dy < -0.4 ? coat.plus(22) : coat; });
  // The legs are drawn before the hooves, which then cover the last row of each leg and one more
  // row below.
  for (const int x : {10, 13, 21, 24}) c.rect(x, 19, x + 2, 28, coat.scaled(0.85));
  for (const int x : {10, 13, 21, 24}) c.rect(x, 27, x + 2, 29, dark);
  // The neck rising to the head on the left.
  for (int y = 7; y < 15; ++y) c.rect(8 + (y - 7) / 3, y, 13 + (y - 7) / 3, y + 1, coat);
  c.ellipse(7, 8, 4, 2.6, coat.plus(10));
  c.set(6, 7, {20, 12, 8});
  c.rect(11, 5, 13, 12, dark);
  c.rect(26, 13, 28, 22, dark);
  c.outline({44, 26, 14});
  return c;
}

// ---- Creatures -------------------------------------------------------------------------------

enum class Facing { North, East, South, West };
// The sprites of each frame are stored in this order, and it matches the direction numbers in the
// creature messages, where 2 is south and 3 is west. Another order here would turn creatures the
// wrong way.
constexpr std::array<Facing, 4> k_facings = {Facing::North, Facing::East, Facing::South, Facing::West};

// The two layers of a person: the picture (skin and the clothes in light greys, which the client
// colours) and the mask that tells which part takes which colour: yellow the head (hair), red
// the body, green the legs, blue the feet.
struct Layers {
  Canvas picture{32, 32};
  Canvas mask{32, 32};
};

// Draws the picture and its mask side by side, painting the same shapes into both so that they
// stay aligned. Both side views are drawn facing east; for west the two layers are mirrored
// together at the end. Frame 0 stands, frames 1 and 2 walk.
Layers person(Facing facing, int frame) {
  Layers out;
  Canvas& p = out.picture;
  Canvas& m = out.mask;
  const Colour skin{232, 186, 146};
  const Colour skin_shade{204, 156, 118};
  const Colour cloth{220, 220, 220};
  const Colour cloth_shade{170, 170, 170};
  const Colour yellow{255, 255, 0};
  const Colour red{255, 0, 0};
  const Colour green{0, 255, 0};
  const Colour blue{0, 0, 255};
  const bool side = facing == Facing::East || facing == Facing::West;
  // Walking: the legs apart (frames 1 and 2 step with opposite feet).
  const int step = frame == 0 ? 0 : (frame == 1 ? 2 : -2);
  // Legs and feet.
  const auto leg = [&](int x, int lift) {
    // The lift takes rows off the leg and moves the foot up with it: with a lift of 1 the leg
    // covers rows 21 to 25 and the foot 26 and 27. Seen from the side, the foot is one pixel
    // longer, towards the front.
    p.rect(x, 21, x + 3, 27 - lift, cloth_shade);
    m.rect(x, 21, x + 3, 27 - lift, green);
    p.rect(x, 27 - lift, x + 3 + (side ? 1 : 0), 29 - lift, cloth_shade.plus(-40));
    m.rect(x, 27 - lift, x + 3 + (side ? 1 : 0), 29 - lift, blue);
  };
  if (side) {
    leg(14 - step, 0);
    leg(16 + step, 0);
  } else {
    leg(12, step > 0 ? 1 : 0);
    leg(17, step < 0 ? 1 : 0);
  }
  // The body (a tunic) and the arms.
  const int body_left = side ? 12 : 10;
  const int body_right = side ? 21 : 22;
  for (int y = 12; y < 22; ++y) {
    for (int x = body_left; x < body_right; ++x) {
      // The two right-hand columns and the bottom row are darker. The mask stays plain red there,
      // so the shading comes from the grey in the picture and survives whatever colour is chosen.
      const bool shade = x >= body_right - 2 || y == 21;
      p.set(x, y, shade ? cloth_shade : cloth);
      m.set(x, y, red);
    }
  }
  if (side) {
    const int swing = step;
    p.rect(15 + swing, 13, 18 + swing, 20, cloth_shade);
    m.rect(15 + swing, 13, 18 + swing, 20, red);
    p.rect(15 + swing, 20, 18 + swing, 22, skin);
  } else {
    p.rect(8, 13, 10, 20, cloth_shade);
    m.rect(8, 13, 10, 20, red);
    p.rect(22, 13, 24, 20, cloth_shade);
    m.rect(22, 13, 24, 20, red);
    p.rect(8, 20 + (step > 0 ? -1 : 0), 10, 22 + (step > 0 ? -1 : 0), skin);
    p.rect(22, 20 + (step < 0 ? -1 : 0), 24, 22 + (step < 0 ? -1 : 0), skin);
    // A belt.
    p.rect(10, 19, 22, 20, {90, 60, 30});
    m.rect(10, 19, 22, 20, {0, 0, 0});
    // Clearing the mask takes the belt out of the body's coloured area, so it keeps the brown
    // painted in the picture.
    for (int x = 10; x < 22; ++x) m.clear(x, 19);
  }
  // The head and the hair.
  p.ellipse(16, 7.5, 5, 5.5, [&](double dx, double) { return dx > 0.5 ? skin_shade : skin; });
  // Hair goes into both layers at once: light grey for the shading, yellow in the mask to mark it
  // as the head's colour.
  const auto hair = [&](int x0, int y0, int x1, int y1) {
    p.rect(x0, y0, x1, y1, cloth);
    m.rect(x0, y0, x1, y1, yellow);
  };
  switch (facing) {
    case Facing::South:
      hair(11, 2, 21, 5);
      hair(11, 5, 12, 9);
      hair(20, 5, 21, 9);
      p.set(14, 8, {40, 30, 30});
      p.set(18, 8, {40, 30, 30});
      p.rect(15, 11, 18, 12, {190, 120, 100});
      break;
    case Facing::North:
      hair(11, 2, 21, 12);
      break;
    case Facing::East:
    case Facing::West:
      // West is drawn exactly as east here, because the mirroring below turns it round.
      hair(11, 2, 20, 5);
      hair(11, 5, 15, 11);
      p.set(19, 8, {40, 30, 30});
      break;
  }
  // Only the picture gets an outline. In the mask it would mark pixels outside the clothes and
  // hair.
  p.outline({40, 30, 24});
  if (facing == Facing::West) {
    out.picture = p.mirrored();
    out.mask = m.mirrored();
  }
  return out;
}

Canvas rat(Facing facing, int frame) {
  Canvas c(32, 32);
  const Colour fur{120, 104, 92};
  const Colour fur_dark{92, 78, 70};
  const Colour pink{220, 150, 150};
  // The body rises a pixel in frame 1 and sinks a pixel in frame 2, which is the rat's whole gait
  // from the front; from the side its feet move as well.
  const int bob = frame == 0 ? 0 : (frame == 1 ? -1 : 1);
  const bool side = facing == Facing::East || facing == Facing::West;
  if (side) {
    // Tail, body, head facing east.
    for (int i = 0; i < 8; ++i) c.set(3 + i, 24 - (i < 3 ? i / 2 : 1) + bob, pink);
    c.ellipse(16, 22 + bob, 7, 4.5, [&](double, double dy) { return dy < -0.2 ? fur : fur_dark; });
    c.ellipse(23, 21 + bob, 4, 3.2, fur);
    c.ellipse(21, 17.5 + bob, 1.6, 1.6, pink);
    c.set(25, 20 + bob, {20, 20, 20});
    c.set(27, 22 + bob, pink);
    // Only the top of each foot follows the bob; its bottom stays at row 28, so the rat keeps to
    // the ground. The front and back feet shift in opposite directions.
    c.rect(12 + bob, 26 + bob, 14 + bob, 28, fur_dark);
    c.rect(18 - bob, 26 + bob, 20 - bob, 28, fur_dark);
  } else {
    const bool south = facing == Facing::South;
    c.ellipse(16, 20 + bob, 5.5, 7, [&](double dx, double) { return dx > 0.4 ? fur_dark : fur; });
    // The head is below the body when the rat faces south and above it when it faces north; the
    // tail is drawn at the other end.
    const double head_y = south ? 26 : 14;
    c.ellipse(16, head_y + bob, 3.5, 3, fur);
    c.ellipse(12.5, head_y - 2.5 + bob, 1.5, 1.5, pink);
    c.ellipse(19.5, head_y - 2.5 + bob, 1.5, 1.5, pink);
    if (south) {
      c.set(15, 26 + bob, {20, 20, 20});
      c.set(17, 26 + bob, {20, 20, 20});
      c.set(16, 29 + bob, pink);
      for (int i = 0; i < 5; ++i) c.set(16 + (i % 2), 12 - i + bob, pink);
    } else {
      for (int i = 0; i < 6; ++i) c.set(16 + (i % 2), 27 + i / 2 + bob, pink);
    }
  }
  c.outline({44, 36, 32});
  return facing == Facing::West ? c.mirrored() : c;
}

Canvas wolf(Facing facing, int frame) {
  Canvas c(32, 32);
  const Colour fur{150, 150, 156};
  const Colour fur_dark{104, 104, 112};
  const Colour belly{200, 200, 204};
  // Offsets the legs: seen from the side, neighbouring legs move opposite ways by 2 pixels; from
  // the front or back, one leg at a time is a row shorter.
  const int step = frame == 0 ? 0 : (frame == 1 ? 2 : -2);
  const bool side = facing == Facing::East || facing == Facing::West;
  if (side) {
    c.rect(8 + step, 20, 10 + step, 29, fur_dark);
    c.rect(12 - step, 20, 14 - step, 29, fur_dark);
    c.rect(19 + step, 20, 21 + step, 29, fur_dark);
    c.rect(23 - step, 20, 25 - step, 29, fur_dark);
    c.ellipse(16, 18, 10, 5.5, [&](double, double dy) { return dy > 0.4 ? belly : fur; });
    // Tail.
    for (int i = 0; i < 6; ++i) c.rect(2 + i, 13 + i / 2, 4 + i, 15 + i / 2, fur_dark);
    // Head, ears and snout.
    c.ellipse(25, 13, 4.5, 4, fur);
    c.rect(22, 7, 24, 10, fur_dark);
    c.rect(25, 7, 27, 10, fur_dark);
    c.rect(28, 13, 31, 16, fur);
    c.set(30, 13, {30, 30, 30});
    c.set(26, 12, {240, 200, 60});
  } else {
    const bool south = facing == Facing::South;
    c.rect(10, 22, 13, 30 - (step > 0 ? 1 : 0), fur_dark);
    c.rect(19, 22, 22, 30 - (step < 0 ? 1 : 0), fur_dark);
    c.ellipse(16, 19, 7, 9, [&](double dx, double) { return dx > 0.4 ? fur_dark : fur; });
    // Kept as a double for the ellipse; the ears below need whole rows, so they cast it: rows 7 to
    // 10 facing south, 2 to 5 facing north.
    const double head_y = south ? 14 : 9;
    c.ellipse(16, head_y, 5.5, 5, fur);
    c.rect(11, static_cast<int>(head_y) - 7, 14, static_cast<int>(head_y) - 3, fur_dark);
    c.rect(18, static_cast<int>(head_y) - 7, 21, static_cast<int>(head_y) - 3, fur_dark);
    if (south) {
      c.rect(14, 16, 19, 20, belly);
      c.set(16, 19, {30, 30, 30});
      c.set(13, 13, {240, 200, 60});
      c.set(19, 13, {240, 200, 60});
    }
  }
  c.outline({40, 40, 46});
  // The side view was drawn facing east, so only west needs mirroring.
  return facing == Facing::West ? c.mirrored() : c;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Asset files: the sprite sheet and the thing types
// ---------------------------------------------------------------------------------------------

struct Things {
  // The three tables belong together: the types name sprites by the ids this writer handed out, so
  // they mean nothing beside the sheet of another drawing.
  SprWriter sprites;
  std::map<std::uint16_t, assets::ThingType> items;
  std::map<std::uint16_t, assets::ThingType> outfits;
  std::vector<std::vector<std::uint16_t>> id_lists;  // kept alive for the types' sprite runs
};

// The sprite ids of a picture's cells in the file's order: the bottom-right cell first, then
// leftwards, then the row above (a larger thing extends up and to the left of its tile).
std::vector<std::uint16_t> add_cells(SprWriter& sprites, const Canvas& picture) {
  // For the 64 × 64 tree this gives the cells at (32, 32), (0, 32), (32, 0) and (0, 0) in that
  // order; a 32 × 32 picture gives a single id.
  std::vector<std::uint16_t> ids;
  const int w = picture.width() / 32;
  const int h = picture.height() / 32;
  for (int cy = 0; cy < h; ++cy) {
    for (int cx = 0; cx < w; ++cx) {
      ids.push_back(sprites.add_pixels(picture.cell((w - 1 - cx) * 32, (h - 1 - cy) * 32)));
    }
  }
  return ids;
}

assets::ThingType& add_type(Things& things, std::map<std::uint16_t, assets::ThingType>& table, std::uint16_t id,
                            std::vector<std::uint16_t> sprite_ids) {
  // The reference stays good while further types are added, since std::map does not move its
  // elements. build_things counts on that when it sets flags after the call.
  assets::ThingType& type = table[id];
  type.id = id;
  // The list is stored first and handed to the type from its place in id_lists, where it lasts as
  // long as the types. Handing over the parameter itself would tie the type to a vector that ends
  // with this call.
  things.id_lists.push_back(std::move(sprite_ids));
  type.set_sprite_ids(things.id_lists.back());
  return type;
}

// Each item: its pictures (one per pattern or frame), flags and minimap colour (an index into the
// 6 × 6 × 6 colour cube: 36 red + 6 green + blue steps).
Things build_things() {
  // Sprites are numbered as they are added, so moving an item or a picture in this function
  // renumbers the ones after it. That does no harm as long as the sheet and the types are both
  // made anew.
  Things things;
  things.id_lists.reserve(64);
  SprWriter& s = things.sprites;
  // Joins the cells of all pictures into one run of sprites. The size comes from the first picture
  // alone, so all pictures of an item must be equally large, and their number must match the
  // patterns and frames set afterwards.
  const auto item = [&](std::uint16_t id, const std::vector<Canvas>& pictures) -> assets::ThingType& {
    std::vector<std::uint16_t> ids;
    for (const Canvas& picture : pictures) {
      const std::vector<std::uint16_t> cells = add_cells(s, picture);
      ids.insert(ids.end(), cells.begin(), cells.end());
    }
    assets::ThingType& type = add_type(things, things.items, id, std::move(ids));
    type.width = static_cast<std::uint8_t>(pictures.front().width() / 32);
    type.height = static_cast<std::uint8_t>(pictures.front().height() / 32);
    return type;
  };
  // Each component runs from 0 to 5: cube(0, 3, 0) is 18 and cube(3, 2, 1) is 108 + 12 + 1 = 121.
  const auto cube = [](int r, int g, int b) { return static_cast<std::uint16_t>(r * 36 + g * 6 + b); };

  assets::ThingType& grass = item(k_grass, {grass_picture(0), grass_picture(1), grass_picture(2), grass_picture(3)});
  // Two by two patterns use up the four pictures, so neighbouring grass tiles differ.
  grass.pattern_x = 2;
  grass.pattern_y = 2;
  grass.set_ground_speed(150);
  grass.set_minimap_color(cube(0, 3, 0));
  assets::ThingType& road = item(k_road, {road_picture(0), road_picture(1), road_picture(2), road_picture(3)});
  road.pattern_x = 2;
  road.pattern_y = 2;
  road.set_ground_speed(100);
  road.set_minimap_color(cube(3, 2, 1));
  assets::ThingType& water = item(k_water, {water_picture(0), water_picture(1), water_picture(2)});
  // Must equal the number of water pictures passed above, and water_picture's drift is drawn for
  // frames 0 to 2.
  water.frames = 3;
  water.set_ground_speed(500);
  water.not_walkable = true;
  water.animate_always = true;
  water.set_minimap_color(cube(0, 1, 4));
  assets::ThingType& planks = item(k_planks, {planks_picture()});
  planks.set_ground_speed(100);
  planks.set_minimap_color(cube(4, 3, 2));
  assets::ThingType& wall = item(k_wall, {wall_picture()});
  wall.not_walkable = true;
  wall.not_moveable = true;
  wall.block_projectile = true;
  wall.on_bottom = true;
  wall.set_minimap_color(cube(2, 2, 2));
  assets::ThingType& door = item(k_door, {door_picture()});
  // Unlike the wall it is not marked as not walkable, because this is the way into the house.
  door.not_moveable = true;
  door.on_bottom = true;
  door.set_minimap_color(cube(3, 2, 1));
  assets::ThingType& chest = item(k_chest, {chest_picture()});
  chest.container = true;
  // Not pickupable either, which is what demo_village_item_kind reads: the chest can be opened but
  // not carried.
  chest.not_moveable = true;
  chest.not_walkable = true;
  assets::ThingType& tree = item(k_tree, {tree_picture()});
  tree.not_walkable = true;
  tree.not_moveable = true;
  tree.block_projectile = true;
  tree.on_bottom = true;
  tree.set_minimap_color(cube(0, 2, 0));
  assets::ThingType& bush = item(k_bush, {bush_picture()});
  bush.not_walkable = true;
  bush.not_moveable = true;
  bush.set_minimap_color(cube(0, 2, 0));
  item(k_flowers, {flowers_picture()}).not_moveable = true;
  item(k_stone, {stone_picture()}).pickupable = true;
  assets::ThingType& apple = item(k_apple, {apple_picture()});
  apple.pickupable = true;
  apple.stackable = true;
  item(k_sword, {sword_picture()}).pickupable = true;
  assets::ThingType& coins = item(k_coins, {coins_picture()});
  coins.pickupable = true;
  coins.stackable = true;
  assets::ThingType& backpack = item(k_backpack, {backpack_picture()});
  backpack.pickupable = true;
  backpack.container = true;
  item(k_shield, {shield_picture()}).pickupable = true;
  assets::ThingType& cheese = item(k_cheese, {cheese_picture()});
  cheese.pickupable = true;
  cheese.stackable = true;
  item(k_rope, {rope_picture()}).pickupable = true;
  // Not part of the village's layout: it is an item so that the Store can show its picture as an
  // icon.
  item(k_horse, {horse_picture()}).not_moveable = true;

  // Outfits: four directions (north, east, south, west), a standing and two walking frames.
  const auto creature = [&](std::uint16_t id, const std::function<Canvas(Facing, int)>& draw) {
    // Twelve sprites in the order the type expects: the direction changes fastest, then the frame.
    // The person below has its two layers side by side within each direction, which makes 24.
    std::vector<std::uint16_t> ids;
    for (int frame = 0; frame < 3; ++frame) {
      for (const Facing f : k_facings) ids.push_back(s.add_pixels(draw(f, frame).cell(0, 0)));
    }
    assets::ThingType& type = add_type(things, things.outfits, id, std::move(ids));
    type.category = assets::ThingCategory::Outfit;
    type.pattern_x = 4;
    type.frames = 3;
    // Creatures stand a little up and to the left of their tile, as their names and bars expect.
    type.set_displacement(assets::ThingDisplacement{8, 8});
  };
  creature(k_rat, rat);
  creature(k_wolf, wolf);
  // The person's sprites are added once and the list of ids is copied to each looktype, so further
  // outfits cost no more sprites.
  std::vector<std::uint16_t> person_ids;
  for (int frame = 0; frame < 3; ++frame) {
    for (const Facing f : k_facings) {
      const Layers layers = person(f, frame);
      person_ids.push_back(s.add_pixels(layers.picture.cell(0, 0)));
      person_ids.push_back(s.add_pixels(layers.mask.cell(0, 0)));
    }
  }
  // The outfit window offers the looktypes from 128 on: each of them dresses the same person.
  for (std::uint16_t id = k_human; id <= k_last_outfit; ++id) {
    assets::ThingType& type = add_type(things, things.outfits, id, person_ids);
    type.category = assets::ThingCategory::Outfit;
    // The second layer is the mask. It has to follow its picture directly in the list, as it was
    // pushed above.
    type.layers = 2;
    type.pattern_x = 4;
    type.frames = 3;
    type.set_displacement(assets::ThingDisplacement{8, 8});
  }
  return things;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The village's layout, the map file and the server's map
// ---------------------------------------------------------------------------------------------

using Tile = DemoVillageTile;

// Six tiles by six, walls included. demo_village_looks repeats these corners for the house's area,
// so the two must change together.
bool in_house(int x, int y) { return x >= 9 && x <= 14 && y >= 5 && y <= 10; }
// The crossing road along row 12, its branch south at column 16, and the one tile at (12, 11) that
// joins the door to the road.
bool on_road(int x, int y) { return y == 12 || (x == 16 && y > 12) || (x == 12 && y == 11); }
bool in_pond(int x, int y) {
  // The pond is an ellipse around (24, 18) that covers columns 21 to 27 and rows 16 to 20: column
  // 20 would give (20 - 24) / 3.6, about -1.11, which is already outside.
  const double dx = (x - 24.0) / 3.6;
  const double dy = (y - 18.0) / 2.6;
  return dx * dx + dy * dy <= 1.0;
}

// The village's tiles, row by row from the top-left.
std::vector<std::vector<Tile>> layout() {
  // Indexed by row first, tiles[y][x]. The tests run in order of rank, house, road, pond, then
  // grass, and each ends its tile with continue. What grows on the grass comes from the hash of
  // the place, so the layout is the same in each call and in both maps made from it.
  std::vector<std::vector<Tile>> tiles(k_height, std::vector<Tile>(k_width));
  for (int y = 0; y < k_height; ++y) {
    for (int x = 0; x < k_width; ++x) {
      Tile& t = tiles[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (in_house(x, y)) {
        t.ground = k_planks;
        const bool edge = x == 9 || x == 14 || y == 5 || y == 10;
        // The wall leaves out (12, 10), where the next line puts the door; a wall there would shut
        // the house.
        if (edge && !(x == 12 && y == 10)) t.items.push_back(k_wall);
        if (x == 12 && y == 10) t.items.push_back(k_door);
        continue;
      }
      if (on_road(x, y)) {
        t.ground = k_road;
        continue;
      }
      if (in_pond(x, y)) {
        t.ground = k_water;
        continue;
      }
      // The rest is grass with something on some tiles, away from the road's sides and the
      // shopkeeper's and the player's places.
      const bool near_road = std::abs(y - 12) <= 1 || (std::abs(x - 16) <= 1 && y > 12);
      // The house with a margin of one tile. Nothing is placed there, so its surroundings stay
      // free to walk on.
      const bool near_house = x >= 8 && x <= 15 && y >= 4 && y <= 11;
      // A number from 0 to 99 that is compared with the thresholds below like a percentage.
      const std::uint32_t r = hash3(x, y, 99) % 100;
      // Tiles beside the road, the house or the water get flowers at most, which do not block the
      // way; trees, bushes and stones keep clear of them.
      if (near_road || near_house || in_pond(x - 1, y) || in_pond(x + 1, y) || in_pond(x, y - 1) || in_pond(x, y + 1)) {
        if (r < 10 && !near_house) t.items.push_back(k_flowers);
        continue;
      }
      // Woods in the west and the north-east, a scatter elsewhere.
      const bool woods = x <= 5 || (x >= 22 && y <= 8);
      // In the woods 30 in 100 tiles get a tree and 8 a bush, and no others get anything, because
      // r is then at least 38. Elsewhere it is 5 trees, 5 bushes, 10 flowers and 3 stones: r = 12
      // gives flowers, r = 21 a stone.
      if (woods ? r < 30 : r < 5) {
        t.items.push_back(k_tree);
      } else if (r < (woods ? 38 : 10)) {
        t.items.push_back(k_bush);
      } else if (r < 20) {
        t.items.push_back(k_flowers);
      } else if (r < 23) {
        t.items.push_back(k_stone);
      }
    }
  }
  // Added after the loop, so the chest lies on top of whatever its tile already holds.
  tiles[k_chest_at.y][k_chest_at.x].items.push_back(k_chest);
  return tiles;
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // Makes the missing folders first, since opening a stream does not create them. An older file of
  // the same name is replaced.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::map<std::uint16_t, std::string>& item_names() {
  // Needs an entry for each id from k_grass to k_last_item, because the item file looks names up
  // with at(), which throws for a missing one.
  static const std::map<std::uint16_t, std::string> names = {
      {k_grass, "grass"},       {k_road, "dirt road"},  {k_water, "water"},       {k_planks, "wooden floor"},
      {k_wall, "stone wall"},   {k_door, "open door"},  {k_chest, "chest"},       {k_tree, "oak tree"},
      {k_bush, "berry bush"},   {k_flowers, "flowers"}, {k_stone, "small stone"}, {k_apple, "apple"},
      {k_sword, "short sword"}, {k_coins, "gold coin"}, {k_backpack, "backpack"}, {k_shield, "wooden shield"},
      {k_cheese, "cheese"},     {k_rope, "rope"},       {k_horse, "horse"},
  };
  return names;
}

}  // namespace
}  // namespace kavra::test::village

namespace kavra::test {

std::vector<std::uint8_t> demo_village_spr() {
  using namespace village;
  // Draws all pictures again. The sheet fits the types from demo_village_dat only because both
  // runs add the same sprites in the same order.
  return build_things().sprites.bytes();
}

std::vector<std::uint8_t> demo_village_dat() {
  using namespace village;
  const Things things = build_things();
  DatWriter dat(core::ClientVersion::Kavra772);
  // std::map hands the items over in ascending order of id.
  for (const auto& [id, type] : things.items) dat.add_item(type);
  // Walks the looktypes from 1 without a gap, filling the unused ones, so that the used ones keep
  // their place in the sequence of records.
  for (std::uint16_t id = 1; id <= k_last_outfit; ++id) {
    if (const auto it = things.outfits.find(id); it != things.outfits.end()) {
      dat.add(assets::ThingCategory::Outfit, it->second);
    } else {
      // Looktypes the village does not use: an empty picture.
      dat.add(assets::ThingCategory::Outfit, simple_record({}, 0));
    }
  }
  return dat.bytes();
}

void write_demo_world_files(const std::filesystem::path& assets_dir, const std::filesystem::path& data_dir) {
  using namespace village;
  write_bytes(assets_dir / "Kavra.spr", demo_village_spr());
  write_bytes(assets_dir / "Kavra.dat", demo_village_dat());

  // One header serves both files below, so the item list's version and the one the map is written
  // with agree.
  const KvxwHeader header;
  KvxWriter items;
  items.version(header.items_major, header.items_minor, 1);
  for (std::uint16_t id = k_grass; id <= k_last_item; ++id) {
    // The four grounds are marked as such in the item list; the rest have group 0 and lie on top
    // of a ground.
    const bool ground = id == k_grass || id == k_road || id == k_water || id == k_planks;
    KvxItem entry = kvx_item(id, id, ground ? assets::k_item_group_ground : std::uint8_t{0});
    entry.name = item_names().at(id);
    // Must name the same items that build_things marks stackable, or the item list and the
    // client's types would disagree.
    entry.stackable = id == k_apple || id == k_coins || id == k_cheese;
    items.add(entry);
  }
  write_bytes(data_dir / "items" / "items.kvx", items.bytes());

  const std::vector<std::vector<Tile>> tiles = layout();
  std::vector<KvxwTileSpec> specs;
  // Tiles are written column by column although the layout is stored by rows, hence the swapped
  // indices. All of them lie on floor 7, the floor the server's map uses too.
  for (int x = 0; x < k_width; ++x) {
    for (int y = 0; y < k_height; ++y) {
      const Tile& t = tiles[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      specs.push_back(KvxwTileSpec{.x = static_cast<std::uint16_t>(x),
                                   .y = static_cast<std::uint16_t>(y),
                                   .z = 7,
                                   .ground = t.ground,
                                   .items = t.items});
    }
  }
  write_bytes(data_dir / "world" / "Kavra74.kvxw", write_kvxw(specs, header));
}

std::vector<std::vector<DemoVillageTile>> demo_village_tiles() { return village::layout(); }

DemoItemKind demo_village_item_kind(std::uint16_t id) {
  using namespace village;
  // The kinds are taken from the client's own types, so the server's rules cannot drift from the
  // flags set in build_things. Drawing the pictures for that is slow work, so it is done once, on
  // the first call, and the result kept.
  static const std::map<std::uint16_t, DemoItemKind> kinds = [] {
    std::map<std::uint16_t, DemoItemKind> out;
    for (const auto& [item, type] : build_things().items) {
      out[item] = DemoItemKind{.walkable = !type.not_walkable,
                               .movable = type.pickupable,
                               .stackable = type.stackable,
                               .container = type.container};
    }
    return out;
  }();
  const auto it = kinds.find(id);
  // An id the village does not have gets the default kind instead of an error.
  return it == kinds.end() ? DemoItemKind{} : it->second;
}

std::uint32_t demo_village_item_weight(std::uint16_t id) {
  using namespace village;
  // The weight of one piece; a stack's count is not looked at here. Things missing from the table,
  // such as walls and grounds, count as 0.
  static const std::map<std::uint16_t, std::uint32_t> weights = {
      {k_apple, 150},   {k_cheese, 200},    {k_coins, 10},  {k_sword, 3500},
      {k_shield, 4000}, {k_backpack, 1800}, {k_rope, 1800}, {k_stone, 1000},
  };
  const auto it = weights.find(id);
  return it == weights.end() ? 0 : it->second;
}

DemoItemStats demo_village_item_stats(std::uint16_t id) {
  using namespace village;
  // Only the sword and the shield have values; any other id, known or not, gives the default.
  switch (id) {
    case k_sword:
      return DemoItemStats{.attack = 11, .defense = 8, .armor = 0};
    case k_shield:
      return DemoItemStats{.attack = 0, .defense = 14, .armor = 0};
    default:
      return DemoItemStats{};
  }
}

DemoItemStats demo_village_equipment_stats(std::span<const std::optional<FakeItem>> worn) {
  // The hands are inventory slots 5 and 6.
  constexpr std::size_t k_hands[] = {5, 6};
  // The index in worn is the slot's number. Armor adds up over all slots, while attack and defense
  // take the best value in either hand: sword and shield together give attack max(11, 0) = 11 and
  // defense max(8, 14) = 14, not 22.
  DemoItemStats out;
  for (std::size_t slot = 0; slot < worn.size(); ++slot) {
    if (!worn[slot]) continue;
    const DemoItemStats item = demo_village_item_stats(worn[slot]->id);
    out.armor = static_cast<std::uint16_t>(out.armor + item.armor);
    // Armor is already counted at this point, so a thing outside the hands still adds that and
    // nothing else. A sword in another slot gives no attack.
    if (std::ranges::find(k_hands, slot) == std::end(k_hands)) continue;
    out.attack = std::max(out.attack, item.attack);
    out.defense = std::max(out.defense, item.defense);
  }
  return out;
}

std::string demo_village_item_name(std::uint16_t id) {
  // Uses find rather than at, so an unknown id gives an empty string instead of an exception.
  const auto it = village::item_names().find(id);
  return it == village::item_names().end() ? std::string() : it->second;
}

FamilyLooks demo_village_looks() {
  using namespace village;
  FamilyLooks looks;
  looks.rat = k_rat;
  looks.second = k_wolf;
  looks.second_name = "Wolf";
  looks.item = k_sword;
  looks.store_icons[0] = k_coins;
  looks.store_icons[1] = k_horse;
  looks.loot[0] = k_coins;
  looks.loot[1] = k_cheese;
  // Every rat Ana killed counted for her task; the title asks for the bestiary's two entries, and is
  // the title whose goal is every entry of the bestiary, so that its progress counts to two.
  looks.bestiary_rat_kills = 12;
  looks.task_rat_kills = 12;
  looks.bestiary_title_goal = 2;
  looks.bestiary_title_id = 4;
  looks.leader_level = k_player_level;
  // The house by the crossing: west, north, east and south corners.
  looks.house_area[0] = 9;
  // Together with the three other corners these are the bounds that in_house uses.
  looks.house_area[1] = 5;
  looks.house_area[2] = 14;
  looks.house_area[3] = 10;
  // The market's offers end two days from now; the VIP time the login's premium days from now (and
  // half a day, so that the whole days shown are those days).
  const auto now = static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // 86,400 seconds. The offers thus end 172,800 seconds after this call, and both times are
  // reckoned anew each time the looks are made.
  constexpr std::uint32_t k_day = 24 * 3600;
  looks.offers_end = now + 2 * k_day;
  looks.vip_until = now + k_premium_days * k_day + k_day / 2;
  return looks;
}

FakeCreature demo_village_player(const std::string& name) {
  using namespace village;
  // The id is the same one that demo_village_options gives the server as the player's, which ties
  // this creature on the map to the player.
  return FakeCreature{.id = k_player_id,
                      .name = name,
                      .direction = 2,
                      .looktype = k_human,
                      .head = k_player_colours.head,
                      .body = k_player_colours.body,
                      .legs = k_player_colours.legs,
                      .feet = k_player_colours.feet,
                      .speed = k_player_speed};
}

FakeCreature demo_village_shopkeeper() {
  using namespace village;
  return FakeCreature{.id = k_shopkeeper_id,
                      .name = "Lena",
                      .direction = 2,
                      .looktype = k_human,
                      .head = k_shopkeeper_colours.head,
                      .body = k_shopkeeper_colours.body,
                      .legs = k_shopkeeper_colours.legs,
                      .feet = k_shopkeeper_colours.feet};
}

FakeGameServer::Options demo_village_options(const std::string& player) {
  using namespace village;
  FakeGameServer::Options options;
  options.player_id = k_player_id;
  options.start = k_start;
  options.lifetime = std::chrono::hours(12);
  FakeMap map;
  // The same layout that goes into the map file, so the client's map and the server's agree tile
  // by tile.
  const std::vector<std::vector<Tile>> tiles = layout();
  for (int x = 0; x < k_width; ++x) {
    for (int y = 0; y < k_height; ++y) {
      const Tile& t = tiles[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      // The ground is put first and the items after it in the layout's order, which is the order
      // in which they are stacked. The creatures follow only after the loop, when their tiles are
      // complete.
      map.put({x, y, 7}, FakeItem{.id = t.ground, .count = std::nullopt});
      for (const std::uint16_t id : t.items) map.put({x, y, 7}, FakeItem{.id = id, .count = std::nullopt});
    }
  }
  map.put(k_shopkeeper_at, demo_village_shopkeeper());
  map.put(k_start, demo_village_player(player));
  options.map = std::move(map);
  return options;
}

LoginReplyBuilder demo_village_login_reply(std::uint16_t game_port, const std::vector<std::string>& more,
                                           const std::map<std::string, village::Outfit>& worn) {
  using namespace village;
  const auto details_of = [&worn](const std::string& name, const Character& who) {
    const auto changed = worn.find(name);
    // An outfit changed during this run wins over the character's default one, so the character
    // list shows what was last worn.
    const Outfit outfit = changed != worn.end() ? changed->second : Outfit{who.looktype, who.colours};
    return LoginReplyBuilder::Details{name,
                                      who.level,
                                      std::string(who.vocation),
                                      outfit.looktype,
                                      outfit.colours.head,
                                      outfit.colours.body,
                                      outfit.colours.legs,
                                      outfit.colours.feet};
  };
  // The list and the details run in parallel, entry by entry, so each name must be added to both
  // in the same order.
  std::vector<LoginReplyBuilder::Character> list = {{"Ana", "Aurora", {127, 0, 0, 1}, game_port}};
  std::vector<LoginReplyBuilder::Details> details = {details_of("Ana", k_ana)};
  for (const std::string& name : more) {
    list.push_back({name, "Aurora", {127, 0, 0, 1}, game_port});
    // Any further character is shown with the newcomer's level, vocation and, unless changed,
    // outfit.
    details.push_back(details_of(name, k_newcomer));
  }
  LoginReplyBuilder reply;
  reply.account_id(k_demo_account_id).characters(list, k_premium_days).details(details);
  return reply;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Messages: arrival, shop, the village's life
// ---------------------------------------------------------------------------------------------

ByteVec demo_village_stats(std::uint16_t capacity, const village::Character& who) {
  // The order and width of the fields are the message's format: a field moved or widened would
  // shift all that follow it.
  return WireBuilder()
      .u8(0xA0)
      .u16(who.health)
      .u16(who.max_health)
      .u16(capacity)
      .u32(who.experience)
      .u16(who.level)
      .u16(who.level_progress)
      .u16(who.mana)
      .u16(who.max_mana)
      .u8(who.magic_level)
      .u16(who.magic_level_progress)
      .u8(100)
      .take();
}

std::vector<ByteVec> demo_village_arrival(std::uint16_t capacity, const village::Character& who, std::uint32_t id,
                                          std::uint32_t coins) {
  using namespace village;
  std::vector<ByteVec> out;
  // The statistics come first and the equipment's values after the equipment itself. The id is a
  // parameter because a character created in the demo has a creature id of its own.
  out.push_back(demo_village_stats(capacity, who));
  WireBuilder skills;
  skills.u8(0xA1);
  // The levels differ from skill to skill, but one progress value is sent with all of them.
  for (const std::uint8_t level : who.skills) skills.u8(level).u16(who.skill_progress);
  out.push_back(skills.take());
  out.push_back(WireBuilder().u8(0x8F).u32(id).u16(k_player_speed).take());
  // Equipment: Ana's backpack, a sword in the right hand and a shield in the left; a new
  // character's backpack.
  for (const Worn& worn : who.equipment)
    out.push_back(WireBuilder().u8(0x78).u8(worn.slot).u16(worn.item).u8(0).take());
  // What the character wears in the fight, and the account's Store coins.
  std::array<std::optional<FakeItem>, 11> worn{};
  // The array has 11 places and is indexed by the slot's number, so no slot in a character's
  // equipment may be above 10.
  for (const Worn& w : who.equipment) worn[w.slot] = FakeItem{.id = w.item, .count = std::nullopt};
  // Works the values out with the same function that serves for any worn equipment, so the numbers
  // on entering need no table of their own.
  out.push_back(demo_village_equipment_message(demo_village_equipment_stats(worn)));
  out.push_back(demo_village_coin_balance(coins));
  // Daylight.
  out.push_back(WireBuilder().u8(0x82).u8(255).u8(215).take());
  return out;
}

ByteVec demo_village_equipment_message(const DemoItemStats& stats) {
  return WireBuilder().u8(0xE0).u16(stats.attack).u16(stats.defense).u16(stats.armor).u8(0).take();
}

ByteVec demo_village_coin_balance(std::uint32_t coins) { return WireBuilder().u8(0xDF).u32(coins).u32(0).take(); }

ByteVec demo_village_shop(std::uint32_t gold) {
  using namespace village;
  WireBuilder w;
  // The count goes before the goods and must equal the number of records the loop writes, or the
  // reader would lose its place. The gold is sent along, so the message has to be built again when
  // the player's coins change.
  w.u8(0x7A).u32(gold).u16(static_cast<std::uint16_t>(k_goods.size()));
  // Item, subtype, buy price, sell price, name.
  for (const Good& good : k_goods) w.u16(good.item).u8(0).u32(good.buy).u32(good.sell).str(good.name);
  return w.take();
}

}  // namespace kavra::test

namespace kavra::test::village {
namespace {

constexpr std::uint32_t k_rat_id = 0x40000001;
constexpr std::uint32_t k_wolf_id = 0x40000002;

// The rat's round on the road south of the crossing and back (tiles that hold only their ground).
constexpr std::array<FakePos, 10> k_rat_round = {{{16, 15, 7},
                                                  {16, 16, 7},
                                                  {16, 17, 7},
                                                  {16, 18, 7},
                                                  {16, 18, 7},
                                                  {16, 17, 7},
                                                  {16, 16, 7},
                                                  {16, 15, 7},
                                                  {16, 14, 7},
                                                  {16, 14, 7}}};
// The wolf's visit: in from the east along the road, a look around, and out again.
constexpr std::array<FakePos, 18> k_wolf_visit = {{{28, 12, 7},
                                                   {27, 12, 7},
                                                   {26, 12, 7},
                                                   {25, 12, 7},
                                                   {24, 12, 7},
                                                   {23, 12, 7},
                                                   {22, 12, 7},
                                                   {21, 12, 7},
                                                   {21, 12, 7},
                                                   {21, 12, 7},
                                                   {22, 12, 7},
                                                   {23, 12, 7},
                                                   {24, 12, 7},
                                                   {25, 12, 7},
                                                   {26, 12, 7},
                                                   {27, 12, 7},
                                                   {28, 12, 7},
                                                   {28, 12, 7}}};

// A creature of the village's life, facing west.
FakeCreature creature(std::uint32_t id, const std::string& name, std::uint16_t looktype, std::uint16_t speed) {
  return FakeCreature{.id = id, .name = name, .direction = 3, .looktype = looktype, .speed = speed};
}
constexpr std::uint16_t k_rat_speed = 120;
constexpr std::uint16_t k_wolf_speed = 190;
// The beats between the wolf's visits.
constexpr std::size_t k_wolf_away = 11;

ByteVec appear(std::uint32_t id, const std::string& name, std::uint16_t looktype, FakePos at, std::uint16_t speed) {
  WireBuilder w;
  // Only the tile is named here, with no place in its stack, whereas step and the wolf's removal
  // name place 1.
  w.u8(0x6A).pos(at.x, at.y, at.z);
  FakeMap::write_thing(w, creature(id, name, looktype, speed));
  return w.take();
}

// A creature standing alone on a tile's ground is its second thing.
ByteVec step(FakePos from, FakePos to) {
  // The 1 is the place in the stack, counted from 0 for the ground. It holds because both rounds
  // keep to road tiles, on which layout() puts no items.
  return WireBuilder().u8(0x6D).pos(from.x, from.y, from.z).u8(1).pos(to.x, to.y, to.z).take();
}

ByteVec say(std::uint32_t statement, const std::string& name, std::uint8_t kind, FakePos at, const std::string& text) {
  return WireBuilder().u8(0xAA).u32(statement).str(name).u8(kind).pos(at.x, at.y, at.z).str(text).take();
}

}  // namespace
}  // namespace kavra::test::village

namespace kavra::test {

std::vector<FakeItem> demo_village_chest_items() {
  using namespace village;
  return {FakeItem{.id = k_coins, .count = 35}, FakeItem{.id = k_apple, .count = 3},
          FakeItem{.id = k_cheese, .count = 1}, FakeItem{.id = k_stone, .count = std::nullopt}};
}

std::vector<FakeItem> demo_village_backpack_items() {
  using namespace village;
  return {FakeItem{.id = k_apple, .count = 2}, FakeItem{.id = k_rope, .count = std::nullopt},
          FakeItem{.id = k_coins, .count = k_start_gold}};
}

ByteVec demo_village_chest() {
  using namespace village;
  const std::vector<FakeItem> items = demo_village_chest_items();
  WireBuilder w;
  // The number of items is taken from the same list the loop writes, so changing the chest's
  // contents needs no change here.
  w.u8(0x6E).u8(0).u16(k_chest).str("chest").u8(8).u8(0).u8(static_cast<std::uint8_t>(items.size()));
  for (const FakeItem& item : items) FakeMap::write_thing(w, item);
  return w.take();
}

ByteVec demo_village_creature(std::uint32_t id, const std::string& name, std::uint16_t looktype, FakePos at) {
  using namespace village;
  return appear(id, name, looktype, at, 150);
}

ByteVec demo_village_speech(std::uint32_t statement, const std::string& name, std::uint8_t kind, FakePos at,
                            const std::string& text) {
  using namespace village;
  return say(statement, name, kind, at, text);
}

// Works out where the rat and the wolf stand from their places in the rounds, without moving them
// on. A creature that is not in the village at the moment is left out.
std::vector<std::pair<FakePos, FakeCreature>> DemoVillageLife::creatures() const {
  using namespace village;
  std::vector<std::pair<FakePos, FakeCreature>> out;
  if (rat_) out.emplace_back(k_rat_round[*rat_], creature(k_rat_id, "Rat", k_rat, k_rat_speed));
  if (wolf_) out.emplace_back(k_wolf_visit[*wolf_], creature(k_wolf_id, "Wolf", k_wolf, k_wolf_speed));
  return out;
}

std::vector<ByteVec> DemoVillageLife::next(FakePos player, const std::string& name) {
  using namespace village;
  std::vector<ByteVec> out;
  // One call is one beat, whether or not a message comes of it. The calls and pauses below are
  // counted in these beats.
  const std::size_t beat = beat_++;
  // The rat: there from the first beat, a step or a pause each beat along its round.
  if (!rat_) {
    // With the player on the first tile the rat does not appear yet; rat_ stays empty and the next
    // beat tries again.
    if (k_rat_round[0] != player) {
      out.push_back(appear(k_rat_id, "Rat", k_rat, k_rat_round[0], k_rat_speed));
      rat_ = 0;
    }
  } else {
    // Wraps from the last place, (16, 14), to the first, (16, 15), which lie side by side, so the
    // round closes without a jump.
    const std::size_t ahead = (*rat_ + 1) % k_rat_round.size();
    // With the player in the way neither a message nor a new place results: the rat waits and
    // tries the same tile on the next beat.
    if (k_rat_round[ahead] != player) {
      // Two equal entries in a row are a pause: from index 3 to 4 the rat stays at (16, 18), so
      // the index moves on but no step is sent.
      if (k_rat_round[ahead] != k_rat_round[*rat_]) out.push_back(step(k_rat_round[*rat_], k_rat_round[ahead]));
      rat_ = ahead;
    }
  }
  // Squeaks on beats 5, 17, 29 and so on, and only while the rat is there. This comes after its
  // step, so the position is the new one.
  if (beat % 12 == 5 && rat_)
    out.push_back(say(1000 + static_cast<std::uint32_t>(beat), "Rat", 16, k_rat_round[*rat_], "Squeak!"));
  // The wolf: comes along the east road now and then, and leaves where it came from.
  if (!wolf_) {
    if (wolf_away_ > 0) {
      // Set to 11 on leaving, it runs down over the next eleven beats, and the wolf comes back on
      // the twelfth if its first tile is free.
      --wolf_away_;
    } else if (k_wolf_visit[0] != player) {
      out.push_back(appear(k_wolf_id, "Wolf", k_wolf, k_wolf_visit[0], k_wolf_speed));
      wolf_ = 0;
    }
  } else if (*wolf_ + 1 == k_wolf_visit.size()) {
    // At the last entry the wolf is taken off the map on the beat after it got there. Its place in
    // the stack is 1, as in step.
    const FakePos at = k_wolf_visit.back();
    out.push_back(WireBuilder().u8(0x6C).pos(at.x, at.y, at.z).u8(1).take());
    wolf_.reset();
    wolf_away_ = k_wolf_away;
  } else if (k_wolf_visit[*wolf_ + 1] != player) {
    // The same rule as for the rat: equal neighbours in the list are a pause, as when the wolf
    // looks around at (21, 12).
    if (k_wolf_visit[*wolf_ + 1] != k_wolf_visit[*wolf_]) {
      out.push_back(step(k_wolf_visit[*wolf_], k_wolf_visit[*wolf_ + 1]));
    }
    ++*wolf_;
  }
  // The shopkeeper calls out now and then; the first time a server's notice greets the player.
  if (beat == 1) {
    // The beat count only grows, so the greeting is sent once in the life of this object.
    out.push_back(WireBuilder()
                      .u8(0xB4)
                      .u8(0x13)
                      .str("Welcome to Pelmora Zoruvi, " + name + ". Lena sells supplies by the house.")
                      .take());
  }
  // Asked on each beat, even when nothing can come of it, because the call counts its own beats
  // and must notice when the player leaves her sight.
  if (call_.next(player)) {
    out.push_back(
        say(2000 + static_cast<std::uint32_t>(beat), "Lena", 1, k_shopkeeper_at, std::string(k_shopkeeper_call)));
  }
  return out;
}

// Fires when the player comes into sight, not while they stay there. The old state is kept aside
// and the new one stored before any return, so the next beat always compares with the one just
// before it.
bool ShopkeeperCall::next(FakePos player) {
  using namespace village;
  const std::size_t beat = beat_++;
  const bool was_in_sight = in_sight_;
  // The sight is a rectangle around the shopkeeper on her own floor, its edges included; from
  // another floor she never sees the player.
  in_sight_ = player.z == k_shopkeeper_at.z && std::abs(player.x - k_shopkeeper_at.x) <= k_sight_x &&
              std::abs(player.y - k_shopkeeper_at.y) <= k_sight_y;
  if (!in_sight_ || was_in_sight) return false;
  // A player who comes into sight during the quiet time gets no call later by just staying: they
  // must leave and come back once it is over. Before the first call last_call_ is empty and there
  // is nothing to wait for.
  if (last_call_ && beat - *last_call_ < k_call_quiet_beats) return false;
  // Only a real call starts the quiet time again; arrivals that were passed over do not lengthen
  // it.
  last_call_ = beat;
  return true;
}

}  // namespace kavra::test
