/*
 * Turns geometric outlines into antialiased pixels. Shape functions and PathBuilder produce Path
 * values, rasterize converts them to a Mask of per-pixel coverage, and mask operations combine,
 * blur or shift that coverage before Canvas::fill blends a colour or Paint through it. Canvas
 * keeps premultiplied floats while it is drawn on, and the 8-bit getters convert only on the way
 * out. Pixel art skips the mask stage and writes straight to the canvas, while the noise functions
 * and Rng return plain numbers computed from coordinates, a seed or the generator's own state.
 */
#include "tools/images/raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kavra::gen {

//-----------------------------------------------------------------------------
// [SECTION] Colours
//-----------------------------------------------------------------------------

Rgba mix(Rgba from, Rgba to, float t) {
  // Alpha is interpolated along with the colour. t is not clamped, so a value outside 0..1
  // extrapolates beyond the two colours.
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Rgba with_alpha(Rgba c, float a) {
  c.a = a;
  return c;
}

// Only the upper end is capped, so a bright channel stops at 1 while the others keep growing,
// which can shift the hue. Alpha is unchanged.
Rgba shade(Rgba c, float factor) {
  return {std::min(1.0f, c.r * factor), std::min(1.0f, c.g * factor), std::min(1.0f, c.b * factor), c.a};
}

//-----------------------------------------------------------------------------
// [SECTION] Paths and shapes
//-----------------------------------------------------------------------------

Vec lerp(Vec a, Vec b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Sends (1, 0) to (cos, sin), so with y pointing down a positive angle turns clockwise on screen,
// matching arc_to.
Affine Affine::rotate(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

// Moves the centre to the origin, rotates there and moves it back. The nesting matters because
// chain applies its left argument first.
Affine Affine::rotate_about(Vec centre, double radians) {
  return chain(chain(translate(-centre.x, -centre.y), rotate(radians)), translate(centre.x, centre.y));
}

// The order of the arguments matters: translate(1, 0) followed by scale(2, 2) gives e = 2 * 1 + 0
// = 2, because the later scale also stretches the earlier shift.
Affine Affine::chain(const Affine& m1, const Affine& m2) {
  // m2 * m1
  return {m2.a * m1.a + m2.c * m1.b, m2.b * m1.a + m2.d * m1.b,        m2.a * m1.c + m2.c * m1.d,
          m2.b * m1.c + m2.d * m1.d, m2.a * m1.e + m2.c * m1.f + m2.e, m2.b * m1.e + m2.d * m1.f + m2.f};
}

Path transformed(const Path& path, const Affine& m) {
  Path out = path;
  for (auto& c : out)
    for (auto& p : c) p = m.apply(p);
  return out;
}

Path reversed(const Path& path) {
  Path out = path;
  for (auto& c : out) std::reverse(c.begin(), c.end());
  return out;
}

void append(Path& into, const Path& from) { into.insert(into.end(), from.begin(), from.end()); }

// The root of the determinant is the average magnification of m_, so the step count follows the
// size after the transform. One step covers about 1.5 output units: length 30 at scale 2 gives 60
// / 1.5 = 40 lines. The clamp keeps tiny curves round and limits the cost of huge ones.
int PathBuilder::steps_for(double length) const {
  double scale = std::sqrt(std::abs(m_.a * m_.d - m_.b * m_.c));
  return std::clamp(int(length * scale / 1.5), 4, 64);
}

// last_ stays in the caller's untransformed frame while the stored points are transformed. The
// curve methods interpolate from last_ and transform each result, so storing a transformed point
// there would apply m_ twice.
PathBuilder& PathBuilder::move_to(double x, double y) {
  path_.emplace_back();
  last_ = {x, y};
  path_.back().push_back(m_.apply(last_));
  return *this;
}

PathBuilder& PathBuilder::line_to(double x, double y) {
  // Lets a path begin with line_to; the first point then simply opens a contour.
  if (path_.empty()) return move_to(x, y);
  last_ = {x, y};
  path_.back().push_back(m_.apply(last_));
  return *this;
}

// Needs a contour already started, since points are added to the last one. The control polygon is
// never shorter than the curve, so measuring it errs towards more steps.
PathBuilder& PathBuilder::quad_to(double cx, double cy, double x, double y) {
  Vec p0 = last_, p1{cx, cy}, p2{x, y};
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y);
  int n = steps_for(len);
  // Starts at 1 because the point for t = 0 is already the end of the contour.
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n;
    // De Casteljau's construction: repeated interpolation between the control points gives the
    // point on the curve at t.
    Vec q = lerp(lerp(p0, p1, t), lerp(p1, p2, t), t);
    path_.back().push_back(m_.apply(q));
  }
  last_ = p2;
  return *this;
}

PathBuilder& PathBuilder::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  Vec p0 = last_, p1{c1x, c1y}, p2{c2x, c2y}, p3{x, y};
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
               std::hypot(p3.x - p2.x, p3.y - p2.y);
  int n = steps_for(len);
  for (int i = 1; i <= n; ++i) {
    double t = double(i) / n;
    Vec a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
    Vec q = lerp(lerp(a, b, t), lerp(b, c, t), t);
    path_.back().push_back(m_.apply(q));
  }
  last_ = p3;
  return *this;
}

