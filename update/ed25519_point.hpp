#pragma once
// Checks on encoded Ed25519 points (RFC 8032, 5.1.3) that a plain verifier leaves out.

#include <array>
#include <cstdint>
#include <span>

namespace kavra::update::detail {

enum class PointCheck {
  Valid,
  NotOnCurve,  // y not below p, or no x for that y (also "-0")
  SmallOrder,  // eight times the point is the neutral element
};

// Decodes the 32-byte encoding and checks its order.
PointCheck check_point(std::span<const std::uint8_t, 32> encoded);

// True when the little-endian scalar is below the group order L.
bool is_canonical_scalar(std::span<const std::uint8_t, 32> scalar);

}  // namespace kavra::update::detail
