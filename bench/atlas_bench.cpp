// Building the sprite atlas of a synthetic sheet of 40,000 sprites: decoding, packing,
// premultiplication and the mip chains of ten pages, with and without the upload.
//
// Counters: peak_rss_MiB is the process's resident high-water mark during the build (reset
// before it through /proc/self/clear_refs where the kernel allows), peak_growth_MiB how far it
// rose above the resident size at the start of the build.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "assets/sprite_sheet.hpp"
#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "tests/support/spr_writer.hpp"

namespace {

using namespace kavra;

constexpr std::size_t k_sprites = 40000;

// Sprites of a few runs each, as in a real sheet: some clear pixels, then coloured rows.
const assets::SpriteSheet& synthetic_sheet() {
  static const assets::SpriteSheet sheet = [] {
    test::SprWriter writer;
    for (std::size_t i = 0; i < k_sprites; ++i) {
      std::vector<test::SpriteRun> runs;
      const auto shade = static_cast<std::uint8_t>(i);
      for (std::uint16_t r = 0; r < 6; ++r) {
        test::SpriteRun run;
        run.transparent = static_cast<std::uint16_t>(20 + (i + r * 7) % 60);
        run.pixels.assign(40 + (i * 3 + r) % 80, test::Rgb{shade, static_cast<std::uint8_t>(r * 40), 90});
        runs.push_back(std::move(run));
      }
      writer.add_runs(std::move(runs));
    }
    auto parsed = assets::parse_spr(writer.bytes());
    if (!parsed) std::abort();
    return std::move(*parsed);
  }();
  return sheet;
}

// Resident-size readings in KiB from /proc/self/status ("VmRSS", "VmHWM").
std::optional<long> status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return std::nullopt;
}

struct PeakMemory {
  long start_kib = 0;
  bool reset = false;

  PeakMemory() {
    // Large buffers come from fresh mappings and go back on free, so that the build's own
    // buffers show in the resident size instead of reusing memory freed before it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    reset = static_cast<bool>(clear);
    start_kib = status_kib("VmRSS").value_or(0);
  }

  void report(benchmark::State& state) const {
    long peak = status_kib("VmHWM").value_or(0);
    if (!reset || peak == 0) {
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      peak = usage.ru_maxrss;
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_growth_MiB"] = static_cast<double>(peak - start_kib) / 1024.0;
  }
};

// The CPU half: every page filled, premultiplied and reduced to its last mip level.
void BM_AtlasPagesCpu(benchmark::State& state) {
  const assets::SpriteSheet& sheet = synthetic_sheet();
  const render::AtlasGrid grid = render::atlas_grid(render::k_atlas_page_side);
  std::optional<PeakMemory> memory;
  bool reported = false;
  for (auto _ : state) {
    if (!memory) memory.emplace();
    const render::AtlasLayout layout = render::plan_atlas(grid, sheet);
    std::vector<std::uint8_t> page(std::size_t{grid.side} * grid.side * 4);
    std::vector<std::uint8_t> next(page.size() / 4);
    std::vector<render::AtlasSpriteFault> faults;
    for (std::uint32_t p = 0; p < layout.page_count(); ++p) {
      std::fill(page.begin(), page.end(), std::uint8_t{0});
      render::fill_atlas_page(layout, sheet, p, page, faults);
      render::premultiply_alpha(page);
      std::span<std::uint8_t> current(page);
      std::span<std::uint8_t> spare(next);
      for (std::uint32_t side = grid.side; side > 1; side /= 2) {
        render::next_mip_level(current, side, spare);
        std::swap(current, spare);
      }
      benchmark::DoNotOptimize(current.data());
    }
    if (!reported) memory->report(state);
    reported = true;
  }
  state.counters["pages"] = static_cast<double>(render::plan_atlas(grid, sheet).page_count());
}
BENCHMARK(BM_AtlasPagesCpu)->Unit(benchmark::kMillisecond);

// The whole build on the GL device: the CPU half plus creating and uploading every level.
void BM_AtlasBuild(benchmark::State& state) {
  const assets::SpriteSheet& sheet = synthetic_sheet();
  static gpu::Instance instance;
  static const std::optional<gpu::Adapter> adapter = instance.request_adapter();
  if (!adapter) {
    state.SkipWithError("no GL adapter (no display?): run under xvfb-run");
    return;
  }
  static const auto device = adapter->request_device({"atlas bench device"});
  if (!device) {
    state.SkipWithError(device.error().c_str());
    return;
  }
  const render::AtlasGrid grid = render::atlas_grid(render::k_atlas_page_side);
  std::optional<PeakMemory> memory;
  bool reported = false;
  for (auto _ : state) {
    if (!memory) memory.emplace();
    render::SpriteAtlas atlas = render::SpriteAtlas::build(grid, device->first, device->second, sheet);
    device->first.poll(gpu::Maintain::Wait);
    benchmark::DoNotOptimize(atlas.pages.data());
    if (!reported) {
      memory->report(state);
      state.counters["pages"] = static_cast<double>(atlas.pages.size());
    }
    reported = true;
  }
}
BENCHMARK(BM_AtlasBuild)->Unit(benchmark::kMillisecond);

}  // namespace