// If the current contour already has points, the arc's start is joined to it by a straight line;
// otherwise the arc opens a new contour. rounded_rect relies on this to get its straight sides.
// Both end angles are included, and a1 < a0 runs the arc the other way.
PathBuilder& PathBuilder::arc_to(double cx, double cy, double r, double a0, double a1) {
  int n = std::max(4, steps_for(std::abs(a1 - a0) * r));
  for (int i = 0; i <= n; ++i) {
    double t = a0 + (a1 - a0) * i / n;
    double x = cx + r * std::cos(t), y = cy + r * std::sin(t);
    if (i == 0 && !path_.empty() && !path_.back().empty())
      line_to(x, y);
    else if (i == 0)
      move_to(x, y);
    else
      line_to(x, y);
  }
  return *this;
}

PathBuilder& PathBuilder::close() {
  // Contours are always treated as closed; this only ends the current one.
  if (!path_.empty() && !path_.back().empty()) last_ = path_.back().front();
  return *this;
}

Path PathBuilder::take() {
  Path out = std::move(path_);
  // A moved-from vector has no promised content, so the clear makes the builder start the next
  // path empty. The transform is kept.
  path_.clear();
  return out;
}

Path ellipse(Vec c, double rx, double ry) {
  // Keeps neighbouring points roughly 1.5 units apart: a circle of radius 20 gets (20 + 20) * 2 =
  // 80 points, about 1.57 units each. The limits stop small shapes looking angular and large ones
  // growing without bound.
  int n = std::clamp(int((rx + ry) * 2.0), 24, 720);
  Contour pts;
  pts.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    double t = 2 * std::numbers::pi * i / n;
    pts.push_back({c.x + rx * std::cos(t), c.y + ry * std::sin(t)});
  }
  return {pts};
}

Path circle(Vec c, double r) { return ellipse(c, r, r); }

Path rect(double x0, double y0, double x1, double y1) { return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}; }

Path rounded_rect(double x0, double y0, double x1, double y1, double r) {
  // Two corners must fit along each side, so a 10 x 4 rectangle asked for r = 5 gets r = 2 and
  // ends in half circles. A radius of zero or less falls back to a plain rectangle.
  r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
  if (r <= 0) return rect(x0, y0, x1, y1);
  const double pi = std::numbers::pi;
  PathBuilder b;
  // The corners run top right, bottom right, bottom left, top left. The left part of the top side
  // comes from the implicit closing of the contour.
  b.arc_to(x1 - r, y0 + r, r, -pi / 2, 0);
  b.arc_to(x1 - r, y1 - r, r, 0, pi / 2);
  b.arc_to(x0 + r, y1 - r, r, pi / 2, pi);
  b.arc_to(x0 + r, y0 + r, r, pi, 1.5 * pi);
  return b.take();
}

Path polygon(std::initializer_list<Vec> points) { return {Contour(points)}; }

Path polygon(const std::vector<Vec>& points) { return {points}; }

