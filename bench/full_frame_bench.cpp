// The full game screen's CPU work for one frame: the synthetic world of 8 floors with 300 creatures
// (steps, world draw list, light sources) and a toolkit pass with the program's fonts drawing the
// HUD's bottom bar with every HUD window open (HP/MP, hotkeys, options, keyboard shortcuts, skills,
// chat with a full tab, minimap, inventory), the game view and the VIP list: ten windows besides
// the bar. Goal: 2 ms a frame.
//
// An idle frame (nothing moved, no input) should allocate nothing: global operator new and the
// toolkit's allocator are replaced in this program by counting ones, and the allocations of one
// idle frame after a warm-up are reported, also with the large windows open over the HUD (the
// Store, the Guild window and the Cyclopedia, each counted on its own). With KAVRA_TRACE_ALLOCATIONS set in the
// environment, the call stack of each allocation of one idle frame goes to stderr first (program offsets: `addr2line -f
// -C -e kavra_bench <offset>` names the functions).
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commerce/store_window.hpp"
#include "app/cyclopedia/cyclopedia_window.hpp"
#include "app/cyclopedia/guild_window.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/light_sources.hpp"
#include "app/frame/render_passes.hpp"
#include "app/frame/world_draw_list.hpp"
#include "app/hud/chat_model.hpp"
#include "app/hud/game_hud.hpp"
#include "app/shell/ui_setup.hpp"
#include "app/windows/side_panel_window.hpp"
#include "app/windows/vip_list.hpp"
#include "bench/synthetic_world.hpp"
#include "ui/layout_ops.hpp"

namespace {

std::atomic<std::uint64_t> g_news{0};
std::atomic<std::uint64_t> g_toolkit_allocs{0};
std::atomic<bool> g_trace{false};

void trace_site() {
  if (!g_trace.load(std::memory_order_relaxed)) return;
  // Off while printing: what the printing allocates is not the frame's.
  g_trace = false;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char line[] = "---- allocation\n";
  (void)!write(2, line, sizeof line - 1);
  backtrace_symbols_fd(frames, n, 2);
  g_trace = true;
}

void* counted_alloc(std::size_t size) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  trace_site();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* counted_aligned_alloc(std::size_t size, std::align_val_t align) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* toolkit_alloc(std::size_t size, void*) {
  g_toolkit_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

void toolkit_free(void* p, void*) { std::free(p); }

}  // namespace

// Every new of this program counts.
#include "tests/support/counted_new.hpp"

namespace kavra::app {
namespace {

constexpr std::int32_t k_x = 2000;
constexpr std::int32_t k_y = 2000;
constexpr std::int8_t k_z = 7;

// A texture host that makes no texture: the store shows no payment code here.
struct NoTextures final : ui::UiTextureHost {
  std::optional<ImTextureID> load_texture(std::string_view, const ui::RgbaImage&) override { return std::nullopt; }
  void release_texture(ImTextureID) override {}
};

// The Store with its balance and a page of offers, the Guild window inside a guild of twenty, and
// the Cyclopedia's bestiary with a page of creatures, each as a server fills it.
struct LargeWindows {
  StoreState store = new_store_state({});
  GuildWindowState guild;
  CyclopediaState cyclopedia;
  NoTextures textures;
  // Allocations by operator new so far in each window.
  std::uint64_t store_news = 0;
  std::uint64_t guild_news = 0;
  std::uint64_t cyclopedia_news = 0;

