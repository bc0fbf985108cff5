#pragma once
// Toolkit points compared in tests: ImVec2 has no equality of its own.

#include <imgui.h>

#include <ostream>

#include "ui/window_layout.hpp"

namespace kavra::ui {
inline std::ostream& operator<<(std::ostream& out, const Vec2f& v) { return out << "(" << v.x << ", " << v.y << ")"; }
}  // namespace kavra::ui

namespace kavra::test {
inline ui::Vec2f pt(ImVec2 p) { return {p.x, p.y}; }
}  // namespace kavra::test