// Vertices alternate between outer and inner radius, half a point apart; five points give ten
// vertices 36 degrees apart. The quarter turn subtracted puts the first outer tip straight up when
// rotation is 0.
Path star(Vec c, double ro, double ri, int points, double rotation) {
  Contour pts;
  for (int i = 0; i < points * 2; ++i) {
    double r = (i % 2 == 0) ? ro : ri;
    double t = rotation - std::numbers::pi / 2 + std::numbers::pi * i / points;
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return {pts};
}

namespace {

// Shoelace formula. The sign tells the direction in which the contour runs, which is what
// orient_positive needs.
double signed_area(const Contour& c) {
  double a = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Vec& p = c[i];
    const Vec& q = c[(i + 1) % c.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

void orient_positive(Contour& c) {
  if (signed_area(c) < 0) std::reverse(c.begin(), c.end());
}

}  // namespace

// Contours meant as holes through their opposite direction are turned too, so they become filled
// under the non-zero rule.
Path positive(const Path& path) {
  Path out = path;
  for (auto& c : out) orient_positive(c);
  return out;
}

// Builds one rectangle per segment and one disc per point; the discs form both joins and caps. An
// open line of one point has no segments and becomes a single dot, and no points give an empty
// path.
Path stroke(const Contour& pts, double width, bool closed) {
  Path out;
  const double hw = width / 2;
  const std::size_t n = pts.size();
  if (n == 0) return out;
  std::size_t segments = closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    Vec a = pts[i], b = pts[(i + 1) % n];
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::hypot(dx, dy);
    // Repeated points have no direction and would divide by zero below. Their disc is still drawn.
    if (len < 1e-9) continue;
    Vec nrm{-dy / len * hw, dx / len * hw};
    Contour q{a + nrm, b + nrm, b - nrm, a - nrm};
    // The discs below have positive area, so the rectangles must as well. With opposite directions
    // the windings would cancel where they overlap and leave gaps at the joins.
    orient_positive(q);
    out.push_back(std::move(q));
  }
  int joint_sides = std::clamp(int(hw * 8), 12, 48);
  for (const Vec& p : pts) {
    Contour disc;
    for (int k = 0; k < joint_sides; ++k) {
      double t = 2 * std::numbers::pi * k / joint_sides;
      disc.push_back({p.x + hw * std::cos(t), p.y + hw * std::sin(t)});
    }
    out.push_back(std::move(disc));
  }
  return out;
}

Path stroke_path(const Path& path, double width) {
  Path out;
  for (const auto& c : path) append(out, stroke(c, width, true));
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Coverage masks and the scanline rasteriser
//-----------------------------------------------------------------------------

float Mask::at(int x, int y) const {
  int lx = x - x0, ly = y - y0;
  // Reading outside the rectangle is allowed and gives 0, which combine and blurred rely on when
  // their result is larger than the source.
  if (lx < 0 || ly < 0 || lx >= w || ly >= h) return 0.0f;
  return v[std::size_t(ly) * std::size_t(w) + std::size_t(lx)];
}

namespace {

// A non-horizontal side stored top to bottom, with dir remembering whether the contour went down
// (1) or up (-1).
struct Edge {
  double y_top, y_bottom;  // y_top < y_bottom
  double x_at_top, dxdy;
  int dir;
};

struct Crossing {
  double x;
  int dir;
};

}  // namespace

// Sweeps sub-scanlines downwards over edges sorted by their top. Each sub-scanline collects its
// crossings, turns them into inside spans and adds the exact horizontal overlap of each span to
// the pixel row. samples must be positive. A path with no sloped or vertical side, or one outside
// the canvas, gives an empty mask.
Mask rasterize(const Path& path, int canvas_w, int canvas_h, FillRule rule, int samples) {
  std::vector<Edge> edges;
  double min_x = 1e300, max_x = -1e300, min_y = 1e300, max_y = -1e300;
  for (const auto& c : path) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      Vec p = c[i], q = c[(i + 1) % c.size()];
      min_x = std::min(min_x, p.x);
      max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y);
      max_y = std::max(max_y, p.y);
      // Horizontal sides never change the winding along a scanline, and their slope would divide
      // by zero. Their end points still count towards the bounds above.
      if (p.y == q.y) continue;
      int dir = q.y > p.y ? 1 : -1;
      if (dir < 0) std::swap(p, q);
      edges.push_back({p.y, q.y, p.x, (q.x - p.x) / (q.y - p.y), dir});
    }
  }
  Mask m;
  if (edges.empty()) return m;
  m.x0 = std::max(0, int(std::floor(min_x)));
  m.y0 = std::max(0, int(std::floor(min_y)));
  int x1 = std::min(canvas_w, int(std::ceil(max_x)) + 1);
  int y1 = std::min(canvas_h, int(std::ceil(max_y)) + 1);
  m.w = std::max(0, x1 - m.x0);
  m.h = std::max(0, y1 - m.y0);
  if (m.empty()) return m;
  m.v.assign(std::size_t(m.w) * std::size_t(m.h), 0.0f);

  // Sorting by top lets next_edge move only forward, so each edge enters the active list once in
  // the whole sweep.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y_top < b.y_top; });
  std::vector<std::size_t> active;
  std::size_t next_edge = 0;
  std::vector<Crossing> crossings;
  // The spare entries take writes at index m.w, which happen when a span reaches the right border
  // exactly.
  std::vector<float> cov(std::size_t(m.w) + 2), diff(std::size_t(m.w) + 2);
  const float weight = 1.0f / float(samples);
  const double left = m.x0, right = m.x0 + m.w;

  // Adds one span without visiting its inner pixels. For 2.25 to 5.5, pixel 2 gets 0.75 and pixel
  // 5 gets 0.5 in cov, while diff goes up at 3 and down at 5, so the running sum later fills
  // pixels 3 and 4. All amounts are multiplied by weight, and the total is the span's 3.25 pixels.
  auto add_span = [&](double xa, double xb) {
    xa = std::clamp(xa, left, right) - left;
    xb = std::clamp(xb, left, right) - left;
    if (xb <= xa) return;
    int i0 = int(xa), i1 = int(xb);
    if (i0 == i1) {
      cov[std::size_t(i0)] += float(xb - xa) * weight;
      return;
    }
    cov[std::size_t(i0)] += float(i0 + 1 - xa) * weight;
    diff[std::size_t(i0 + 1)] += weight;
    diff[std::size_t(i1)] -= weight;
    cov[std::size_t(i1)] += float(xb - i1) * weight;
  };
  auto inside = [&](int winding) { return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0; };

  for (int row = m.y0; row < m.y0 + m.h; ++row) {
    std::fill(cov.begin(), cov.end(), 0.0f);
    std::fill(diff.begin(), diff.end(), 0.0f);
    for (int s = 0; s < samples; ++s) {
      // Samples at the middle of each sub-row; with 16 samples they lie at 1/32, 3/32 and so on to
      // 31/32 of the pixel.
      const double sy = row + (s + 0.5) / samples;
      while (next_edge < edges.size() && edges[next_edge].y_top <= sy) active.push_back(next_edge++);
      // An edge covers its top but not its bottom, so a vertex shared by two stacked edges is
      // counted once. Counting it twice would upset the winding for that scanline.
      std::erase_if(active, [&](std::size_t e) { return edges[e].y_bottom <= sy; });
      crossings.clear();
      for (std::size_t e : active) {
        const Edge& ed = edges[e];
        if (sy < ed.y_top) continue;
        crossings.push_back({ed.x_at_top + (sy - ed.y_top) * ed.dxdy, ed.dir});
      }
      std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
      int winding = 0;
      double span_start = 0;
      for (const Crossing& c : crossings) {
        // Only a change between outside and inside opens or closes a span. Two overlapping shapes
        // of like direction give windings 0, 1, 2, 1, 0 and so a single span under NonZero, but
        // two spans under EvenOdd.
        bool was_inside = inside(winding);
        winding += c.dir;
        bool now_inside = inside(winding);
        if (!was_inside && now_inside)
          span_start = c.x;
        else if (was_inside && !now_inside)
          add_span(span_start, c.x);
      }
    }
    float run = 0;
    float* out = &m.v[std::size_t(row - m.y0) * std::size_t(m.w)];
    for (int x = 0; x < m.w; ++x) {
      // The running sum of diff is the coverage from spans that cross this pixel completely; cov
      // adds the partly covered ends.
      run += diff[std::size_t(x)];
      out[x] = std::clamp(run + cov[std::size_t(x)], 0.0f, 1.0f);
    }
  }
  return m;
}