  LargeWindows() {
    std::vector<net::StoreOffer> offers;
    for (std::uint16_t n = 0; n < 12; ++n) {
      offers.push_back(net::StoreOffer{.category = "Services",
                                       .name = "Service " + std::to_string(n),
                                       .description = "What the service does for the character.",
                                       .price = 250,
                                       .offer_id = n,
                                       .icon_item_id = 100,
                                       .kind = 0});
    }
    apply_store_offers(store, std::move(offers), 0);
    store.balances = CoinBalances{1'234'567'890, 0};
    ui::InGuild in_guild;
    in_guild.value = 42;
    in_guild.name = "Oakshield";
    in_guild.own_rank = 3;
    for (std::uint16_t n = 0; n < 20; ++n) {
      in_guild.members.push_back(ui::GuildMember{"Member " + std::to_string(n), 1, "Recruit",
                                                 static_cast<std::uint16_t>(20 + n), "Knight", n % 2 == 0});
    }
    apply_guild_info(guild, ui::GuildInfo{std::move(in_guild)});
    guild.open = true;
    cyclopedia.open = true;
    for (std::uint32_t n = 0; n < 40; ++n) {
      net::BestiaryEntry entry;
      entry.name = "Creature " + std::to_string(n);
      entry.kills = n * 7;
      entry.kills_to_complete = 100;
      cyclopedia.bestiary.push_back(entry);
    }
    cyclopedia.tasks_loaded = true;
  }

  void draw(std::chrono::steady_clock::time_point now) {
    std::uint64_t at = g_news.load(std::memory_order_relaxed);
    const StoreWindowOutput store_out = show_store_window(store, {}, StoreClock{now, 1'800'000'000}, textures);
    benchmark::DoNotOptimize(&store_out);
    store_news += g_news.load(std::memory_order_relaxed) - at;
    at = g_news.load(std::memory_order_relaxed);
    const std::vector<GuildAction> guild_out = show_guild_window(guild, {});
    benchmark::DoNotOptimize(guild_out.data());
    guild_news += g_news.load(std::memory_order_relaxed) - at;
    at = g_news.load(std::memory_order_relaxed);
    const std::vector<CyclopediaRequest> asked = draw_cyclopedia_window(cyclopedia, no_cyclopedia_pictures(), now);
    benchmark::DoNotOptimize(asked.data());
    cyclopedia_news += g_news.load(std::memory_order_relaxed) - at;
  }
};

// The world, the toolkit with the program's fonts and the HUD with every window open.
struct FullScreen : bench::SyntheticWorld {
  CreatureSteps steps;
  std::vector<net::CreatureInfo> snapshot;
  WorldDrawList list = WorldDrawList::with_pages(4);
  FloorCreatureMap creatures;
  FloorLightData light;
  SharedUiContext toolkit;
  ui::GameHud hud;
  hud::HudFrameData data;
  std::vector<UiIntent> intents;
  // The VIP list beside the HUD's own windows.
  VipListState vip;
  std::vector<net::VipEntry> vips;
  VipIconTable vip_icons;
  // Allocations by operator new so far in the world's part of the frames and in the toolkit pass.
  std::uint64_t world_news = 0;
  std::uint64_t ui_news = 0;
  // Drawn over the HUD where present.
  std::optional<LargeWindows> large;

  FullScreen() : SyntheticWorld({k_x, k_y, k_z}) {
    for (const auto& [id, creature] : world.creatures) snapshot.push_back(creature);
    ImGui::SetAllocatorFunctions(toolkit_alloc, toolkit_free);
    toolkit = make_ui_context();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {1920.0f, 1080.0f};
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(std::intptr_t{1}));
    ui::set_windows_locked(false);
    hud.stats.open = hud.hotkeys.open = hud.options.open = hud.skills.open = hud.chat.open = hud.minimap.open =
        hud.inventory.open = hud.open_key_bindings = true;
    for (int line = 0; line < 200; ++line) {
      hud.chat_state.local_lines.push_back(
          hud::make_chat_line("Ana", "line " + std::to_string(line) + " of a busy local chat", hud::kChatYellow));
    }
    for (std::uint32_t n = 0; n < 20; ++n) vips.push_back({0x10000100 + n, "Friend " + std::to_string(n), n % 3 == 0});
    sort_vips(vips, vip.sort, vip_icons);
  }

  void run_frame(std::uint64_t number, bool moving) {
    const std::uint64_t at_start = g_news.load(std::memory_order_relaxed);
    frame.now += std::chrono::milliseconds(16);
    if (moving && number % 40 == 0) {
      for (std::size_t i = 0; i < snapshot.size(); i += 2) snapshot[i].position.x += (number / 40) % 2 == 1 ? 1 : -1;
      const CreatureStepFormula formula = [](core::Direction, core::Position, std::uint16_t) {
        return Clock::duration(std::chrono::milliseconds(600));
      };
      apply_creature_steps(frame.creature_anims, steps, world.creatures, snapshot, 1, formula, frame.now);
      for (const net::CreatureInfo& creature : snapshot) world.creatures[creature.id] = creature;
    }
    tick_creature_anims(frame.creature_anims, steps, frame.now);

    const DrawInputs in{things, atlas, augment, world, frame, warnings, nullptr};
    build_world_frame_list(in, list, creatures, 7, 0);
    const LightInputs light_in{things, world, frame};
    for (std::uint8_t z = 0; z <= 7; ++z) {
      floor_light_sources(light_in, z, k_x - 8, k_y - 6, light);
      benchmark::DoNotOptimize(light.lights.data());
    }

    const std::uint64_t at_ui = g_news.load(std::memory_order_relaxed);
    world_news += at_ui - at_start;
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    data.now = frame.now;
    intents.clear();
    hud::draw_game_hud(hud, data, intents, false);
    const VipListInputs vip_in{vip.opacity, vip.hide_offline, vip.sort, vips, vip_icons, {}, nullptr};
    VipListOutputs vip_out;
    const SidePanelPlacement placement{
        .position = std::nullopt, .size = ImVec2(180.0f, 220.0f), .min_content_width = 140.0f, .max_height = 500.0f};
    if (begin_side_panel("bench_vip_list", vip.opacity, placement)) vip_list_window_body(vip_in, vip_out);
    end_side_panel();
    if (large) large->draw(frame.now);
    ImGui::Render();
    ui_news += g_news.load(std::memory_order_relaxed) - at_ui;
    benchmark::DoNotOptimize(ImGui::GetDrawData());
    benchmark::DoNotOptimize(list.instances.data());
  }
};

// The toolkit's top-level windows drawn in the last frame, the bottom bar among them.
double windows_drawn() {
  int n = 0;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (window->WasActive && (window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip)) == 0) ++n;
  }
  return n;
}

void BM_FullGameScreenFrameCpu(benchmark::State& state) {
  FullScreen screen;
  std::uint64_t number = 0;
  for (auto _ : state) screen.run_frame(++number, true);
  state.counters["goal_us"] = 2000;
  state.counters["windows"] = windows_drawn();
}
BENCHMARK(BM_FullGameScreenFrameCpu)->Unit(benchmark::kMicrosecond);

// Idle frames after a warm-up, their allocations reported per frame.
void count_idle_frame_allocations(benchmark::State& state, FullScreen& screen) {
  std::uint64_t number = 0;
  // The toolkit settles its windows' sizes and the lists reach their sizes in the first frames.
  for (int warm = 0; warm < 120; ++warm) screen.run_frame(++number, false);
  std::uint64_t news = 0;
  std::uint64_t toolkit = 0;
  std::uint64_t frames = 0;
  screen.world_news = 0;
  screen.ui_news = 0;
  if (screen.large) screen.large->store_news = screen.large->guild_news = screen.large->cyclopedia_news = 0;
  if (std::getenv("KAVRA_TRACE_ALLOCATIONS") != nullptr) {
    // The first call loads the unwinder, which allocates.
    void* warm[2];
    backtrace(warm, 2);
    g_trace = true;
    screen.run_frame(++number, false);
    g_trace = false;
  }
  for (auto _ : state) {
    const std::uint64_t news_before = g_news.load();
    const std::uint64_t toolkit_before = g_toolkit_allocs.load();
    screen.run_frame(++number, false);
    news += g_news.load() - news_before;
    toolkit += g_toolkit_allocs.load() - toolkit_before;
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(news) / static_cast<double>(frames);
  state.counters["toolkit_allocations_per_frame"] = static_cast<double>(toolkit) / static_cast<double>(frames);
  // Where they come from: the world's draw list, steps and lights, or the HUD and windows.
  state.counters["world_part"] = static_cast<double>(screen.world_news) / static_cast<double>(frames);
  state.counters["ui_part"] = static_cast<double>(screen.ui_news) / static_cast<double>(frames);
  if (screen.large) {
    const LargeWindows& large = *screen.large;
    state.counters["store_part"] = static_cast<double>(large.store_news) / static_cast<double>(frames);
    state.counters["guild_part"] = static_cast<double>(large.guild_news) / static_cast<double>(frames);
    state.counters["cyclopedia_part"] = static_cast<double>(large.cyclopedia_news) / static_cast<double>(frames);
  }
}

void BM_IdleFrameAllocations(benchmark::State& state) {
  FullScreen screen;
  count_idle_frame_allocations(state, screen);
}
BENCHMARK(BM_IdleFrameAllocations)->Unit(benchmark::kMicrosecond);

// The same with the Store, the Guild window and the Cyclopedia open over the HUD.
void BM_IdleFrameAllocationsWithLargeWindows(benchmark::State& state) {
  FullScreen screen;
  screen.large.emplace();
  count_idle_frame_allocations(state, screen);
}
BENCHMARK(BM_IdleFrameAllocationsWithLargeWindows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavra::app
