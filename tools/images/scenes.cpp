// The large pictures: title art, window icon, desktop background tile and scratch sheet.
//
// [SECTION] Castle silhouette (title art and window icon)
// [SECTION] Title art
// [SECTION] Window icon
// [SECTION] Desktop background tile and scratch sheet

#include "tools/images/pictures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace kavra::gen {

namespace {

constexpr double pi = std::numbers::pi;

//-----------------------------------------------------------------------------
// [SECTION] Castle silhouette (title art and window icon)
//-----------------------------------------------------------------------------

struct Castle {
  Path body;                 // walls, towers and roofs
  std::vector<Vec> windows;  // centres of the lit windows
  std::vector<Path> flags;   // pennants on the spires
  double unit;
};

void tower(Path& out, double x0, double x1, double top, double bottom, double u, bool crenels) {
  append(out, rect(x0, top, x1, bottom));
  if (crenels) {
    const double step = 14 * u;
    int n = std::max(2, int((x1 - x0) / step));
    double w = (x1 - x0) / (2 * n - 1);
    for (int i = 0; i < n; ++i) append(out, rect(x0 + 2 * i * w, top - 12 * u, x0 + (2 * i + 1) * w, top + 1));
  }
}

void roof(Path& out, double x0, double x1, double base, double height) {
  double over = (x1 - x0) * 0.12;
  append(out, polygon({{(x0 + x1) / 2, base - height}, {x1 + over, base + 1}, {x0 - over, base + 1}}));
}

// A castle standing on (base.x, base.y), about 420 units wide and 460 high; `u` pixels per unit.
Castle castle(Vec base, double u) {
  Castle c;
  c.unit = u;
  const double bx = base.x, by = base.y;
  auto X = [&](double x) { return bx + x * u; };
  auto Y = [&](double y) { return by - y * u; };
  Path& p = c.body;
  // Curtain wall with a gate.
  tower(p, X(-190), X(190), Y(120), Y(-40), u, true);
  // Keep and its spire.
  tower(p, X(-70), X(70), Y(270), Y(100), u, true);
  tower(p, X(-24), X(24), Y(350), Y(260), u, false);
  roof(p, X(-24), X(24), Y(350), 110 * u);
  // Side towers with roofs.
  tower(p, X(-215), X(-150), Y(230), Y(-40), u, false);
  roof(p, X(-215), X(-150), Y(230), 95 * u);
  tower(p, X(150), X(215), Y(250), Y(-40), u, false);
  roof(p, X(150), X(215), Y(250), 105 * u);
  tower(p, X(-120), X(-85), Y(180), Y(100), u, true);
  tower(p, X(85), X(120), Y(190), Y(100), u, true);

  c.flags.push_back(polygon({{X(0), Y(460)}, {X(0), Y(480)}, {X(38), Y(470)}}));
  c.flags.push_back(polygon({{X(182.5), Y(355)}, {X(182.5), Y(372)}, {X(212), Y(364)}}));
  c.flags.push_back(polygon({{X(-182.5), Y(325)}, {X(-182.5), Y(342)}, {X(-153), Y(334)}}));
  for (const auto& poles : {std::pair{0.0, 460.0}, std::pair{182.5, 355.0}, std::pair{-182.5, 325.0}})
    append(p, rect(X(poles.first) - 1.5 * u, Y(poles.second + 22), X(poles.first) + 1.5 * u, Y(poles.second - 30)));

  for (double y : {150.0, 200.0})
    for (double x : {-40.0, 0.0, 40.0}) c.windows.push_back({X(x), Y(y)});
  c.windows.push_back({X(0), Y(310)});
  for (double x : {-182.5, 182.5})
    for (double y : {120.0, 180.0}) c.windows.push_back({X(x), Y(y)});
  for (double x : {-150.0, -110.0, 110.0, 150.0}) c.windows.push_back({X(x), Y(60)});
  p = positive(p);
  return c;
}

Path window_shape(Vec centre, double u) {
  const double w = 6 * u, h = 12 * u;
  PathBuilder b;
  b.move_to(centre.x - w, centre.y + h)
      .line_to(centre.x - w, centre.y - h * 0.3)
      .arc_to(centre.x, centre.y - h * 0.3, w, pi, 2 * pi)
      .line_to(centre.x + w, centre.y + h)
      .close();
  return positive(b.take());
}

//-----------------------------------------------------------------------------
// [SECTION] Title art
//-----------------------------------------------------------------------------

constexpr int title_w = 2752;
constexpr int title_h = 1536;

Rgba sky_colour(double y) {
  struct Stop {
    double at;
    Rgba c;
  };
  static const Stop stops[] = {
      {0.00, rgb(8, 10, 32)},    {0.30, rgb(26, 26, 70)},   {0.48, rgb(78, 50, 110)},
      {0.58, rgb(170, 84, 110)}, {0.66, rgb(245, 150, 90)}, {1.00, rgb(255, 196, 120)},
  };
  double t = y / title_h;
  for (std::size_t i = 1; i < std::size(stops); ++i) {
    if (t <= stops[i].at) {
      double k = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      return mix(stops[i - 1].c, stops[i].c, float(smoothstep(0, 1, k)));
    }
  }
  return stops[std::size(stops) - 1].c;
}

// Height profile of a mountain range: y of the ridge at x.
double ridge(double x, double base, double amplitude, double scale, std::uint32_t seed, int octaves) {
  double n = fbm(x / scale, 0.5, octaves, seed, 0.5);
  double peaks = 1 - std::abs(2 * fbm(x / (scale * 0.7), 7.5, 3, seed + 17) - 1);
  return base - amplitude * (0.65 * n + 0.35 * peaks);
}

Path range_path(double base, double amplitude, double scale, std::uint32_t seed, int octaves,
                double (*adjust)(double x, double y) = nullptr) {
  std::vector<Vec> pts;
  pts.push_back({-10, double(title_h + 10)});
  for (int x = -10; x <= title_w + 10; x += 3) {
    double y = ridge(x, base, amplitude, scale, seed, octaves);
    if (adjust) y = adjust(x, y);
    pts.push_back({double(x), y});
  }
  pts.push_back({double(title_w + 10), double(title_h + 10)});
  return positive(polygon(pts));
}

constexpr double castle_x = title_w * 0.25;
constexpr double castle_base = title_h * 0.66;

// The middle range rises into a flat hilltop under the castle.
double castle_hill(double x, double y) {
  double d = (x - castle_x) / 300.0;
  double w = std::exp(-d * d * d * d);
  return y + (castle_base - y) * w;
}

Path pine(double x, double base, double height, double width) {
  Path p;
  const int tiers = 4;
  for (int i = 0; i < tiers; ++i) {
    double t0 = double(i) / tiers;
    double top = base - height * (1 - t0 * 0.78) - height * 0.05;
    double bottom = base - height * (0.72 - t0 * 0.78) + height * 0.12;
    double half = width * (0.35 + 0.65 * (i + 1) / tiers) / 2;
    append(p, polygon({{x, top},
                       {x + half, bottom},
                       {x + half * 0.3, bottom - height * 0.03},
                       {x - half * 0.3, bottom - height * 0.03},
                       {x - half, bottom}}));
  }
  append(p, rect(x - width * 0.05, base - height * 0.2, x + width * 0.05, base + 4));
  return positive(p);
}

// The part of the art that every window the program allows shows: the narrowest of them is 4:3,
// and the cover crop keeps its full height and the middle of the width. The name and the emblem
// under it stay inside, so that no window cuts them.
constexpr double shown_at_4_3 = title_h * 4.0 / 3.0;
// The name's share of that width; the rest leaves its outline and glow room on both sides.
constexpr double name_share = 0.8;

// The name with the emblem under it (two gold lines with a diamond between them). The drawing is
// laid out for a name of 300 pixels to the em and scaled as a whole to fit the name's share.
void draw_title_text(Canvas& c, const OutlineFont& font) {
  const std::string_view title = "Pelmora Zoruvi";
  const double k = std::min(1.0, name_share * shown_at_4_3 / font.text_width(title, 300, 6));
  const double em = 300 * k;
  const double tracking = 6 * k;
  const double width = font.text_width(title, em, tracking);
  const double baseline = title_h * 0.35;
  const Vec origin{(title_w - width) / 2, baseline};
  const double cap = font.cap_height(em);
  Path glyphs = font.text_path(title, origin, em, tracking);

  Mask body = rasterize(glyphs, title_w, title_h, FillRule::NonZero, 8);
  Mask rim = mask_union(body, rasterize(stroke_path(glyphs, 16 * k), title_w, title_h, FillRule::NonZero, 8));
  Mask outer = mask_union(body, rasterize(stroke_path(glyphs, 30 * k), title_w, title_h, FillRule::NonZero, 4));

  // Shadow and warm glow behind the letters.
  c.fill(blurred(offset(outer, 0, int(std::lround(14 * k))), int(std::lround(16 * k)), title_w, title_h),
         rgb(0, 0, 0, 0.75f));
  c.fill(blurred(outer, int(std::lround(40 * k)), title_w, title_h), rgb(255, 170, 70, 0.35f));
  c.fill(outer, rgb(40, 20, 10, 0.85f));
  c.fill(rim, vertical_gradient(rgb(255, 236, 170), rgb(120, 70, 20), baseline - cap, baseline));
  Mask inner = mask_subtract(body, offset(body, 0, int(std::lround(6 * k))));
  c.fill(body, [=](double, double y) {
    double t = clamp01((y - (baseline - cap)) / cap);
    Rgba top = rgb(255, 248, 214), mid = rgb(250, 196, 80), low = rgb(190, 110, 30);
    return t < 0.5 ? mix(top, mid, float(t * 2)) : mix(mid, low, float((t - 0.5) * 2));
  });
  c.fill(inner, rgb(255, 255, 235, 0.55f));

  // The emblem under the name.
  const double oy = baseline + 70 * k;
  const double half = std::min(560.0 * k, width / 2);
  const double cx = title_w / 2.0;
  Path orn = stroke({{cx - half, oy}, {cx - 40 * k, oy}}, 5 * k);
  append(orn, stroke({{cx + 40 * k, oy}, {cx + half, oy}}, 5 * k));
  append(orn, polygon({{cx, oy - 22 * k}, {cx + 24 * k, oy}, {cx, oy + 22 * k}, {cx - 24 * k, oy}}));
  append(orn, circle({cx - half, oy}, 8 * k));
  append(orn, circle({cx + half, oy}, 8 * k));
  orn = positive(orn);
  Mask om = rasterize(orn, title_w, title_h);
  c.fill(blurred(offset(om, 0, int(std::lround(6 * k))), int(std::lround(6 * k)), title_w, title_h),
         rgb(0, 0, 0, 0.6f));
  c.fill(mask_union(om, rasterize(stroke_path(orn, 6 * k), title_w, title_h)), rgb(40, 20, 10, 0.85f));
  c.fill(om, vertical_gradient(rgb(255, 236, 160), rgb(200, 130, 40), oy - 22 * k, oy + 22 * k));
}

}  // namespace

