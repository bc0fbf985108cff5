// The chat window's frame with a flooded tab: 100,000 lines in the shown tab, only the visible
// ones laid out. Reported in microseconds per frame; the time must not grow with the line count.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/hud/chat_model.hpp"
#include "app/hud/chat_window.hpp"

namespace kavra::app {
namespace {

void BM_ChatWindowFloodedTab(benchmark::State& state) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {1280.0f, 720.0f};
  io.DeltaTime = 1.0f / 60.0f;
  io.IniFilename = nullptr;
  unsigned char* font_pixels = nullptr;
  int font_w = 0;
  int font_h = 0;
  io.Fonts->GetTexDataAsRGBA32(&font_pixels, &font_w, &font_h);

  ui::ChatState chat;
  chat.show_times = true;
  const auto lines = static_cast<std::size_t>(state.range(0));
  chat.local_lines.reserve(lines);
  for (std::size_t i = 0; i < lines; ++i) {
    hud::push_speech(chat, "Flooder", "line " + std::to_string(i), net::SpeakType::Say);
  }
  std::vector<UiIntent> intents;
  for (auto _ : state) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 400));
    ImGui::SetNextWindowSize(ImVec2(600, 300));
    ImGui::Begin("chat_window");
    hud::draw_chat_window_body(chat, hud::ChatWindowInput{}, intents);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_ChatWindowFloodedTab)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
