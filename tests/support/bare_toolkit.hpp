#pragma once
// A toolkit context without a window, renderer or the program's fonts, for tests that run frames of
// widgets and read what they did: the default font's atlas is built so that frames can start, and
// no settings file is read or written.
#include <imgui.h>

namespace kavra::test {

class BareToolkit {
 public:
  explicit BareToolkit(float width = 800.0f, float height = 600.0f) : context_(ImGui::CreateContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int atlas_width = 0;
    int atlas_height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
  }
  ~BareToolkit() { ImGui::DestroyContext(context_); }
  BareToolkit(const BareToolkit&) = delete;
  BareToolkit& operator=(const BareToolkit&) = delete;

  ImGuiContext* context() const { return context_; }

 private:
  ImGuiContext* context_;
};

}  // namespace kavra::test