Canvas title_art(const OutlineFont& font) {
  Canvas c(title_w, title_h, rgb(0, 0, 0));

  // Sky with faint clouds lit from the horizon.
  c.paint_all([](double x, double y) {
    Rgba sky = sky_colour(y);
    double band = fbm(x / 420.0, y / 90.0, 5, 11);
    double cloud =
        smoothstep(0.52, 0.78, band) * smoothstep(0.08, 0.4, y / title_h) * (1 - smoothstep(0.55, 0.66, y / title_h));
    Rgba lit = mix(rgb(60, 40, 90), rgb(255, 150, 120), float(clamp01((y / title_h - 0.2) / 0.4)));
    return mix(sky, lit, float(cloud * 0.55));
  });

  // Stars, fading towards the horizon.
  Rng rng(0x5eed0001);
  for (int i = 0; i < 900; ++i) {
    double x = rng.uniform(0, title_w), y = rng.uniform(0, title_h * 0.55);
    double r = 0.6 + std::pow(rng.uniform(), 6) * 2.4;
    float bright = float((0.35 + 0.65 * rng.uniform()) * (1 - smoothstep(0.25, 0.55, y / title_h)));
    if (bright <= 0.02f) continue;
    Mask m = rasterize(circle({x, y}, r), title_w, title_h, FillRule::NonZero, 4);
    if (r > 1.8) c.fill(blurred(m, 4, title_w, title_h), rgb(200, 210, 255, bright * 0.8f));
    c.fill(m, rgb(255, 250, 235, bright));
  }

  // Moon with a halo.
  const Vec moon{title_w * 0.84, title_h * 0.15};
  const double moon_r = 78;
  Mask moon_mask = rasterize(circle(moon, moon_r), title_w, title_h);
  c.fill(blurred(rasterize(circle(moon, moon_r * 1.6), title_w, title_h), 60, title_w, title_h),
         rgb(200, 200, 255, 0.25f));
  c.fill(moon_mask, [=](double x, double y) {
    double n = fbm(x / 38.0, y / 38.0, 4, 5);
    double shade_k = 0.82 + 0.18 * clamp01(1 - std::hypot(x - moon.x + 25, y - moon.y + 25) / (moon_r * 2));
    Rgba base = mix(rgb(250, 244, 220), rgb(190, 184, 170), float(smoothstep(0.45, 0.75, n)));
    return shade(base, float(shade_k));
  });

  // Far mountains, pale with distance.
  Path far = range_path(title_h * 0.60, title_h * 0.22, 520, 21, 6);
  c.fill(far, [](double x, double y) {
    Rgba base = mix(rgb(120, 88, 140), rgb(150, 100, 120), float(clamp01((y - title_h * 0.38) / (title_h * 0.24))));
    double rock = fbm(x / 70.0, y / 22.0, 4, 91);
    return shade(base, float(0.88 + 0.24 * rock));
  });
  // Haze over them.
  c.paint_all([](double, double y) {
    double t = smoothstep(0.50, 0.66, y / title_h) * (1 - smoothstep(0.66, 0.80, y / title_h));
    return rgb(255, 170, 130, float(t * 0.35));
  });

  // The castle, dark against the sky, with lit windows.
  {
    const double hill_top = castle_base;
    // Its feet stand behind the crest of the hill drawn next.
    Castle cs = castle({castle_x, hill_top + 22}, 0.85);
    Mask body = rasterize(cs.body, title_w, title_h);
    c.fill(blurred(body, 18, title_w, title_h), rgb(255, 160, 110, 0.18f));
    c.fill(body, vertical_gradient(rgb(52, 40, 78), rgb(30, 22, 46), hill_top - 470, hill_top));
    for (const Path& f : cs.flags) c.fill(f, rgb(190, 40, 50));
    Path lights;
    for (Vec w : cs.windows) append(lights, window_shape(w, cs.unit));
    Mask lm = rasterize(lights, title_w, title_h);
    c.fill(blurred(lm, 10, title_w, title_h), rgb(255, 180, 80, 0.8f));
    c.fill(lm, rgb(255, 214, 130));
  }

  // Middle range with the castle's hill.
  Path middle = range_path(title_h * 0.72, title_h * 0.12, 380, 33, 6, castle_hill);
  c.fill(middle, [](double x, double y) {
    Rgba base = mix(rgb(74, 50, 100), rgb(38, 26, 56), float(clamp01((y - title_h * 0.58) / (title_h * 0.2))));
    double rock = fbm(x / 90.0, y / 30.0, 4, 92);
    return shade(base, float(0.9 + 0.2 * rock));
  });

  // Low mist.
  c.paint_all([](double x, double y) {
    double t = smoothstep(0.70, 0.78, y / title_h) * (1 - smoothstep(0.80, 0.90, y / title_h));
    double n = fbm(x / 300.0, y / 60.0, 4, 77);
    return rgb(230, 190, 210, float(t * (0.15 + 0.3 * n)));
  });

  // Near hills and a frame of pines.
  Path near = range_path(title_h * 0.86, title_h * 0.08, 260, 45, 5);
  c.fill(near, vertical_gradient(rgb(30, 20, 40), rgb(10, 8, 16), title_h * 0.78, title_h));
  Rng trees(0x5eed0002);
  Path pines;
  for (int i = 0; i < 46; ++i) {
    bool left = i % 2 == 0;
    double u = trees.uniform();
    double x = left ? u * u * title_w * 0.22 : title_w - u * u * title_w * 0.22;
    double h = 260 + trees.uniform() * 360 * (1 - u * 0.6);
    double base = ridge(x, title_h * 0.86, title_h * 0.08, 260, 45, 5) + 30 + trees.uniform() * 120;
    append(pines, pine(x, base, h, h * 0.42));
  }
  c.fill(pines, rgb(8, 7, 14));

  // Fireflies over the meadow.
  Rng flies(0x5eed0003);
  for (int i = 0; i < 70; ++i) {
    double x = flies.uniform(title_w * 0.15, title_w * 0.85), y = flies.uniform(title_h * 0.80, title_h * 0.97);
    Mask m = rasterize(circle({x, y}, 2.2 + flies.uniform() * 1.5), title_w, title_h, FillRule::NonZero, 4);
    c.fill(blurred(m, 7, title_w, title_h), rgb(255, 220, 120, 0.7f));
    c.fill(m, rgb(255, 246, 200, 0.95f));
  }

  draw_title_text(c, font);

  // Vignette.
  c.paint_all([](double x, double y) {
    double dx = (x / title_w - 0.5) * 1.6, dy = (y / title_h - 0.5) * 1.9;
    double d = std::sqrt(dx * dx + dy * dy);
    return rgb(0, 0, 0, float(0.55 * smoothstep(0.6, 1.35, d)));
  });
  return c;
}

