// The toolkit's font atlas as the program makes it: the context with every font family, the atlas
// rasterised (at the start's scale, or again for a larger interface size or a high-density screen,
// as the UI zoom rebuilds it) and turned into the RGBA pixels the renderer uploads. Reported in
// milliseconds, with the atlas's size, its glyph count and the bytes of its pixels: the one-byte
// coverage and the RGBA copy the atlas keeps, and the texture the renderer makes of them.
// Argument: the raster scale in percent (interface size × the screen's pixels per point).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/frame/ui_context_services.hpp"
#include "app/shell/ui_setup.hpp"

namespace kavra::app {
namespace {

void BM_UiFontAtlas(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 100.0f;
  int width = 0;
  int height = 0;
  int glyphs = 0;
  for (auto _ : state) {
    const SharedUiContext context = make_ui_context();
    ImGuiIO& io = ImGui::GetIO();
    if (scale != 1.0f) {
      io.DisplaySize = ImVec2(1280.0f, 720.0f);
      UiZoom zoom;
      zoom.set_zoom_if_changed(scale);
      zoom.apply(io);
    }
    unsigned char* pixels = nullptr;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    benchmark::DoNotOptimize(pixels);
    glyphs = 0;
    for (const ImFont* font : io.Fonts->Fonts) glyphs += font->Glyphs.Size;
  }
  const double pixel_count = static_cast<double>(width) * height;
  state.counters["atlas_width"] = width;
  state.counters["atlas_height"] = height;
  state.counters["glyphs"] = glyphs;
  state.counters["atlas_pixels_MB"] = pixel_count * (1 + 4) / 1e6;
  state.counters["texture_MB"] = pixel_count * 4 / 1e6;
}
BENCHMARK(BM_UiFontAtlas)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavra::app