Mask full_mask(int w, int h, float value) {
  Mask m;
  m.w = w;
  m.h = h;
  m.v.assign(std::size_t(w) * std::size_t(h), value);
  return m;
}

namespace {

// Evaluates op at each pixel of the result rectangle, with at() supplying 0 where a mask does not
// reach. A union returns early when one side is empty, since the empty mask's position would
// otherwise stretch the bounding box.
Mask combine(const Mask& a, const Mask& b, bool unite, float (*op)(float, float)) {
  Mask m;
  if (unite && a.empty()) return b;
  if (unite && b.empty()) return a;
  if (unite) {
    m.x0 = std::min(a.x0, b.x0);
    m.y0 = std::min(a.y0, b.y0);
    m.w = std::max(a.x0 + a.w, b.x0 + b.w) - m.x0;
    m.h = std::max(a.y0 + a.h, b.y0 + b.h) - m.y0;
  } else {
    m.x0 = a.x0;
    m.y0 = a.y0;
    m.w = a.w;
    m.h = a.h;
  }
  m.v.assign(std::size_t(std::max(0, m.w)) * std::size_t(std::max(0, m.h)), 0.0f);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      m.v[std::size_t(y) * std::size_t(m.w) + std::size_t(x)] = op(a.at(x + m.x0, y + m.y0), b.at(x + m.x0, y + m.y0));
  return m;
}

}  // namespace