//-----------------------------------------------------------------------------
// [SECTION] Window icon
//-----------------------------------------------------------------------------

Canvas window_icon() {
  constexpr int s = 256;
  Canvas c(s, s);
  auto shield = [](double inset) {
    const double x0 = 30 + inset, y0 = 14 + inset, x1 = 226 - inset, y1 = 246 - inset * 1.5;
    const double cx = (x0 + x1) / 2, w = x1 - x0, h = y1 - y0;
    PathBuilder b;
    b.move_to(x0, y0 + h * 0.05)
        .quad_to(cx, y0 - h * 0.05, x1, y0 + h * 0.05)
        .line_to(x1, y0 + h * 0.45)
        .cubic_to(x1, y0 + h * 0.76, cx + w * 0.26, y0 + h * 0.9, cx, y1)
        .cubic_to(cx - w * 0.26, y0 + h * 0.9, x0, y0 + h * 0.76, x0, y0 + h * 0.45)
        .close();
    return b.take();
  };
  Path outer = shield(0);
  Mask outer_m = rasterize(outer, s, s);
  c.fill(blurred(offset(outer_m, 0, 5), 5, s, s), rgb(0, 0, 0, 0.55f));
  fill_outlined(c, outer, rgb(255, 226, 130), rgb(170, 100, 25), rgb(40, 22, 8), 3.5);

  Path field = shield(15);
  Mask field_m = rasterize(field, s, s);
  c.fill(field_m, [](double x, double y) {
    Rgba top = rgb(44, 52, 130), bottom = rgb(14, 14, 50);
    Rgba base = mix(top, bottom, float(clamp01((y - 30) / 200)));
    double glow = clamp01(1 - std::hypot(x - 128, y - 190) / 140);
    return mix(base, rgb(190, 90, 110), float(glow * glow * 0.55));
  });
  c.fill(rasterize(stroke_path(field, 3), s, s), rgb(60, 34, 10, 0.9f));

  // Stars and a crescent moon on the field.
  Rng rng(0x5eed0004);
  for (int i = 0; i < 22; ++i) {
    double x = rng.uniform(55, 200), y = rng.uniform(40, 110);
    c.fill(mask_intersect(rasterize(circle({x, y}, 0.8 + rng.uniform() * 1.2), s, s), field_m),
           rgb(255, 250, 220, 0.85f));
  }
  Path crescent = circle({86, 72}, 20);
  append(crescent, reversed(circle({95, 66}, 17)));
  c.fill(crescent, rgb(255, 240, 190));

  // The castle in gold.
  Castle cs = castle({128, 204}, 0.30);
  Mask body = mask_intersect(rasterize(cs.body, s, s), field_m);
  c.fill(offset(body, 0, 3), rgb(0, 0, 0, 0.5f));
  c.fill(body, vertical_gradient(rgb(255, 230, 140), rgb(200, 120, 30), 60, 205));
  Path lights;
  for (Vec w : cs.windows) append(lights, window_shape(w, cs.unit * 1.2));
  c.fill(lights, rgb(70, 40, 20));
  for (const Path& f : cs.flags) c.fill(f, rgb(220, 50, 60));
  // Ground under the castle.
  Path ground = rect(40, 203, 216, 260);
  c.fill(mask_intersect(rasterize(ground, s, s), field_m),
         vertical_gradient(rgb(200, 120, 30), rgb(120, 60, 15), 203, 240));

  add_sheen(c, outer, {90, 60}, 80, 60, 0.25f);
  return c;
}

