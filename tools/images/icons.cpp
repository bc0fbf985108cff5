// The small icon families of the HUD.
//
// [SECTION] Shared helpers
// [SECTION] Inventory slot placeholders (34 x 34)
// [SECTION] Condition icons (18 x 18)
// [SECTION] Minimap flags (11 x 11, pixel art)
// [SECTION] Combat controls (32 x 32)
// [SECTION] VIP icons (64 x 64)
// [SECTION] Skulls and party shields (11 x 11, pixel art)

#include "tools/images/pictures.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace kavra::gen {

namespace {
constexpr double pi = std::numbers::pi;
}

//-----------------------------------------------------------------------------
// [SECTION] Shared helpers
//-----------------------------------------------------------------------------

Paint vertical_gradient(Rgba top, Rgba bottom, double y0, double y1) {
  // Rows above y0 get the pure top colour and rows below y1 the pure bottom one. With y0 = 1 and
  // y1 = 17, row 9 is an even mix. The two must differ, as their distance is the divisor.
  return [=](double, double y) { return mix(top, bottom, float(clamp01((y - y0) / (y1 - y0)))); };
}

void fill_outlined(Canvas& c, const Path& shape, Rgba top, Rgba bottom, Rgba outline, double outline_width,
                   FillRule rule) {
  // Start values beyond any coordinate, so the first point replaces both. The gradient then spans
  // exactly the height of the shape, without its outline.
  double y0 = 1e300, y1 = -1e300;
  for (const auto& ct : shape)
    for (const auto& p : ct) {
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
  Mask body = rasterize(shape, c.width(), c.height(), rule);
  // A width of zero or less gives a plain gradient fill.
  if (outline_width > 0) {
    Mask rim = mask_union(body, rasterize(stroke_path(shape, outline_width * 2), c.width(), c.height()));
    c.fill(rim, outline);
  }
  c.fill(body, vertical_gradient(top, bottom, y0, y1));
}

// Lays a soft white ellipse over the shape. The opacity is `strength` at the centre and falls
// evenly to zero at the ellipse's edge, so halfway out it is half the strength.
void add_sheen(Canvas& c, const Path& shape, Vec centre, double rx, double ry, float strength, FillRule rule) {
  Mask body = rasterize(shape, c.width(), c.height(), rule);
  Mask glow = rasterize(ellipse(centre, rx, ry), c.width(), c.height());
  // Clipping to the body keeps the light off the outline and out of holes, which is why the fill
  // rule must match the one the shape was painted with.
  c.fill(mask_intersect(glow, body), [=](double x, double y) {
    double d = std::hypot((x - centre.x) / rx, (y - centre.y) / ry);
    return Rgba{1, 1, 1, float(strength * (1 - clamp01(d)))};
  });
}

// Colours each empty pixel that touches a drawn one, diagonals included. The drawing needs an
// empty margin of one pixel, since nothing can be added outside the canvas.
void outline_pixels(Canvas& c, Rgba colour) {
  // Neighbours are read from this copy. Reading the canvas being changed would let new outline
  // pixels attract more outline and flood the picture.
  Canvas before = c;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      // A pixel with the slightest cover is left alone, but only neighbours that are at least half
      // opaque call for an outline, so faint edges do not get one.
      if (before.get(x, y).a > 0) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < c.width() && ny < c.height() && before.get(nx, ny).a >= 0.5f) near = true;
        }
      if (near) c.set(x, y, colour);
    }
  }
}