Mask mask_union(const Mask& a, const Mask& b) {
  return combine(a, b, true, [](float p, float q) { return std::max(p, q); });
}

Mask mask_intersect(const Mask& a, const Mask& b) {
  return combine(a, b, false, [](float p, float q) { return p * q; });
}

// Coverage of 0.8 with 0.25 taken away leaves 0.8 * 0.75 = 0.6, so soft edges stay soft.
Mask mask_subtract(const Mask& a, const Mask& b) {
  return combine(a, b, false, [](float p, float q) { return p * (1.0f - q); });
}

namespace {

// One-dimensional box average over 2r + 1 pixels, using a sliding sum so the cost does not depend
// on r. Pixels beyond the border count as 0 but the divisor stays the same, so values fade towards
// the border.
void box_pass(std::vector<float>& v, int w, int h, int r, bool horizontal) {
  std::vector<float> line(std::size_t(horizontal ? w : h));
  const int n = horizontal ? w : h;
  const int lines = horizontal ? h : w;
  for (int l = 0; l < lines; ++l) {
    auto idx = [&](int i) {
      return horizontal ? std::size_t(l) * std::size_t(w) + std::size_t(i)
                        : std::size_t(i) * std::size_t(w) + std::size_t(l);
    };
    double sum = 0;
    for (int i = -r; i <= r; ++i)
      if (i >= 0 && i < n) sum += v[idx(i)];
    for (int i = 0; i < n; ++i) {
      // Results go to a separate line because the sliding sum still has to subtract the original
      // values. With r = 2, moving on from pixel 3 drops pixel 1 and takes in pixel 6.
      line[std::size_t(i)] = float(sum / (2 * r + 1));
      int out_i = i - r, in_i = i + r + 1;
      if (out_i >= 0) sum -= v[idx(out_i)];
      if (in_i < n) sum += v[idx(in_i)];
    }
    for (int i = 0; i < n; ++i) v[idx(i)] = line[std::size_t(i)];
  }
}

}  // namespace

Mask blurred(const Mask& src, int radius, int canvas_w, int canvas_h) {
  if (radius <= 0 || src.empty()) return src;
  // Each of the three passes spreads coverage by radius pixels, so this margin holds the whole
  // blur, except where the canvas edge cuts it.
  const int margin = radius * 3;
  Mask m;
  m.x0 = std::max(0, src.x0 - margin);
  m.y0 = std::max(0, src.y0 - margin);
  m.w = std::min(canvas_w, src.x0 + src.w + margin) - m.x0;
  m.h = std::min(canvas_h, src.y0 + src.h + margin) - m.y0;
  m.v.assign(std::size_t(m.w) * std::size_t(m.h), 0.0f);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) m.v[std::size_t(y) * std::size_t(m.w) + std::size_t(x)] = src.at(x + m.x0, y + m.y0);
  for (int pass = 0; pass < 3; ++pass) {
    box_pass(m.v, m.w, m.h, radius, true);
    box_pass(m.v, m.w, m.h, radius, false);
  }
  return m;
}

// Moves only the rectangle, not the values. The result may hang over the canvas, as Canvas::fill
// clips it.
Mask offset(const Mask& m, int dx, int dy) {
  Mask out = m;
  out.x0 += dx;
  out.y0 += dy;
  return out;
}

