#pragma once
// A picture the toolkit can draw: a registered texture id and the uv rectangle inside it. Every
// built-in icon covers its whole texture; an item sprite is a sub-rectangle of an atlas page.
//
// Cheap to include: imgui.h only.

#include <imgui.h>

#include <array>

namespace kavra::ui {

struct IconTexture {
  ImTextureID texture_id = nullptr;
  std::array<float, 4> uv = {0.0f, 0.0f, 1.0f, 1.0f};  // min u, min v, max u, max v

  friend bool operator==(const IconTexture&, const IconTexture&) = default;
};

}  // namespace kavra::ui
