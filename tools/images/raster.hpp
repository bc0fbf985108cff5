#pragma once
// A small deterministic vector rasteriser for the picture generator.
//
// [SECTION] Colours
// [SECTION] Paths and shapes
// [SECTION] Coverage masks and the scanline rasteriser
// [SECTION] Canvas (premultiplied RGBA, float)
// [SECTION] Pixel art
// [SECTION] Noise and random numbers
//
// Everything here depends only on its inputs: no clocks, no global state, no unspecified library
// distributions, so the generator writes the same bytes on every run.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kavra::gen {

//-----------------------------------------------------------------------------
// [SECTION] Colours
//-----------------------------------------------------------------------------

// Straight (not premultiplied) colour, channels 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

constexpr Rgba rgb(int r, int g, int b, float a = 1.0f) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
Rgba mix(Rgba from, Rgba to, float t);
Rgba with_alpha(Rgba c, float a);
Rgba shade(Rgba c, float factor);  // multiplies r, g, b; factor > 1 brightens

//-----------------------------------------------------------------------------
// [SECTION] Paths and shapes
//-----------------------------------------------------------------------------

struct Vec {
  double x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
Vec lerp(Vec a, Vec b, double t);

using Contour = std::vector<Vec>;
using Path = std::vector<Contour>;

// x' = a x + c y + e, y' = b x + d y + f
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Vec apply(Vec p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine rotate(double radians);
  static Affine rotate_about(Vec centre, double radians);
  // Applies `first`, then `then`.
  static Affine chain(const Affine& first, const Affine& then);
};

Path transformed(const Path& path, const Affine& m);
Path reversed(const Path& path);  // turns a shape into a hole for the non-zero rule
Path positive(const Path& path);  // every contour turned alike, so the non-zero rule unites them
void append(Path& into, const Path& from);

// Builds contours with curves flattened into short lines, in a transformed frame.
class PathBuilder {
 public:
  explicit PathBuilder(Affine m = {}) : m_(m) {}
  PathBuilder& move_to(double x, double y);
  PathBuilder& line_to(double x, double y);
  PathBuilder& quad_to(double cx, double cy, double x, double y);
  PathBuilder& cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // Arc around (cx, cy) from angle a0 to a1 (radians, y down: increasing angles turn clockwise on screen).
  PathBuilder& arc_to(double cx, double cy, double r, double a0, double a1);
  PathBuilder& close();
  Path take();

 private:
  Affine m_;
  Path path_;
  Vec last_{};
  int steps_for(double length) const;
};

Path circle(Vec centre, double r);
Path ellipse(Vec centre, double rx, double ry);
Path rect(double x0, double y0, double x1, double y1);
Path rounded_rect(double x0, double y0, double x1, double y1, double r);
Path polygon(std::initializer_list<Vec> points);
Path polygon(const std::vector<Vec>& points);
Path star(Vec centre, double r_outer, double r_inner, int points, double rotation);
// A line of the given width with round joins and caps; every piece is oriented alike so that the
// non-zero rule unites them.
Path stroke(const Contour& points, double width, bool closed = false);
Path stroke_path(const Path& path, double width);  // every contour closed

//-----------------------------------------------------------------------------
// [SECTION] Coverage masks and the scanline rasteriser
//-----------------------------------------------------------------------------

enum class FillRule { NonZero, EvenOdd };

// Coverage 0..1 over a rectangle of the canvas (x0, y0, w, h); outside it coverage is 0.
struct Mask {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  std::vector<float> v;
  float at(int x, int y) const;
  bool empty() const { return w <= 0 || h <= 0; }
};

// `samples` sub-scanlines per pixel row; horizontal coverage is exact.
Mask rasterize(const Path& path, int canvas_w, int canvas_h, FillRule rule = FillRule::NonZero, int samples = 16);
Mask full_mask(int w, int h, float value);
// Union (max), intersection (product) and difference (a * (1 - b)); results cover a's rectangle
// (union: both rectangles).
Mask mask_union(const Mask& a, const Mask& b);
Mask mask_intersect(const Mask& a, const Mask& b);
Mask mask_subtract(const Mask& a, const Mask& b);
// Grows the rectangle by `margin` then blurs (three box passes, close to a Gaussian of that radius).
Mask blurred(const Mask& m, int radius, int canvas_w, int canvas_h);
Mask offset(const Mask& m, int dx, int dy);
Mask scaled(const Mask& m, float factor);

//-----------------------------------------------------------------------------
// [SECTION] Canvas (premultiplied RGBA, float)
//-----------------------------------------------------------------------------

using Paint = std::function<Rgba(double x, double y)>;

class Canvas {
 public:
  Canvas(int w, int h, Rgba background = {0, 0, 0, 0});
  int width() const { return w_; }
  int height() const { return h_; }

  void fill(const Mask& m, Rgba colour);
  void fill(const Mask& m, const Paint& paint);
  void fill(const Path& p, Rgba colour, FillRule rule = FillRule::NonZero);
  void fill(const Path& p, const Paint& paint, FillRule rule = FillRule::NonZero);
  // Paints every pixel with paint(x, y) (straight colour) over what is there.
  void paint_all(const Paint& paint);
  void set(int x, int y, Rgba straight);
  Rgba get(int x, int y) const;  // straight colour

  std::vector<std::uint8_t> rgba8() const;  // straight alpha
  std::vector<std::uint8_t> rgb8() const;   // colour as if over black
  std::vector<std::uint8_t> grey8() const;  // red channel as grey, for single-channel pictures

 private:
  int w_, h_;
  std::vector<float> p_;  // premultiplied r, g, b, a
  void blend(std::size_t i, Rgba c, float coverage);
};

//-----------------------------------------------------------------------------
// [SECTION] Pixel art
//-----------------------------------------------------------------------------

struct PaletteEntry {
  char key;
  Rgba colour;
};
// Rows of characters, one per pixel; characters not in the palette (and '.') stay transparent.
void draw_pixel_art(Canvas& c, int x0, int y0, std::span<const std::string_view> rows,
                    std::span<const PaletteEntry> palette);

//-----------------------------------------------------------------------------
// [SECTION] Noise and random numbers
//-----------------------------------------------------------------------------

// splitmix64: fixed sequence for a fixed seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  int below(int n) { return int(uniform() * n); }

 private:
  std::uint64_t state_;
};

// Smooth value noise in about [0, 1]. With period > 0 it repeats every `period` units in x and y.
double value_noise(double x, double y, std::uint32_t seed, int period = 0);
// Sum of octaves, each twice the frequency and `gain` times the amplitude of the one before;
// normalised to about [0, 1]. With base_period > 0 the sum repeats every base_period units.
double fbm(double x, double y, int octaves, std::uint32_t seed, double gain = 0.5, int base_period = 0);

double smoothstep(double e0, double e1, double x);
double clamp01(double v);

}  // namespace kavra::gen