Mask scaled(const Mask& m, float factor) {
  Mask out = m;
  for (float& v : out.v) v = std::clamp(v * factor, 0.0f, 1.0f);
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Canvas (premultiplied RGBA, float)
//-----------------------------------------------------------------------------

Canvas::Canvas(int w, int h, Rgba bg) : w_(w), h_(h), p_(std::size_t(w) * std::size_t(h) * 4) {
  for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
    // Colours are stored multiplied by alpha from the start, as blend expects.
    p_[i * 4 + 0] = bg.r * bg.a;
    p_[i * 4 + 1] = bg.g * bg.a;
    p_[i * 4 + 2] = bg.b * bg.a;
    p_[i * 4 + 3] = bg.a;
  }
}

// Source-over blending on premultiplied values; coverage acts as extra transparency. White at half
// alpha over opaque black gives 0.5 in each colour channel, and alpha 0.5 + 1 * 0.5 = 1.
void Canvas::blend(std::size_t i, Rgba c, float coverage) {
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  float* px = &p_[i * 4];
  px[0] = c.r * a + px[0] * (1 - a);
  px[1] = c.g * a + px[1] * (1 - a);
  px[2] = c.b * a + px[2] * (1 - a);
  px[3] = a + px[3] * (1 - a);
}

void Canvas::fill(const Mask& m, Rgba colour) {
  fill(m, [colour](double, double) { return colour; });
}

// Visits only the overlap of mask and canvas. The paint is called with pixel centres in canvas
// coordinates, not relative to the mask, and not at all where coverage is 0.
void Canvas::fill(const Mask& m, const Paint& paint) {
  for (int y = std::max(0, m.y0); y < std::min(h_, m.y0 + m.h); ++y) {
    for (int x = std::max(0, m.x0); x < std::min(w_, m.x0 + m.w); ++x) {
      float cov = m.v[std::size_t(y - m.y0) * std::size_t(m.w) + std::size_t(x - m.x0)];
      if (cov <= 0) continue;
      blend(std::size_t(y) * std::size_t(w_) + std::size_t(x), paint(x + 0.5, y + 0.5), cov);
    }
  }
}

void Canvas::fill(const Path& p, Rgba colour, FillRule rule) { fill(rasterize(p, w_, h_, rule), colour); }

void Canvas::fill(const Path& p, const Paint& paint, FillRule rule) { fill(rasterize(p, w_, h_, rule), paint); }

void Canvas::paint_all(const Paint& paint) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      blend(std::size_t(y) * std::size_t(w_) + std::size_t(x), paint(x + 0.5, y + 0.5), 1.0f);
}

// Replaces the pixel, alpha included, instead of blending. Positions off the canvas are ignored,
// so pixel art may overlap the border.
void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float* px = &p_[(std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4];
  px[0] = c.r * c.a;
  px[1] = c.g * c.a;
  px[2] = c.b * c.a;
  px[3] = c.a;
}

