// The toolkit's font atlas as the program makes it at start: the context with every font family,
// the atlas rasterised and turned into the RGBA pixels the renderer uploads. Reported in
// milliseconds, with the atlas's size, its glyph count and the bytes of its pixels: the one-byte
// coverage and the RGBA copy the atlas keeps, and as much again for the texture the driver holds.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/shell/ui_setup.hpp"

namespace kavra::app {
namespace {

void BM_UiFontAtlas(benchmark::State& state) {
  int width = 0;
  int height = 0;
  int glyphs = 0;
  for (auto _ : state) {
    const SharedUiContext context = make_ui_context();
    unsigned char* pixels = nullptr;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    benchmark::DoNotOptimize(pixels);
    glyphs = 0;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) glyphs += font->Glyphs.Size;
  }
  const double pixel_count = static_cast<double>(width) * height;
  state.counters["atlas_width"] = width;
  state.counters["atlas_height"] = height;
  state.counters["glyphs"] = glyphs;
  state.counters["atlas_pixels_MB"] = pixel_count * (1 + 4) / 1e6;
  state.counters["texture_MB"] = pixel_count * 4 / 1e6;
}
BENCHMARK(BM_UiFontAtlas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kavra::app
