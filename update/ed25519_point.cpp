/*
 * Decides whether 32 bytes encode a curve point of usable order, and whether a scalar lies below
 * the group order. check_point builds a Curve, lets decode recover x from y and a sign bit, then
 * doubles the point three times with add_points and looks for the neutral element. Curve's helpers
 * return new numbers reduced mod p, owned by Bn, and share one scratch context. A division that
 * has no result comes back as null and ends as NotOnCurve.
 */
#include "update/ed25519_point.hpp"

#include <openssl/bn.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kavra::update::detail {

namespace {

struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn bn() { return Bn(BN_new()); }

Bn from_little_endian(std::span<const std::uint8_t> bytes) {
  return Bn(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

Bn from_decimal(const char* text) {
  BIGNUM* n = nullptr;
  BN_dec2bn(&n, text);
  return Bn(n);
}

// The curve's field and constants; d = -121665 / 121666 mod p.
struct Curve {
  // Scratch space for the helpers below. It changes even through a const Curve, so a Curve must
  // not be shared between threads; check_point makes its own for each call.
  std::unique_ptr<BN_CTX, CtxFree> ctx{BN_CTX_new()};
  Bn p = bn();
  Bn d = bn();

  Curve() {
    // Setting bit 255 of a fresh zero gives 2^255; taking away 19 gives p.
    BN_set_bit(p.get(), 255);
    BN_sub_word(p.get(), 19);
    Bn numerator = bn();
    BN_set_word(numerator.get(), 121665);
    // p - 121665 stands for -121665 mod p and keeps the numerator non-negative.
    BN_sub(numerator.get(), p.get(), numerator.get());
    Bn denominator = bn();
    BN_set_word(denominator.get(), 121666);
    Bn inverse(BN_mod_inverse(nullptr, denominator.get(), p.get(), ctx.get()));
    BN_mod_mul(d.get(), numerator.get(), inverse.get(), p.get(), ctx.get());
  }

  Bn mul(const BIGNUM* a, const BIGNUM* b) const {
    Bn r = bn();
    BN_mod_mul(r.get(), a, b, p.get(), ctx.get());
    return r;
  }
  Bn add(const BIGNUM* a, const BIGNUM* b) const {
    Bn r = bn();
    BN_mod_add(r.get(), a, b, p.get(), ctx.get());
    return r;
  }
  Bn sub(const BIGNUM* a, const BIGNUM* b) const {
    Bn r = bn();
    BN_mod_sub(r.get(), a, b, p.get(), ctx.get());
    return r;
  }
  // Divides by multiplying with the inverse of b. Since p is prime, an inverse is lacking when b
  // is 0 mod p; the result is then null, which callers must test before use.
  Bn div(const BIGNUM* a, const BIGNUM* b) const {
    Bn inverse(BN_mod_inverse(nullptr, b, p.get(), ctx.get()));
    if (!inverse) return nullptr;
    return mul(a, inverse.get());
  }
};

struct Point {
  Bn x;
  Bn y;
};

// The twisted Edwards addition law with a = -1 is complete: no case needs special handling.
std::optional<Point> add_points(const Curve& c, const Point& a, const Point& b) {
  Bn one = bn();
  BN_one(one.get());
  Bn xx = c.mul(a.x.get(), b.x.get());
  Bn yy = c.mul(a.y.get(), b.y.get());
  // The inner products are temporaries that live until the whole expression ends, so their raw
  // pointers stay valid during the outer call.
  Bn dxy = c.mul(c.d.get(), c.mul(xx.get(), yy.get()).get());
  Bn x_num = c.add(c.mul(a.x.get(), b.y.get()).get(), c.mul(a.y.get(), b.x.get()).get());
  // The sum replaces the usual difference because a = -1: y1*y2 - a*x1*x2 becomes y1*y2 + x1*x2.
  Bn y_num = c.add(yy.get(), xx.get());
  Bn x = c.div(x_num.get(), c.add(one.get(), dxy.get()).get());
  Bn y = c.div(y_num.get(), c.sub(one.get(), dxy.get()).get());
  if (!x || !y) return std::nullopt;
  return Point{std::move(x), std::move(y)};
}

std::optional<Point> decode(const Curve& c, std::span<const std::uint8_t, 32> encoded) {
  std::array<std::uint8_t, 32> y_bytes;
  std::copy(encoded.begin(), encoded.end(), y_bytes.begin());
  // The top bit of the last byte holds the parity of x and the other 255 bits hold y. A last byte
  // of 0x81 gives x_odd = true and leaves 0x01 as the top byte of y.
  const bool x_odd = (y_bytes[31] & 0x80) != 0;
  y_bytes[31] &= 0x7f;
  Bn y = from_little_endian(y_bytes);
  // Without this bound y and y + p could both encode the same point.
  if (BN_cmp(y.get(), c.p.get()) >= 0) return std::nullopt;
  Bn one = bn();
  BN_one(one.get());
  Bn yy = c.mul(y.get(), y.get());
  Bn u = c.sub(yy.get(), one.get());
  Bn v = c.add(c.mul(c.d.get(), yy.get()).get(), one.get());
  // The curve equation -x^2 + y^2 = 1 + d*x^2*y^2 solved for x^2 gives (y^2 - 1) / (d*y^2 + 1).
  Bn xx = c.div(u.get(), v.get());
  if (!xx) return std::nullopt;
  // Happens for y = 1 and y = p - 1, where y^2 - 1 is 0. Zero has no odd counterpart, so a set
  // sign bit is refused here.
  if (BN_is_zero(xx.get())) {
    if (x_odd) return std::nullopt;
    return Point{bn(), std::move(y)};
  }
  Bn x(BN_mod_sqrt(nullptr, xx.get(), c.p.get(), c.ctx.get()));
  if (!x) return std::nullopt;
  // BN_mod_sqrt does not promise to notice every non-residue; check the root.
  if (BN_cmp(c.mul(x.get(), x.get()).get(), xx.get()) != 0) return std::nullopt;
  // The roots are x and p - x, and because p is odd exactly one of them is odd. x is not zero
  // here, so p - x stays below p.
  if ((BN_is_odd(x.get()) != 0) != x_odd) BN_sub(x.get(), c.p.get(), x.get());
  return Point{std::move(x), std::move(y)};
}

}  // namespace

PointCheck check_point(std::span<const std::uint8_t, 32> encoded) {
  const Curve curve;
  std::optional<Point> point = decode(curve, encoded);
  if (!point) return PointCheck::NotOnCurve;
  // Three doublings take P to 2P, 4P and 8P. 8P is the neutral point (0, 1) exactly when the order
  // of P divides 8.
  for (int i = 0; i < 3; ++i) {
    point = add_points(curve, *point, *point);
    if (!point) return PointCheck::NotOnCurve;
  }
  const bool neutral = BN_is_zero(point->x.get()) && BN_is_one(point->y.get());
  return neutral ? PointCheck::SmallOrder : PointCheck::Valid;
}

// Zero passes and L itself does not. Since s and s + L act alike on a point of order L, the bound
// leaves one accepted form of each scalar.
bool is_canonical_scalar(std::span<const std::uint8_t, 32> scalar) {
  // L = 2^252 + 27742317777372353535851937790883648493
  Bn order = from_decimal("7237005577332262213973186563042994240857116359379907606001950938285454250989");
  Bn value = from_little_endian(scalar);
  return BN_cmp(value.get(), order.get()) < 0;
}

}  // namespace kavra::update::detail