// x and y must lie on the canvas. A fully transparent pixel has no colour to recover, so it
// returns zeros instead of dividing by zero.
Rgba Canvas::get(int x, int y) const {
  const float* px = &p_[(std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4];
  if (px[3] <= 0) return {0, 0, 0, 0};
  return {px[0] / px[3], px[1] / px[3], px[2] / px[3], px[3]};
}

namespace {

std::uint8_t to8(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<std::uint8_t> Canvas::rgba8() const {
  std::vector<std::uint8_t> out(std::size_t(w_) * std::size_t(h_) * 4);
  for (std::size_t i = 0; i < std::size_t(w_) * std::size_t(h_); ++i) {
    const float* px = &p_[i * 4];
    std::uint8_t a = to8(px[3]);
    // Tests the rounded alpha, so a pixel with alpha below half of 1/255 is also dropped, and the
    // divisions below never see zero.
    if (a == 0) {
      continue;  // fully transparent pixels are stored as zero bytes
    }
    out[i * 4 + 0] = to8(px[0] / px[3]);
    out[i * 4 + 1] = to8(px[1] / px[3]);
    out[i * 4 + 2] = to8(px[2] / px[3]);
    out[i * 4 + 3] = a;
  }
  return out;
}

std::vector<std::uint8_t> Canvas::rgb8() const {
  std::vector<std::uint8_t> out(std::size_t(w_) * std::size_t(h_) * 3);
  // The premultiplied values are written without dividing by alpha, which is what makes the result
  // look laid over black.
  for (std::size_t i = 0; i < std::size_t(w_) * std::size_t(h_); ++i)
    for (int k = 0; k < 3; ++k) out[i * 3 + std::size_t(k)] = to8(p_[i * 4 + std::size_t(k)]);
  return out;
}

std::vector<std::uint8_t> Canvas::grey8() const {
  std::vector<std::uint8_t> out(std::size_t(w_) * std::size_t(h_));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = to8(p_[i * 4]);
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Pixel art
//-----------------------------------------------------------------------------

void draw_pixel_art(Canvas& c, int x0, int y0, std::span<const std::string_view> rows,
                    std::span<const PaletteEntry> palette) {
  // Rows may differ in length, and the first palette entry with a matching key wins. A character
  // without an entry leaves the canvas pixel as it was, so art can be drawn over an existing
  // picture.
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      char k = rows[y][x];
      for (const auto& e : palette) {
        if (e.key == k) {
          c.set(x0 + int(x), y0 + int(y), e.colour);
          break;
        }
      }
    }
  }
}

//-----------------------------------------------------------------------------
// [SECTION] Noise and random numbers
//-----------------------------------------------------------------------------

std::uint64_t Rng::next() {
  // The state only advances by a fixed odd step, so it passes through all 2^64 values before
  // repeating. The scrambling works on a copy and never feeds back.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53. The largest
// result is just under 1, which keeps below(n) under n for ordinary small n.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

namespace {

// Hashes a grid point to a fixed value from 0 to 1 inclusive. Unsigned arithmetic makes negative
// coordinates and overflow wrap in a defined way, so the result is the same everywhere.
double lattice(int x, int y, std::uint32_t seed) {
  std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  h *= 0x297a2d39u;
  h ^= h >> 15;
  return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

int wrap(int v, int period) {
  if (period <= 0) return v;
  // The remainder keeps the sign of v, so negatives are shifted up: with period 8, -1 becomes 7. A
  // period of 0 or less turns repetition off.
  int r = v % period;
  return r < 0 ? r + period : r;
}

}  // namespace

// e0 and e1 must differ. With e0 > e1 the ramp falls: smoothstep(10, 0, x) is 1 at x = 0 and 0 at
// x = 10.
double smoothstep(double e0, double e1, double x) {
  double t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double value_noise(double x, double y, std::uint32_t seed, int period) {
  // floor rather than truncation, so the fractions stay between 0 and 1 for negative coordinates
  // too.
  double fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  double tx = x - fx, ty = y - fy;
  // Quintic fade curve with zero slope at both ends, which hides the grid lines between cells. 0.5
  // stays 0.5, while 0.25 drops to about 0.10.
  tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
  ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
  // Each corner is wrapped on its own, so in the last cell ix + 1 reads column 0 again and the
  // opposite edges meet without a seam.
  double v00 = lattice(wrap(ix, period), wrap(iy, period), seed);
  double v10 = lattice(wrap(ix + 1, period), wrap(iy, period), seed);
  double v01 = lattice(wrap(ix, period), wrap(iy + 1, period), seed);
  double v11 = lattice(wrap(ix + 1, period), wrap(iy + 1, period), seed);
  double a = v00 + (v10 - v00) * tx;
  double b = v01 + (v11 - v01) * tx;
  return a + (b - a) * ty;
}

double fbm(double x, double y, int octaves, std::uint32_t seed, double gain, int base_period) {
  double sum = 0, amp = 1, norm = 0, freq = 1;
  for (int o = 0; o < octaves; ++o) {
    // The period doubles with the frequency, so each octave repeats over the same distance. With
    // base_period 4, octave 2 has frequency 4 and period 16, which is again 4 input units.
    int period = base_period > 0 ? base_period * (1 << o) : 0;
    // Each octave gets its own seed, so the layers do not repeat the same grid values at different
    // scales.
    sum += amp * value_noise(x * freq, y * freq, seed + std::uint32_t(o) * 101u, period);
    norm += amp;
    amp *= gain;
    freq *= 2;
  }
  // Dividing by the summed amplitudes keeps the range independent of the octave count; three
  // octaves at gain 0.5 divide by 1.75. octaves must be at least 1, or this is 0 / 0.
  return sum / norm;
}

}  // namespace kavra::gen