//-----------------------------------------------------------------------------
// [SECTION] Desktop background tile and scratch sheet
//-----------------------------------------------------------------------------

Canvas background_tile() {
  constexpr int s = 256;
  Canvas c(s, s, rgb(0, 0, 0));
  // Dark slate: broad mottling, finer grain, both repeating every 256 pixels.
  c.paint_all([](double x, double y) {
    double broad = fbm(x / 64.0, y / 64.0, 4, 301, 0.55, 4);
    double fine = fbm(x / 8.0, y / 8.0, 2, 302, 0.5, 32);
    double streak = fbm(x / 128.0 + y / 32.0, y / 128.0, 3, 303, 0.5, 2);
    double v = 0.70 + 0.45 * broad + 0.12 * fine + 0.10 * streak;
    Rgba base = rgb(40, 42, 50);
    return shade(base, float(v));
  });
  // Faint cracks, drawn with wrap-around so the tile stays seamless.
  Rng rng(0x5eed0005);
  for (int i = 0; i < 14; ++i) {
    std::vector<Vec> pts;
    Vec p{rng.uniform(0, s), rng.uniform(0, s)};
    double angle = rng.uniform(0, 2 * pi);
    int steps = 6 + rng.below(10);
    for (int k = 0; k < steps; ++k) {
      pts.push_back(p);
      angle += rng.uniform(-0.6, 0.6);
      double len = rng.uniform(4, 10);
      p = p + Vec{std::cos(angle) * len, std::sin(angle) * len};
    }
    Path line = stroke(pts, 0.9);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        Path moved = transformed(line, Affine::translate(dx * s, dy * s));
        c.fill(moved, rgb(10, 10, 14, 0.45f));
        c.fill(transformed(moved, Affine::translate(0.8, 0.8)), rgb(90, 92, 104, 0.18f));
      }
  }
  return c;
}