namespace {

// A straight sword pointing up, its tip at (cx, top), `length` long, then turned about its centre.
Path sword_blade(double cx, double top, double length, double width) {
  // The point takes up the first 1.2 widths, so a blade 3.6 wide has its shoulders 4.32 below the
  // tip. The turning is left to sword().
  double hw = width / 2;
  return polygon({{cx, top},
                  {cx + hw, top + width * 1.2},
                  {cx + hw, top + length},
                  {cx - hw, top + length},
                  {cx - hw, top + width * 1.2}});
}

// The parts are kept apart so that callers can colour them separately; whole() joins them for
// outlines and one-colour silhouettes.
struct SwordParts {
  Path blade, guard, grip, pommel;
};

SwordParts sword(Vec centre, double size, double angle) {
  // Drawn upright in a frame of height `size` centred on `centre`, then rotated.
  const double s = size / 32.0;
  // The measures are for a sword 32 units high. From the top, the blade ends at 19, the guard at
  // 21.6, the grip at 28 and the pommel at 31.3, so the sword fills its frame almost exactly.
  const double cx = centre.x, top = centre.y - 16 * s;
  SwordParts p;
  p.blade = sword_blade(cx, top, 19 * s, 3.6 * s);
  p.guard = rounded_rect(cx - 6 * s, top + 19 * s, cx + 6 * s, top + 21.6 * s, 1.0 * s);
  p.grip = rect(cx - 1.3 * s, top + 21.6 * s, cx + 1.3 * s, top + 28 * s);
  p.pommel = circle({cx, top + 29.2 * s}, 2.1 * s);
  // All parts turn about the centre of the frame and not their own, which keeps them joined at any
  // angle.
  Affine r = Affine::rotate_about(centre, angle);
  p.blade = transformed(p.blade, r);
  p.guard = transformed(p.guard, r);
  p.grip = transformed(p.grip, r);
  p.pommel = transformed(p.pommel, r);
  return p;
}

Path whole(const SwordParts& s) {
  Path all = s.blade;
  append(all, s.guard);
  append(all, s.grip);
  append(all, s.pommel);
  return all;
}

// Heater shield in the box (x0, y0)-(x1, y1).
Path heater_shield(double x0, double y0, double x1, double y1) {
  // The outline is set in fractions of the box. The top edge's control point lies 4% above the
  // box, but the curve itself peaks 1% below its upper side, so the shield stays inside.
  const double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2;
  PathBuilder b;
  b.move_to(x0, y0 + h * 0.06)
      .quad_to(cx, y0 - h * 0.04, x1, y0 + h * 0.06)
      .line_to(x1, y0 + h * 0.45)
      .cubic_to(x1, y0 + h * 0.75, cx + w * 0.25, y0 + h * 0.9, cx, y1)
      .cubic_to(cx - w * 0.25, y0 + h * 0.9, x0, y0 + h * 0.75, x0, y0 + h * 0.45)
      .close();
  return b.take();
}

// The bottom moves in 1.4 times as far as the other sides: the lower edges run at a slant, where
// an equal shift would leave a thinner border.
Path inset_shield(double x0, double y0, double x1, double y1, double inset) {
  return heater_shield(x0 + inset, y0 + inset, x1 - inset, y1 - inset * 1.4);
}

// Skull: round cranium and jaw, with the eyes, nose and teeth cut out (use the even-odd rule).
Path skull(Vec c, double size) {
  // The coordinates are for a 64 x 64 frame with (32, 32) at its middle. P maps such a point onto
  // the canvas, and the builder's transform does the same for the outline. Radii are not points
  // and are scaled by hand.
  const double s = size / 64.0;
  auto P = [&](double x, double y) { return Vec{c.x + (x - 32) * s, c.y + (y - 32) * s}; };
  Path shape;
  // Cranium and jaw as one outline.
  PathBuilder b(Affine{s, 0, 0, s, c.x - 32 * s, c.y - 32 * s});
  b.move_to(20, 46)
      .cubic_to(12, 41, 10, 34, 10, 27)
      .cubic_to(10, 14, 20, 6, 32, 6)
      .cubic_to(44, 6, 54, 14, 54, 27)
      .cubic_to(54, 34, 52, 41, 44, 46)
      .line_to(44, 52)
      .quad_to(44, 57, 39, 57)
      .line_to(25, 57)
      .quad_to(20, 57, 20, 52)
      .close();
  append(shape, b.take());
  // Eyes, nose, teeth gaps as holes.
  append(shape, ellipse(P(23, 30), 6 * s, 6.8 * s));
  append(shape, ellipse(P(41, 30), 6 * s, 6.8 * s));
  append(shape, polygon({P(32, 36), P(35.5, 43), P(28.5, 43)}));
  // Three slits from 48 to 55, ending above the chin at 57 so that the jaw stays in one piece.
  for (double x : {27.5, 32.0, 36.5}) append(shape, rect(P(x - 0.9, 48).x, P(x, 48).y, P(x + 0.9, 55).x, P(x, 55).y));
  // The holes are appended without reversing their direction, so they are open only under the
  // even-odd rule.
  return shape;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Inventory slot placeholders (34 x 34)
//-----------------------------------------------------------------------------
// Pale silhouettes of what belongs in each slot, drawn faintly inside an empty slot.
// Slot order: head, necklace, backpack, armour, right hand, left hand, legs, feet, ring, ammunition.

namespace {

constexpr int slot_size = 34;
constexpr Rgba ghost = rgb(205, 210, 222, 0.5f);

// Icons are put together as masks and coloured once at the end. Filling overlapping parts one by
// one would apply the half-transparent colour twice and show darker or lighter seams.
Canvas ghost_of(const Mask& m) {
  Canvas c(slot_size, slot_size);
  c.fill(m, ghost);
  return c;
}

Mask r34(const Path& p, FillRule rule = FillRule::NonZero) { return rasterize(p, slot_size, slot_size, rule); }

Canvas slot_helmet() {
  PathBuilder b;
  b.move_to(8, 29)
      .line_to(8, 16)
      .cubic_to(8, 9, 12, 5, 17, 5)
      .cubic_to(22, 5, 26, 9, 26, 16)
      .line_to(26, 29)
      .line_to(20, 29)
      .line_to(20, 24)
      .line_to(14, 24)
      .line_to(14, 29)
      .close();
  Mask m = r34(b.take());
  // An eye slit, a gap running from it down to the opening at y = 24, and a small hole on each
  // side.
  Path cuts = rect(10, 14, 24, 16.6);
  append(cuts, rect(16.2, 16.6, 17.8, 24));
  append(cuts, circle({12, 20.5}, 1.0));
  append(cuts, circle({22, 20.5}, 1.0));
  return ghost_of(mask_subtract(m, r34(cuts)));
}

Canvas slot_necklace() {
  Path beads;
  // Thirteen beads hang on half an ellipse: the first at (7.5, 5), the middle one at (17, 19) and
  // the last at (26.5, 5). The pendant starts at 19.5, so it touches the lowest bead.
  for (int i = 0; i <= 12; ++i) {
    double t = pi * i / 12.0;
    // circle() returns a path; its single contour is added so that all beads share one path.
    beads.push_back(circle({17 - 9.5 * std::cos(t), 5 + 14 * std::sin(t)}, 1.35)[0]);
  }
  Path pendant = polygon({{17, 19.5}, {22, 25}, {17, 31.5}, {12, 25}});
  Mask m = mask_union(r34(beads), r34(pendant));
  // Two crossed lines taken out of the pendant suggest its facets.
  Path facet = stroke({{12.8, 25}, {21.2, 25}}, 0.9);
  append(facet, stroke({{17, 20.5}, {17, 30.5}}, 0.9));
  return ghost_of(mask_subtract(m, r34(facet)));
}

Canvas slot_backpack() {
  Path body = rounded_rect(8, 10, 26, 31, 4);
  // The strap is stroked into the body's path, from just inside its upper edge, so the two join.
  append(body, stroke({{12, 11}, {12.5, 5.5}, {17, 4}, {21.5, 5.5}, {22, 11}}, 2.2));
  Mask m = r34(body);
  Path cuts = stroke({{9, 19}, {25, 19}}, 1.0);
  append(cuts, stroke({{12, 22.5}, {22, 22.5}, {22, 28}, {12, 28}}, 1.0, true));
  append(cuts, rect(15.5, 17, 18.5, 21));
  Mask cut = r34(cuts);
  Mask buckle = r34(rect(16.3, 17.8, 17.7, 20.2));
  // The order matters: the cut opens a window of 3 x 4, then the smaller buckle is put back into
  // it, leaving a gap of 0.8 on each side.
  return ghost_of(mask_union(mask_subtract(m, cut), buckle));
}

Canvas slot_armor() {
  PathBuilder b;
  b.move_to(6, 10)
      .line_to(12, 6)
      .quad_to(17, 12, 22, 6)
      .line_to(28, 10)
      .line_to(27, 17)
      .line_to(24, 17.5)
      .line_to(24.5, 29)
      .quad_to(17, 32, 9.5, 29)
      .line_to(10, 17.5)
      .line_to(7, 17)
      .close();
  Mask m = r34(b.take());
  // The centre line starts below the neckline, and a zigzag across the chest marks the muscles or
  // plates.
  Path cuts = stroke({{17, 12.5}, {17, 29}}, 1.0);
  append(cuts, stroke({{11, 19}, {14, 21.5}, {17, 19.5}, {20, 21.5}, {23, 19}}, 0.9));
  return ghost_of(mask_subtract(m, r34(cuts)));
}

Canvas slot_shield() {
  Path outer = heater_shield(7.5, 4.5, 26.5, 31);
  Mask m = r34(outer);
  Path rim = stroke_path(inset_shield(7.5, 4.5, 26.5, 31, 3.0), 1.1);
  Mask boss = r34(circle({17, 15.5}, 3.0));
  // The disc cut out has radius 4.3 and the boss put back has radius 3, so a clear ring of 1.3
  // separates the boss from the shield.
  Mask cut = mask_union(r34(rim), r34(circle({17, 15.5}, 4.3)));
  return ghost_of(mask_union(mask_subtract(m, cut), boss));
}

Canvas slot_sword() {
  SwordParts s = sword({17, 17}, 30, pi / 4);
  Mask m = r34(whole(s));
  // The groove is laid out along the upright blade and turned by the same angle about the same
  // centre as the sword. Change one and the other must follow.
  Path groove = transformed(stroke({{17, 6}, {17, 19}}, 0.8), Affine::rotate_about({17, 17}, pi / 4));
  return ghost_of(mask_subtract(m, r34(groove)));
}

Canvas slot_legs() {
  PathBuilder b;
  b.move_to(10, 5)
      .line_to(24, 5)
      .line_to(25.5, 30)
      .line_to(19.5, 30)
      .line_to(17, 13)
      .line_to(14.5, 30)
      .line_to(8.5, 30)
      .close();
  Mask m = r34(b.take());
  Path cuts = stroke({{10, 8.5}, {24, 8.5}}, 1.0);
  // The knee lines stop short of the legs' edges, about 9.1 and 16 at this height on the left, so
  // the silhouette stays closed there.
  append(cuts, stroke({{9.7, 20}, {15.6, 20}}, 0.9));
  append(cuts, stroke({{18.4, 20}, {24.3, 20}}, 0.9));
  return ghost_of(mask_subtract(m, r34(cuts)));
}

Canvas slot_boots() {
  PathBuilder b;
  b.move_to(10, 5)
      .line_to(20, 5)
      .line_to(20, 19)
      .quad_to(21, 21, 25, 21.5)
      .quad_to(29, 22.5, 29, 26.5)
      .line_to(29, 29)
      .line_to(9, 29)
      .line_to(9.5, 18)
      .close();
  Mask m = r34(b.take());
  // One line separates the sole from the boot and another marks the cuff.
  Path cuts = stroke({{9.5, 25.5}, {29, 25.5}}, 1.0);
  append(cuts, stroke({{9.8, 9}, {20, 9}}, 1.0));
  return ghost_of(mask_subtract(m, r34(cuts)));
}

Canvas slot_ring() {
  Path band = circle({17, 21}, 9);
  // The inner circle runs the other way round, so under the non-zero rule the windings cancel and
  // leave a hole. The band is 9 - 6.2 = 2.8 thick.
  append(band, reversed(circle({17, 21}, 6.2)));
  Path gem = polygon({{17, 6}, {21.5, 10.5}, {17, 15}, {12.5, 10.5}});
  Path prongs = polygon({{12, 13.5}, {22, 13.5}, {19.5, 16}, {14.5, 16}});
  // Joined as masks instead of one path, so the windings of the gem and prongs cannot interfere
  // with those that keep the band's hole open.
  Mask m = mask_union(mask_union(r34(band), r34(gem)), r34(prongs));
  Path facet = stroke({{13.5, 10.5}, {20.5, 10.5}}, 0.8);
  return ghost_of(mask_subtract(m, r34(facet)));
}

Canvas slot_arrows() {
  Path all;
  // The same arrow is drawn twice, moved by (-3.5, -0.875) and (3.5, 0.875), which sets the two
  // side by side along their slant.
  for (double shift : {-3.5, 3.5}) {
    Affine m = Affine::translate(shift, shift * 0.25);
    Path arrow = stroke({{9, 27}, {23, 9}}, 1.6);
    // The head sits at the upper end of the shaft; the next two polygons are the feathers on
    // either side of its lower end.
    append(arrow, polygon({{25.5, 5.8}, {24.6, 12.6}, {19.6, 8.6}}));
    append(arrow, polygon({{9, 27}, {6.2, 25.6}, {5.4, 21.6}, {8.6, 24.2}}));
    append(arrow, polygon({{9, 27}, {10.4, 29.8}, {14.4, 30.6}, {11.8, 27.4}}));
    append(all, transformed(arrow, m));
  }
  return ghost_of(r34(positive(all)));
}

}  // namespace

// The position in the list is the slot number, so the order of the calls is part of the result.
std::vector<Canvas> slot_placeholder_icons() {
  std::vector<Canvas> out;
  out.push_back(slot_helmet());    // 0 head
  out.push_back(slot_necklace());  // 1 necklace
  out.push_back(slot_backpack());  // 2 backpack
  out.push_back(slot_armor());     // 3 armour
  out.push_back(slot_shield());    // 4 right hand (right column)
  out.push_back(slot_sword());     // 5 left hand (left column)
  out.push_back(slot_legs());      // 6 legs
  out.push_back(slot_boots());     // 7 feet
  out.push_back(slot_ring());      // 8 ring
  out.push_back(slot_arrows());    // 9 ammunition
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Condition icons (18 x 18)
//-----------------------------------------------------------------------------
// A rounded tile in the condition's badge colour with a light symbol on it:
// poisoned, burning, energy, drunk, mana shield, paralysed, haste, in combat.

namespace {

constexpr int cond_size = 18;
constexpr Rgba symbol_light = rgb(255, 250, 236);

Canvas condition_tile(Rgba colour) {
  Canvas c(cond_size, cond_size);
  Path tile = rounded_rect(0.5, 0.5, 17.5, 17.5, 3.5);
  c.fill(tile, rgb(12, 12, 12, 0.9f));
  // The coloured tile is 0.8 smaller on each side than the dark one beneath, which leaves a thin
  // dark frame. It runs from a lighter to a darker shade of the same colour.
  c.fill(rounded_rect(1.3, 1.3, 16.7, 16.7, 2.8), vertical_gradient(shade(colour, 1.3f), shade(colour, 0.7f), 1, 17));
  return c;
}

// Symbol with a one-pixel dark shadow below it, for contrast on light tiles.
void condition_symbol(Canvas& c, const Path& p, Rgba colour, FillRule rule = FillRule::NonZero) {
  Mask m = rasterize(p, cond_size, cond_size, rule);
  // The shadow is the symbol's own mask moved down a pixel. It has to be painted first, so that
  // the symbol covers all but its lower edge.
  c.fill(offset(m, 0, 1), rgb(0, 0, 0, 0.45f));
  c.fill(m, colour);
}

Canvas condition_poison() {
  Canvas c = condition_tile(rgb(40, 160, 40));
  PathBuilder b;
  b.move_to(8.5, 2.5)
      .cubic_to(10, 6, 13.5, 8, 13.5, 11.3)
      .cubic_to(13.5, 14.2, 11.3, 15.8, 8.5, 15.8)
      .cubic_to(5.7, 15.8, 3.5, 14.2, 3.5, 11.3)
      .cubic_to(3.5, 8, 7, 6, 8.5, 2.5)
      .close();
  condition_symbol(c, b.take(), rgb(214, 255, 170));
  // Two darker bubbles inside the drop, then a loose droplet at the upper right in the drop's own
  // colour.
  c.fill(circle({6.9, 11.5}, 1.3), rgb(40, 120, 30, 0.8f));
  c.fill(circle({10.3, 12.7}, 0.9), rgb(40, 120, 30, 0.8f));
  c.fill(circle({14.2, 4.2}, 1.4), rgb(214, 255, 170));
  return c;
}

Canvas condition_burning() {
  Canvas c = condition_tile(rgb(200, 90, 20));
  PathBuilder b;
  b.move_to(9, 1.8)
      .cubic_to(11, 5, 14.5, 7, 14.5, 11)
      .cubic_to(14.5, 14.3, 12, 16.3, 9, 16.3)
      .cubic_to(6, 16.3, 3.5, 14.3, 3.5, 11)
      .cubic_to(3.5, 8.5, 5.2, 7.2, 6, 5.2)
      .cubic_to(6.8, 7, 7.3, 8, 8, 8.6)
      .cubic_to(8, 6, 8, 4, 9, 1.8)
      .close();
  condition_symbol(c, b.take(), rgb(255, 236, 150));
  // A smaller orange tongue within the pale flame, painted without a shadow because it lies wholly
  // on the symbol.
  PathBuilder inner;
  inner.move_to(9.2, 8.5)
      .cubic_to(10.5, 10.5, 12, 11.5, 12, 13.2)
      .cubic_to(12, 14.8, 10.6, 15.6, 9, 15.6)
      .cubic_to(7.4, 15.6, 6, 14.8, 6, 13.2)
      .cubic_to(6, 11.5, 8.5, 10.5, 9.2, 8.5)
      .close();
  c.fill(inner.take(), rgb(240, 110, 20));
  return c;
}

Canvas condition_energy() {
  Canvas c = condition_tile(rgb(200, 200, 40));
  Path bolt = polygon({{11, 1.5}, {4, 10}, {8.3, 10}, {6.5, 16.8}, {14, 7.3}, {9.7, 7.3}, {12.3, 1.5}});
  Mask m = rasterize(bolt, cond_size, cond_size);
  // Here the symbol gets a dark outline on all sides in place of the usual shadow, which sets the
  // pale bolt off from the yellow tile. The stroke of 1.6 shows 0.8 beyond the edge.
  c.fill(mask_union(m, rasterize(stroke_path(bolt, 1.6), cond_size, cond_size)), rgb(60, 50, 10, 0.85f));
  c.fill(m, symbol_light);
  return c;
}

Canvas condition_drunk() {
  Canvas c = condition_tile(rgb(150, 90, 180));
  // Mug and foam are laid out upright and turned by this one transform, so they stay together.
  Affine tilt = Affine::rotate_about({8.5, 10.5}, -0.3);
  Path mug = rounded_rect(4, 7, 11.5, 16, 1.2);
  append(mug, stroke({{11.5, 9}, {14, 9.3}, {14.3, 12.5}, {11.5, 13.5}}, 1.5));
  Path foam = circle({5, 7}, 1.8);
  append(foam, circle({7.8, 6.2}, 2.0));
  append(foam, circle({10.6, 7}, 1.7));
  condition_symbol(c, transformed(mug, tilt), rgb(250, 205, 90));
  // Painted after the mug, so the foam covers its rim and casts its shadow on it. The two bubbles
  // that follow are placed directly and are not tilted.
  condition_symbol(c, transformed(foam, tilt), symbol_light);
  c.fill(circle({14.3, 3.8}, 1.2), symbol_light);
  c.fill(circle({12.2, 2.2}, 0.8), symbol_light);
  return c;
}

Canvas condition_mana_shield() {
  Canvas c = condition_tile(rgb(60, 90, 220));
  Path ring = circle({9, 9}, 6.6);
  // The reversed inner circle leaves a hole, making a ring 1.7 thick with the four-pointed spark
  // inside it.
  append(ring, reversed(circle({9, 9}, 4.9)));
  condition_symbol(c, ring, rgb(190, 225, 255));
  Path spark = star({9, 9}, 3.6, 1.1, 4, 0);
  c.fill(spark, symbol_light);
  return c;
}

Canvas condition_paralysed() {
  Canvas c = condition_tile(rgb(130, 130, 130));
  // A snail: slow.
  Path body = polygon({{2, 15.5}, {3, 12.5}, {14, 12.5}, {16, 15.5}});
  // The two strokes are the feelers; joined to the body's path, they share its colour and shadow.
  append(body, stroke({{3.5, 13}, {2.7, 8.5}}, 1.3));
  append(body, stroke({{3.5, 13}, {5.2, 8.7}}, 1.1));
  condition_symbol(c, body, rgb(235, 235, 225));
  Path shell = circle({10, 8.5}, 4.9);
  // Painted after the body, so the shell sits on the snail's back.
  condition_symbol(c, shell, rgb(230, 190, 120));
  std::vector<Vec> spiral;
  // 25 points wind outwards through 2.2 * pi, a little over one turn, while the radius grows from
  // 0.6 to 3.7. With half the line width that is 4.1, still inside the shell's 4.9.
  for (int i = 0; i <= 24; ++i) {
    double t = i / 24.0 * 2.2 * pi;
    double r = 0.6 + 3.1 * (i / 24.0);
    spiral.push_back({10 + r * std::cos(t), 8.5 + r * std::sin(t)});
  }
  c.fill(stroke(spiral, 0.8), rgb(120, 80, 40));
  return c;
}

Canvas condition_haste() {
  Canvas c = condition_tile(rgb(60, 200, 200));
  // Two chevrons rushing right, with speed lines behind them.
  for (double x : {5.0, 10.0}) condition_symbol(c, stroke({{x, 4}, {x + 4.5, 9}, {x, 14}}, 2.4), symbol_light);
  for (double y : {6.0, 12.0}) condition_symbol(c, stroke({{1.6, y}, {3.4, y}}, 1.2), symbol_light);
  return c;
}

Canvas condition_in_combat() {
  Canvas c = condition_tile(rgb(180, 30, 30));
  // Each sword is painted with its own shadow, so the second one darkens the first where they
  // cross and the pair does not merge into one blot.
  for (double angle : {pi / 4, -pi / 4}) {
    SwordParts s = sword({9, 9.3}, 20, angle);
    condition_symbol(c, whole(s), symbol_light);
  }
  return c;
}

}  // namespace

std::vector<Canvas> condition_icons() {
  std::vector<Canvas> out;
  out.push_back(condition_poison());
  out.push_back(condition_burning());
  out.push_back(condition_energy());
  out.push_back(condition_drunk());
  out.push_back(condition_mana_shield());
  out.push_back(condition_paralysed());
  out.push_back(condition_haste());
  out.push_back(condition_in_combat());
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Minimap flags (11 x 11, pixel art)
//-----------------------------------------------------------------------------
// Marker icons 0..9: red, green, blue and yellow flag, star, cross, check mark, exclamation mark,
// question mark, skull. Each is a 9 x 9 drawing with a dark one-pixel outline.

namespace {

constexpr int tiny = 11;
constexpr Rgba tiny_outline = rgb(16, 14, 12, 0.9f);

// Expects nine rows of nine characters. Drawing at (1, 1) leaves a free pixel on every side, which
// outline_pixels needs to close the outline around shapes that reach the edge of the drawing.
Canvas pixel_icon(std::initializer_list<std::string_view> rows, std::initializer_list<PaletteEntry> palette) {
  Canvas c(tiny, tiny);
  std::vector<std::string_view> r(rows);
  std::vector<PaletteEntry> p(palette);
  draw_pixel_art(c, 1, 1, r, p);
  outline_pixels(c, tiny_outline);
  return c;
}

// The light and dark tones are derived from the cloth, so a new flag needs only one colour; the
// pole has the same tone on all of them.
Canvas flag(Rgba cloth) {
  return pixel_icon({"HLLLL....", "HFFFFFFL.", "HFFFFFFFF", "HFFFFFFFD", "HFFFFDDD.", "HD.......", "H........",
                     "H........", "HH......."},
                    {{'H', rgb(205, 196, 180)}, {'F', cloth}, {'L', shade(cloth, 1.35f)}, {'D', shade(cloth, 0.7f)}});
}

}  // namespace

std::vector<Canvas> minimap_flag_icons() {
  std::vector<Canvas> out;
  out.push_back(flag(rgb(220, 40, 40)));
  out.push_back(flag(rgb(50, 190, 60)));
  out.push_back(flag(rgb(50, 110, 235)));
  out.push_back(flag(rgb(240, 210, 40)));
  out.push_back(pixel_icon({"....Y....", "...YWY...", "...YYY...", "YYYYYYYYY", ".YYYYYYO.", "..YYYYO..", "..YYOYO..",
                            ".YOO.OOO.", ".OO...OO."},
                           {{'Y', rgb(255, 220, 60)}, {'W', rgb(255, 250, 210)}, {'O', rgb(220, 150, 30)}}));
  out.push_back(pixel_icon({"RR.....RR", "RRR...RRR", ".RRR.RRR.", "..RRRRR..", "...RRR...", "..RRRRR..", ".RRR.RRR.",
                            "RRR...RRR", "RR.....RR"},
                           {{'R', rgb(235, 50, 40)}}));
  out.push_back(pixel_icon({"........G", ".......GG", "......GGG", "G....GGG.", "GG..GGG..", "GGGGGG...", ".GGGG....",
                            "..GG.....", "........."},
                           {{'G', rgb(70, 220, 80)}}));
  // The single empty row above the dot is filled by the outline, so the dot stays apart as a dark
  // line and not as a see-through gap. The question mark below works the same way.
  out.push_back(pixel_icon({"...OOO...", "...OOO...", "...OOO...", "...OOO...", "....O....", "....O....", ".........",
                            "...OOO...", "...OOO..."},
                           {{'O', rgb(255, 160, 30)}}));
  out.push_back(pixel_icon({"..BBBBB..", ".BBB.BBB.", ".BB...BB.", "......BB.", "....BBB..", "...BBB...", "...BB....",
                            ".........", "...BB...."},
                           {{'B', rgb(90, 200, 255)}}));
  // The eyes and nose are painted dark instead of left empty, so they do not depend on the outline
  // to fill them.
  out.push_back(pixel_icon({"..WWWWW..", ".WWWWWWW.", "WWWWWWWWW", "WKKWWWKKW", "WKKWWWKKW", "WWWWKWWWW", ".WWWWWWW.",
                            "..WKWKW..", "..WWWWW.."},
                           {{'W', rgb(240, 236, 224)}, {'K', rgb(30, 24, 22)}}));
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Combat controls (32 x 32)
//-----------------------------------------------------------------------------
// One pair per fight button, first the normal look, then the selected one: full attack (sword),
// balanced (sword and shield), full defence (shield), stand ground (two footprints side by side),
// chase opponent (arrow at a target), attack unmarked players (skull).

namespace {

constexpr int combat_size = 32;

// Supplies the palette for both looks, so each button has one drawing function. The normal look is
// all grey and ignores the accent; the selected one uses bright metal and the accent colour.
struct CombatLook {
  bool selected;
  Rgba accent;  // colour of the selected look
  Rgba metal() const { return selected ? rgb(232, 236, 244) : rgb(150, 152, 158); }
  Rgba metal_dark() const { return selected ? rgb(150, 160, 178) : rgb(98, 100, 106); }
  Rgba tint() const { return selected ? accent : rgb(120, 120, 124); }
  Rgba tint_dark() const { return selected ? shade(accent, 0.6f) : rgb(84, 84, 88); }
};

constexpr Rgba combat_outline = rgb(8, 8, 10, 0.95f);

// The starting point of every fight button. The selected look gets a blurred disc in the accent
// colour, painted first so that it glows from behind the symbol; the normal look starts empty.
Canvas combat_canvas(const CombatLook& look) {
  Canvas c(combat_size, combat_size);
  if (look.selected) {
    Mask halo = rasterize(circle({16, 16}, 12), combat_size, combat_size);
    c.fill(blurred(halo, 3, combat_size, combat_size), with_alpha(look.accent, 0.55f));
  }
  return c;
}

void draw_sword(Canvas& c, const CombatLook& look, Vec centre, double size, double angle) {
  SwordParts s = sword(centre, size, angle);
  Mask all = rasterize(whole(s), combat_size, combat_size);
  // Outlined as a whole before the parts are filled, so no dark lines appear where blade, guard,
  // grip and pommel meet. The stroke of 2.4 shows 1.2 outside, the same width as the shield's
  // outline.
  c.fill(mask_union(all, rasterize(stroke_path(whole(s), 2.4), combat_size, combat_size)), combat_outline);
  // The gradient spans the canvas from 2 to 30 and not the blade, so its tones depend on where the
  // sword is placed.
  c.fill(s.blade, vertical_gradient(look.metal(), look.metal_dark(), 2, 30));
  Rgba gold = look.selected ? rgb(236, 190, 70) : rgb(130, 124, 110);
  c.fill(s.guard, gold);
  c.fill(s.grip, look.selected ? rgb(120, 70, 40) : rgb(90, 84, 80));
  c.fill(s.pommel, gold);
}

void draw_shield(Canvas& c, const CombatLook& look, double x0, double y0, double x1, double y1) {
  Path outer = heater_shield(x0, y0, x1, y1);
  fill_outlined(c, outer, look.metal(), look.metal_dark(), combat_outline, 1.2);
  // The border is 13% of the width, so the 20 wide shield of the defence button has a metal rim of
  // 2.6.
  Path inner = inset_shield(x0, y0, x1, y1, (x1 - x0) * 0.13);
  c.fill(inner, vertical_gradient(look.tint(), look.tint_dark(), y0, y1));
  double cx = (x0 + x1) / 2, w = x1 - x0, h = y1 - y0;
  Rgba cross = look.selected ? rgb(250, 230, 150) : rgb(160, 160, 164);
  // The cross is set in fractions of the box and so scales with the shield: the upright takes 12%
  // of the width, the crossbar half of the width and 10% of the height.
  c.fill(rect(cx - w * 0.06, y0 + h * 0.18, cx + w * 0.06, y0 + h * 0.78), cross);
  c.fill(rect(x0 + w * 0.25, y0 + h * 0.36, x1 - w * 0.25, y0 + h * 0.46), cross);
}

Canvas combat_full_attack(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  draw_sword(c, look, {16, 16}, 30, pi / 4);
  return c;
}

Canvas combat_balanced(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  draw_sword(c, look, {13, 15}, 27, -pi / 5);
  // The shield comes second and covers part of the sword, which puts it in front.
  draw_shield(c, look, 13, 9, 28, 28);
  return c;
}

Canvas combat_full_defence(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  draw_shield(c, look, 6, 4, 26, 29);
  return c;
}

// `mirror` is -1 or 1 and moves the heel 0.4 to one side, so that the feet form a pair. Sole and
// heel are 1.1 apart, a gap that the caller's outline of 1.2 closes with a dark line.
Path footprint(double cx, double cy, double mirror) {
  Path p = ellipse({cx, cy - 3.5}, 3.6, 5.6);
  append(p, ellipse({cx + 0.4 * mirror, cy + 6.2}, 2.8, 3.0));
  return p;
}

Canvas combat_stand(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  Path feet = footprint(11.2, 13, -1);
  append(feet, footprint(20.8, 13, 1));
  fill_outlined(c, feet, look.metal(), look.metal_dark(), combat_outline, 1.2);
  Path ground = rounded_rect(5, 25.5, 27, 28, 1.2);
  fill_outlined(c, ground, look.tint(), look.tint_dark(), combat_outline, 1.0);
  return c;
}

Canvas combat_chase(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  // Target on the right.
  Path target = circle({23, 16}, 7);
  // Three discs painted from large to small make the target's rings: tint, light, tint.
  fill_outlined(c, target, look.tint(), look.tint_dark(), combat_outline, 1.0);
  Path inner = circle({23, 16}, 4.5);
  c.fill(inner, look.selected ? rgb(250, 245, 230) : rgb(170, 170, 172));
  c.fill(circle({23, 16}, 2.2), look.tint());
  // Arrow flying in from the left.
  Path arrow = polygon({{3, 13.6}, {13, 13.6}, {13, 10}, {20, 16}, {13, 22}, {13, 18.4}, {3, 18.4}});
  // Painted last, since its tip at x = 20 reaches into the target, which begins at 16.
  fill_outlined(c, arrow, look.metal(), look.metal_dark(), combat_outline, 1.1);
  return c;
}

Canvas combat_attack_unmarked(const CombatLook& look) {
  Canvas c = combat_canvas(look);
  Path s = skull({16, 16.5}, 30);
  Rgba bone = look.selected ? rgb(245, 240, 228) : rgb(150, 150, 152);
  Rgba bone_dark = look.selected ? rgb(200, 190, 170) : rgb(108, 108, 110);
  // The even-odd rule keeps eyes, nose and teeth open; they show the dark outline that reaches in
  // from their edges.
  fill_outlined(c, s, bone, bone_dark, combat_outline, 1.2, FillRule::EvenOdd);
  if (look.selected) {
    // The centres repeat the mapping in skull(): the left eye at (23, 30) lands on 16 - 9 * 30 /
    // 64 = 11.78 and 15.56. If the skull is moved or resized, these must follow. The radii are
    // smaller than the sockets, which leaves a dark rim around the glow.
    Path eyes = ellipse({16 + (23 - 32) * 30 / 64.0, 16.5 + (30 - 32) * 30 / 64.0}, 2.2, 2.6);
    append(eyes, ellipse({16 + (41 - 32) * 30 / 64.0, 16.5 + (30 - 32) * 30 / 64.0}, 2.2, 2.6));
    c.fill(eyes, rgb(230, 40, 30));
  }
  return c;
}

}  // namespace

std::vector<Canvas> combat_control_icons() {
  using Draw = Canvas (*)(const CombatLook&);
  // Each entry gives two icons in a row, so button i has its normal look at 2 * i and its selected
  // one at 2 * i + 1. Chase is entry 4 and fills places 8 and 9.
  const std::array<std::pair<Draw, Rgba>, 6> buttons{{
      {combat_full_attack, rgb(230, 60, 50)},
      {combat_balanced, rgb(235, 190, 50)},
      {combat_full_defence, rgb(60, 120, 235)},
      {combat_stand, rgb(90, 200, 110)},
      {combat_chase, rgb(235, 130, 40)},
      {combat_attack_unmarked, rgb(220, 40, 40)},
  }};
  std::vector<Canvas> out;
  for (const auto& [draw, accent] : buttons) {
    out.push_back(draw(CombatLook{false, accent}));
    out.push_back(draw(CombatLook{true, accent}));
  }
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] VIP icons (64 x 64)
//-----------------------------------------------------------------------------
// Icons 1..10: heart, star, skull, lightning, crown, sword, shield, coin, clover, flame.

namespace {

constexpr int vip_size = 64;
constexpr Rgba vip_outline = rgb(20, 14, 12, 0.95f);

// Shared finish of the one-piece icons: an outline, a vertical gradient and a sheen towards the
// upper left. The same rule goes to both steps, so that holes get neither colour nor light.
Canvas vip_shape(const Path& shape, Rgba top, Rgba bottom, FillRule rule = FillRule::NonZero) {
  Canvas c(vip_size, vip_size);
  fill_outlined(c, shape, top, bottom, vip_outline, 2.2, rule);
  add_sheen(c, shape, {22, 18}, 22, 16, 0.35f, rule);
  return c;
}

// Laid out in a 64 x 64 frame whose middle lands on (cx, cy). The tip is at y = 56, so it lies 24
// * s below that middle; vip_clover relies on this distance.
Path heart(double cx, double cy, double s) {
  PathBuilder b(Affine{s, 0, 0, s, cx - 32 * s, cy - 32 * s});
  b.move_to(32, 56)
      .cubic_to(18, 45, 5, 35, 5, 22)
      .cubic_to(5, 13, 12, 7, 20, 7)
      .cubic_to(26, 7, 30, 11, 32, 16)
      .cubic_to(34, 11, 38, 7, 44, 7)
      .cubic_to(52, 7, 59, 13, 59, 22)
      .cubic_to(59, 35, 46, 45, 32, 56)
      .close();
  return b.take();
}

Canvas vip_heart() { return vip_shape(heart(32, 32, 1), rgb(250, 80, 90), rgb(170, 20, 40)); }

Canvas vip_star() { return vip_shape(star({32, 35}, 29, 12, 5, 0), rgb(255, 226, 90), rgb(220, 140, 20)); }

Canvas vip_skull() { return vip_shape(skull({32, 32}, 64), rgb(248, 244, 232), rgb(196, 186, 164), FillRule::EvenOdd); }

Canvas vip_lightning() {
  return vip_shape(polygon({{38, 3}, {12, 37}, {28, 37}, {22, 61}, {52, 23}, {35, 23}, {46, 3}}), rgb(255, 246, 120),
                   rgb(240, 170, 20));
}

Canvas vip_crown() {
  Path crown = polygon({{10, 46}, {7, 17}, {21, 30}, {32, 11}, {43, 30}, {57, 17}, {54, 46}});
  // The headband overlaps the points by one unit and the balls sit on their tips. As one path they
  // share a single outline and gradient.
  append(crown, rect(10, 45, 54, 55));
  append(crown, circle({7, 16}, 4));
  append(crown, circle({32, 10}, 4));
  append(crown, circle({57, 16}, 4));
  Canvas c = vip_shape(crown, rgb(255, 222, 90), rgb(210, 140, 20));
  // A dark line on the upper edge of the headband, with three jewels below it. The largest reaches
  // up to 47.8 and so clears the line, which ends at 47.
  c.fill(rect(10, 45, 54, 47), rgb(140, 80, 10, 0.8f));
  c.fill(circle({21, 51}, 2.8), rgb(40, 110, 230));
  c.fill(circle({32, 51}, 3.2), rgb(220, 30, 50));
  c.fill(circle({43, 51}, 2.8), rgb(40, 180, 90));
  return c;
}

Canvas vip_sword() {
  Canvas c(vip_size, vip_size);
  SwordParts s = sword({32, 32}, 60, pi / 4);
  Mask all = rasterize(whole(s), vip_size, vip_size);
  // The stroke of 4.4 leaves 2.2 visible, matching the outline that vip_shape gives the other
  // icons.
  c.fill(mask_union(all, rasterize(stroke_path(whole(s), 4.4), vip_size, vip_size)), vip_outline);
  c.fill(s.blade, vertical_gradient(rgb(245, 248, 255), rgb(150, 165, 190), 4, 40));
  // Turned by the same angle and about the same centre as the sword, so the groove stays on the
  // middle of the blade.
  Path groove = transformed(stroke({{32, 9}, {32, 33}}, 1.2), Affine::rotate_about({32, 32}, pi / 4));
  c.fill(groove, rgb(120, 135, 160));
  c.fill(s.guard, rgb(235, 185, 60));
  c.fill(s.grip, rgb(120, 70, 40));
  c.fill(s.pommel, rgb(235, 185, 60));
  return c;
}

Canvas vip_shield() {
  Canvas c(vip_size, vip_size);
  Path outer = heater_shield(9, 5, 55, 60);
  // Painted in steps and not through vip_shape, because the blue field and the cross have to lie
  // under the sheen, which therefore comes last.
  fill_outlined(c, outer, rgb(230, 234, 240), rgb(140, 150, 165), vip_outline, 2.2);
  Path inner = inset_shield(9, 5, 55, 60, 5.5);
  c.fill(inner, vertical_gradient(rgb(70, 120, 235), rgb(25, 50, 140), 5, 60));
  c.fill(rect(29.5, 14, 34.5, 49), rgb(245, 205, 80));
  c.fill(rect(18, 24, 46, 29), rgb(245, 205, 80));
  add_sheen(c, outer, {22, 16}, 20, 14, 0.3f);
  return c;
}

Canvas vip_coin() {
  Canvas c = vip_shape(circle({32, 32}, 26), rgb(255, 224, 100), rgb(205, 135, 20));
  Path ring = circle({32, 32}, 20.5);
  // The reversed inner circle leaves a ring two units wide, just inside the coin's edge.
  append(ring, reversed(circle({32, 32}, 18.5)));
  c.fill(ring, rgb(170, 105, 10, 0.9f));
  Path emblem = star({32, 33}, 12, 5, 5, 0);
  // The emblem's shadow, moved one pixel right and down, has to be painted before the emblem
  // itself.
  c.fill(offset(rasterize(emblem, vip_size, vip_size), 1, 1), rgb(150, 90, 10, 0.8f));
  c.fill(emblem, rgb(255, 240, 160));
  return c;
}

Canvas vip_clover() {
  Path leaves;
  for (int i = 0; i < 4; ++i) {
    // The leaves point along the diagonals, at 45, 135, 225 and 315 degrees.
    double angle = pi / 4 + i * pi / 2;
    // A heart with its tip at the centre, pointing outwards.
    Path leaf = heart(0, 0, 0.42);
    // The heart is centred on the origin with its tip 24 * 0.42 = 10.08 below. Moving it up by
    // that amount puts the tip on the origin, so the turn swings the leaf about its tip before it
    // is moved to the middle of the clover.
    Affine m = Affine::chain(Affine::chain(Affine::translate(0, -(56 - 32) * 0.42), Affine::rotate(angle + pi)),
                             Affine::translate(32, 29));
    append(leaves, transformed(leaf, m));
  }
  append(leaves, stroke({{32, 30}, {34, 44}, {40, 58}}, 3.6));
  // Leaves and stem go in as one path, so they share one outline and the gradient runs across the
  // whole plant.
  return vip_shape(leaves, rgb(110, 220, 100), rgb(30, 130, 50));
}

Canvas vip_flame() {
  PathBuilder b;
  b.move_to(33, 3)
      .cubic_to(38, 14, 52, 22, 52, 39)
      .cubic_to(52, 52, 43, 61, 32, 61)
      .cubic_to(21, 61, 12, 52, 12, 40)
      .cubic_to(12, 31, 17, 26, 20, 19)
      .cubic_to(22, 25, 24, 29, 27, 31)
      .cubic_to(27, 21, 28, 12, 33, 3)
      .close();
  Canvas c = vip_shape(b.take(), rgb(255, 190, 60), rgb(220, 60, 20));
  PathBuilder inner;
  inner.move_to(32, 28)
      .cubic_to(36, 36, 43, 40, 43, 48)
      .cubic_to(43, 54, 38, 58, 32, 58)
      .cubic_to(26, 58, 21, 54, 21, 48)
      .cubic_to(21, 41, 29, 37, 32, 28)
      .close();
  // The gradient covers the inner flame's own height, 28 to 58, so it shows the full range of
  // tones.
  c.fill(inner.take(), vertical_gradient(rgb(255, 250, 190), rgb(255, 200, 70), 28, 58));
  return c;
}

}  // namespace

// Icon numbers start at 1 and list places at 0, so icon n is at place n - 1.
std::vector<Canvas> vip_icons() {
  std::vector<Canvas> out;
  out.push_back(vip_heart());
  out.push_back(vip_star());
  out.push_back(vip_skull());
  out.push_back(vip_lightning());
  out.push_back(vip_crown());
  out.push_back(vip_sword());
  out.push_back(vip_shield());
  out.push_back(vip_coin());
  out.push_back(vip_clover());
  out.push_back(vip_flame());
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Skulls and party shields (11 x 11, pixel art)
//-----------------------------------------------------------------------------
// Skulls 1..4: yellow, green, white, red.
// Shields 1..11: invited to a party (white with gold), inviting a player (white with blue), member
// (blue), leader (gold), member and leader with shared experience active (green cross), member and
// leader with it inactive (red cross) twice over, member of another party (grey).

namespace {

// The light and shaded tones are derived from the bone colour, with the shade along the lower
// right; only the dark of eyes and nose is fixed.
Canvas creature_skull(Rgba bone) {
  return pixel_icon({"..WWWWW..", ".WWWWWWW.", "WWHWWWWWW", "WKKWWWKKW", "WKKWWWKKW", "WWWWKWWWD", ".WWWWWWD.",
                     "..WKWKD..", "..WWWDD.."},
                    {{'W', bone}, {'H', shade(bone, 1.25f)}, {'D', shade(bone, 0.72f)}, {'K', rgb(24, 16, 14)}});
}

enum class Mark { None, Active, Inactive };

// The border and highlight are shades of `body`. The stripe goes over the field and the mark over
// both, so the steps must stay in this order.
Canvas party_shield(Rgba body, Rgba stripe, Mark mark) {
  Canvas c = pixel_icon({"SSSSSSSSS", "SHFFFFFFS", "SHFFFFFFS", "SFFFFFFFS", "SFFFFFFFS", ".SFFFFFS.", ".SFFFFFS.",
                         "..SFFFS..", "...SSS..."},
                        {{'S', shade(body, 0.62f)}, {'H', shade(body, 1.3f)}, {'F', body}});
  // A fully transparent stripe colour means that there is no stripe.
  if (stripe.a > 0) {
    // Canvas coordinates, one more than those of the drawing because pixel_icon starts at (1, 1).
    // The stripe is three wide around x = 5, leaves the border rows 1 and 9 alone and narrows to a
    // single pixel at y = 8.
    for (int y = 2; y <= 8; ++y)
      for (int x = 4; x <= 6; ++x)
        if (c.get(x, y).a > 0 && !(y == 8 && x != 5)) c.set(x, y, stripe);
  }
  if (mark != Mark::None) {
    Rgba m = mark == Mark::Active ? rgb(70, 230, 70) : rgb(235, 45, 40);
    const int cx = 5, cy = 4;
    // The middle pixel and its four neighbours form a small plus sign in the upper half of the
    // shield.
    for (auto [dx, dy] : std::array<std::pair<int, int>, 5>{{{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}})
      c.set(cx + dx, cy + dy, m);
  }
  return c;
}

}  // namespace

// One list holds both families: skull n is at place n - 1 and shield n at n + 3, so shield 1 is at
// 4 and shield 11 at 14. Adding a skull would move every shield.
std::vector<Canvas> creature_marker_icons() {
  std::vector<Canvas> out;
  out.push_back(creature_skull(rgb(250, 220, 50)));   // skull 1: yellow
  out.push_back(creature_skull(rgb(80, 210, 80)));    // skull 2: green
  out.push_back(creature_skull(rgb(245, 245, 240)));  // skull 3: white
  out.push_back(creature_skull(rgb(230, 50, 40)));    // skull 4: red

  const Rgba white = rgb(240, 240, 235), blue = rgb(70, 110, 220), gold = rgb(235, 185, 40), grey = rgb(140, 140, 140);
  const Rgba none{0, 0, 0, 0};
  out.push_back(party_shield(white, gold, Mark::None));     // 1 invited to a party
  out.push_back(party_shield(white, blue, Mark::None));     // 2 you invited a player
  out.push_back(party_shield(blue, none, Mark::None));      // 3 member
  out.push_back(party_shield(gold, none, Mark::None));      // 4 leader
  out.push_back(party_shield(blue, none, Mark::Active));    // 5 member, shared experience active
  out.push_back(party_shield(gold, none, Mark::Active));    // 6 leader, shared experience active
  out.push_back(party_shield(blue, none, Mark::Inactive));  // 7 member, shared experience inactive
  out.push_back(party_shield(gold, none, Mark::Inactive));  // 8 leader, shared experience inactive
  // The two repeated pictures hold places 12 and 13, so the grey shield keeps the place that
  // belongs to number 11.
  out.push_back(party_shield(blue, none, Mark::Inactive));  // 9 the same picture as 7
  out.push_back(party_shield(gold, none, Mark::Inactive));  // 10 the same picture as 8
  out.push_back(party_shield(grey, none, Mark::None));      // 11 member of another party
  return out;
}

}  // namespace kavra::gen