Canvas scratch_sheet() {
  constexpr int s = 2048;
  // Brightness per pixel; overlapping pieces keep the brighter value, so a scratch drawn in short
  // pieces shows no seams where they meet.
  std::vector<float> sheet(std::size_t(s) * s, 0.0f);
  Rng rng(0x5eed0006);
  auto draw_wrapped = [&](const Path& p, const std::function<float(double, double)>& brightness) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto& ct : p)
      for (Vec v : ct) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
      }
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        // Only the copies that reach into the sheet.
        if (x1 + dx * s < 0 || x0 + dx * s >= s || y1 + dy * s < 0 || y0 + dy * s >= s) continue;
        Mask m = rasterize(transformed(p, Affine::translate(dx * s, dy * s)), s, s, FillRule::NonZero, 4);
        for (int y = 0; y < m.h; ++y)
          for (int x = 0; x < m.w; ++x) {
            float cov = m.v[std::size_t(y) * std::size_t(m.w) + std::size_t(x)];
            if (cov <= 0) continue;
            int gx = m.x0 + x, gy = m.y0 + y;
            float& px = sheet[std::size_t(gy) * s + std::size_t(gx)];
            px = std::max(px, cov * brightness(gx + 0.5 - dx * s, gy + 0.5 - dy * s));
          }
      }
  };
  // Long, faint, slightly bent scratches, most along two favoured directions (the way a worn
  // surface is rubbed), tapering at both ends.
  for (int i = 0; i < 2200; ++i) {
    Vec a{rng.uniform(0, s), rng.uniform(0, s)};
    double dir = (rng.below(3) == 0 ? rng.uniform(0, pi) : (rng.below(2) ? 0.35 : 2.2) + rng.uniform(-0.25, 0.25));
    double len = 20 + std::pow(rng.uniform(), 2.2) * 420;
    double bend = rng.uniform(-0.15, 0.15) * len;
    Vec d{std::cos(dir), std::sin(dir)};
    Vec n{-d.y, d.x};
    Vec b = a + d * len;
    Vec ctrl = lerp(a, b, 0.5) + n * bend;
    std::vector<Vec> pts;
    int steps = std::max(2, int(len / 12));
    for (int k = 0; k <= steps; ++k) {
      double t = double(k) / steps;
      pts.push_back(lerp(lerp(a, ctrl, t), lerp(ctrl, b, t), t));
    }
    double width = 0.6 + std::pow(rng.uniform(), 3) * 1.4;
    float strength = float(0.25 + 0.75 * rng.uniform());
    auto taper = [=](double x, double y) {
      double t = clamp01(((x - a.x) * d.x + (y - a.y) * d.y) / len);
      return strength * float(std::sqrt(std::sin(pi * t)));
    };
    // Short pieces keep each rasterised rectangle small.
    for (std::size_t k = 0; k + 1 < pts.size(); k += 3) {
      std::vector<Vec> piece(pts.begin() + std::ptrdiff_t(k),
                             pts.begin() + std::ptrdiff_t(std::min(pts.size(), k + 4)));
      draw_wrapped(stroke(piece, width), taper);
    }
  }
  // Small nicks and specks.
  for (int i = 0; i < 1800; ++i) {
    Vec p{rng.uniform(0, s), rng.uniform(0, s)};
    float strength = float(0.2 + 0.6 * rng.uniform());
    draw_wrapped(circle(p, 0.5 + rng.uniform() * 1.1), [=](double, double) { return strength; });
  }
  Canvas c(s, s, rgb(0, 0, 0));
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      float v = sheet[std::size_t(y) * s + std::size_t(x)];
      c.set(x, y, Rgba{v, v, v, 1});
    }
  return c;
}

}  // namespace kavra::gen
