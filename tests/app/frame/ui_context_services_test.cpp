#include "app/frame/ui_context_services.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>

#include "tests/app/scoped_env.hpp"
#include "ui/builtin_fonts.hpp"

namespace kavra::app {
namespace {

// A bare toolkit context (no renderer): windows are laid out and the draw data made, nothing drawn.
class UiContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DeltaTime = 1.0f / 60.0f;
    const ui::BuiltinFont lato = ui::lato_font();
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    font_ = io.Fonts->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(lato.ttf.data()),
                                           static_cast<int>(lato.ttf.size()), 16.0f, &config);
    build_atlas();
  }
  void TearDown() override { ImGui::DestroyContext(context_); }

  static void build_atlas() {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }

  // What the platform back end sets at the start of a frame: the window's size in pixels.
  static void platform_new_frame(float width, float height) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  }

  static void window(const char* name, ImVec2 pos, ImVec2 size, ImGuiWindowFlags flags = 0) {
    ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::Begin(name, nullptr, flags);
    ImGui::TextUnformatted("x");
    ImGui::End();
  }

  // One frame with a container window, the stats window and a background window.
  static void frame_with_two_windows() {
    platform_new_frame(800.0f, 600.0f);
    ImGui::NewFrame();
    window("Backdrop###backdrop", {0, 0}, {800, 600}, ImGuiWindowFlags_NoBringToFrontOnFocus);
    window("Bag###container_window_3", {100, 50}, {200, 150});
    window("Stats###stats_window", {400, 300}, {120, 80});
    ImGui::Render();
  }

  ImGuiContext* context_ = nullptr;
  ImFont* font_ = nullptr;
};

TEST_F(UiContextTest, ContainerWindowRectangleAfterAFrameAndNoneForAWindowNeverShown) {
  frame_with_two_windows();
  const ui::ImGuiWindowAreas areas;
  EXPECT_EQ(container_window_rect(areas, 3), (ui::Rect{100, 50, 300, 200}));
  EXPECT_EQ(container_window_rect(areas, 4), std::nullopt);
}

TEST_F(UiContextTest, VisibleWindowRectsAreTheOrdinaryWindowsOfTheFrame) {
  frame_with_two_windows();
  std::vector<VisibleWindowRect> rects = visible_window_rects();
  std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.rect.left < b.rect.left; });
  EXPECT_EQ(rects, (std::vector<VisibleWindowRect>{{container_window_id(3), {100, 50, 300, 200}},
                                                   {ui::window_id("stats_window"), {400, 300, 520, 380}}}));

  // A window left out of the next frame is still reported for that frame (it was shown in the
  // previous one), and no longer after it.
  for (int frame = 0; frame < 2; ++frame) {
    platform_new_frame(800.0f, 600.0f);
    ImGui::NewFrame();
    window("Stats###stats_window", {400, 300}, {120, 80});
    ImGui::Render();
    EXPECT_EQ(visible_window_rects().size(), frame == 0 ? 2u : 1u);
  }
}

SDL_Event mouse_button(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  return event;
}

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = code;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

TEST(FrameInputEvents, APressAndAReleaseInOneFrameAreBothSeen) {
  FrameInputEvents input;
  input.record(mouse_button(SDL_MOUSEBUTTONDOWN));
  input.record(mouse_button(SDL_MOUSEBUTTONUP));
  EXPECT_EQ(pointer_press_flags(input), (PointerPressFlags{true, true}));
  input.end_frame();
  EXPECT_EQ(pointer_press_flags(input), (PointerPressFlags{false, false}));
  input.record(mouse_button(SDL_MOUSEBUTTONUP));
  EXPECT_EQ(pointer_press_flags(input), (PointerPressFlags{false, true}));
}

TEST(MapPreviewKeys, FloorKeysNeedTheMapPreviewVariableWhileF10DumpsRegardless) {
  testing::ScopedEnv env;
  FrameInputEvents input;
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_PAGEUP));
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_F10));

  env.set("PELMORA_MAP_PREVIEW", "");
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{true, false, true}));
  env.unset("PELMORA_MAP_PREVIEW");
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{false, false, true}));
  env.set("PELMORA_MAP_PREVIEW", "\xff\xfe");  // not valid text
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN));
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{false, false, true}));
}

TEST(MapPreviewKeys, HeldF10DumpsEveryFrameWhileAHeldPageUpNeedsARepeatedPress) {
  testing::ScopedEnv env;
  env.set("PELMORA_MAP_PREVIEW", "1");
  FrameInputEvents input;
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_F10));
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN));
  // A function key ends its frame's keys (a hotkey may fill the chat line): the PageDown read after
  // it comes in the next frame, with F10 still held.
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{false, false, true}));
  input.end_frame();
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{false, true, true}));
  for (int frame = 0; frame < 3; ++frame) {
    input.end_frame();
    EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{false, false, true})) << frame;
  }
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_PAGEDOWN, true));
  EXPECT_TRUE(map_preview_keys(input).floor_down);
  input.record(key(SDL_KEYUP, SDL_SCANCODE_F10));
  input.end_frame();
  EXPECT_EQ(map_preview_keys(input), (MapPreviewKeys{}));
  // A tap of F10 inside one frame still dumps that frame.
  input.record(key(SDL_KEYDOWN, SDL_SCANCODE_F10));
  input.record(key(SDL_KEYUP, SDL_SCANCODE_F10));
  EXPECT_TRUE(map_preview_keys(input).dump);
}

// The frame's own keys and a pointer held somewhere: frames of the game view (its world's click
// area, as the game frame lays it out) beside a window with a text field and a button, or with a
// modal dialog over them; what the UI wants of the keyboard in each frame, from the hover before
// the press to the frame after the release.
class UiKeyboardTest : public UiContextTest {
 protected:
  struct Wanted {
    bool ours = false;     // ui_wants_keyboard()
    bool toolkit = false;  // the toolkit's own answer
  };

  Wanted frame(ImVec2 pointer, bool down, bool modal = false) {
    platform_new_frame(800.0f, 600.0f);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pointer;
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({400, 300}, ImGuiCond_Always);
    ImGui::Begin("Game###game_viewport_window", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
    ImGui::SetCursorScreenPos({0, 0});
    ImGui::InvisibleButton("game_viewport_strip", {400, 16});
    ImGui::SetCursorScreenPos({0, 16});
    ImGui::InvisibleButton("viewport_click_guard", {400, 284},
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    ImGui::End();
    ImGui::SetNextWindowPos({500, 0}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({250, 200}, ImGuiCond_Always);
    ImGui::Begin("Form###form");
    ImGui::SetCursorScreenPos({510, 40});
    ImGui::SetNextItemWidth(200.0f);
    ImGui::InputText("##name", name_, sizeof name_);
    ImGui::SetCursorScreenPos({510, 100});
    ImGui::Button("OK", {100, 30});
    ImGui::End();
    if (modal) ImGui::OpenPopup("Confirm");
    if (ImGui::BeginPopupModal("Confirm")) {
      ImGui::TextUnformatted("Sure?");
      ImGui::EndPopup();
    }
    ImGui::Render();
    return {ui_wants_keyboard(), io.WantCaptureKeyboard};
  }

  char name_[32] = {};
};

TEST_F(UiKeyboardTest, APointerHeldOnTheGameViewLeavesTheKeyboardToTheFrameWhileFieldsAndButtonsTakeIt) {
  struct Case {
    const char* what;
    ImVec2 point;
    // Hover, press, held, release, the frame after.
    std::array<bool, 5> wanted;
  };
  const Case cases[] = {
      {"the world's click area", {200, 150}, {false, false, false, false, false}},
      {"the game view's strip", {200, 8}, {false, false, false, false, false}},
      {"a button", {560, 115}, {false, false, true, true, false}},
      {"a text field", {600, 50}, {false, false, true, true, true}},
      {"another window's empty part", {700, 180}, {false, false, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImGui::DestroyContext(context_);
    SetUp();
    std::array<bool, 5> wanted{};
    std::array<bool, 5> toolkit{};
    const bool downs[] = {false, true, true, false, false};
    for (std::size_t n = 0; n < wanted.size(); ++n) {
      const Wanted w = frame(c.point, downs[n]);
      wanted[n] = w.ours;
      toolkit[n] = w.toolkit;
    }
    EXPECT_EQ(wanted, c.wanted);
    // The toolkit itself counts every held item as wanting the keyboard.
    EXPECT_TRUE(toolkit[2]);
  }
}

TEST_F(UiKeyboardTest, AModalDialogWantsTheKeyboardWithNothingHeld) {
  EXPECT_FALSE(frame({700, 500}, false).ours);
  frame({700, 500}, false, true);
  EXPECT_TRUE(frame({700, 500}, false, true).ours);
}

TEST(UiZoomFactor, AScaleOf125IsAppliedOnceAndThenLeftAlone) {
  UiZoom zoom;
  const float wanted = zoom_factor_for_scale(125);
  EXPECT_EQ(wanted, 1.25f);
  ASSERT_TRUE(zoom_differs(zoom.factor(), wanted));
  EXPECT_TRUE(zoom.set_zoom_if_changed(wanted));  // one repaint
  EXPECT_FALSE(zoom_differs(zoom.factor(), zoom_factor_for_scale(125)));
  EXPECT_FALSE(zoom.set_zoom_if_changed(wanted));  // no second repaint
  EXPECT_FALSE(zoom_differs(1.25f, 1.2505f));
  EXPECT_EQ(zoom_factor_for_scale(100), 1.0f);
  EXPECT_EQ(zoom_factor_for_scale(200), 2.0f);
}

TEST(UiZoomFactor, NanAlwaysCountsAsAChange) {
  UiZoom zoom;
  EXPECT_TRUE(zoom.set_zoom_if_changed(NAN));
  EXPECT_TRUE(zoom.set_zoom_if_changed(NAN));
}

TEST_F(UiContextTest, TextWidthInPointsGrowsWithTheTextAndTheSize) {
  EXPECT_EQ(text_width_in_font("", *font_, 16.0f), 0.0f);
  const float one = text_width_in_font("abc", *font_, 16.0f);
  EXPECT_GT(one, 10.0f);
  EXPECT_NEAR(text_width_in_font("abcabc", *font_, 16.0f), 2.0f * one, 0.01f);
  EXPECT_NEAR(text_width_in_font("abc", *font_, 32.0f), 2.0f * one, 0.01f);
}

TEST_F(UiContextTest, ZoomRebuildsTheFontAtlasAtScaleAndScalesWindowsOnScreen) {
  const float width_at_1 = text_width_in_font("Backpack", *font_, 16.0f);
  const int atlas_height_at_1 = ImGui::GetIO().Fonts->TexHeight;
  const float glyph_at_1 = font_->FindGlyph('W')->X1 - font_->FindGlyph('W')->X0;

  UiZoom zoom;
  ASSERT_TRUE(zoom.set_zoom_if_changed(1.5f));
  platform_new_frame(1200.0f, 900.0f);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(300.0f, 150.0f);  // pixels
  EXPECT_TRUE(zoom.apply(io));           // the atlas was rebuilt
  build_atlas();

  // The same font object, rasterised at 1.5 times its size and drawn back at 1/1.5.
  EXPECT_EQ(io.Fonts->Fonts[0], font_);
  EXPECT_FLOAT_EQ(font_->FontSize, 24.0f);
  EXPECT_FLOAT_EQ(io.FontGlobalScale, 1.0f / 1.5f);
  EXPECT_GT(io.Fonts->TexHeight, atlas_height_at_1);
  EXPECT_NEAR(font_->FindGlyph('W')->X1 - font_->FindGlyph('W')->X0, 1.5f * glyph_at_1, 1.0f);
  // Text measures the same in points.
  EXPECT_NEAR(text_width_in_font("Backpack", *font_, 16.0f), width_at_1, 0.5f);

  // The toolkit lays out on a display of 800 x 600 points drawn 1.5 times larger.
  EXPECT_FLOAT_EQ(io.DisplaySize.x, 800.0f);
  EXPECT_FLOAT_EQ(io.DisplaySize.y, 600.0f);
  EXPECT_EQ(io.MousePos.x, 200.0f);
  EXPECT_EQ(io.MousePos.y, 100.0f);
  ImGui::NewFrame();
  EXPECT_NEAR(ImGui::GetFontSize(), 16.0f, 0.001f);
  window("Bag###container_window_3", {100, 50}, {200, 150});
  ImGui::Render();
  const ImDrawData* data = ImGui::GetDrawData();
  EXPECT_FLOAT_EQ(data->FramebufferScale.x, 1.5f);
  EXPECT_FLOAT_EQ(data->FramebufferScale.y, 1.5f);
  // The window's rectangle stays in points; on screen it covers 1.5 times as many pixels.
  EXPECT_EQ(container_window_rect(ui::ImGuiWindowAreas{}, 3), (ui::Rect{100, 50, 300, 200}));
  float max_x = 0.0f;
  float max_y = 0.0f;
  for (int i = 0; i < data->CmdListsCount; ++i) {
    for (const ImDrawVert& vertex : data->CmdLists[i]->VtxBuffer) {
      max_x = std::max(max_x, (vertex.pos.x - data->DisplayPos.x) * data->FramebufferScale.x);
      max_y = std::max(max_y, (vertex.pos.y - data->DisplayPos.y) * data->FramebufferScale.y);
    }
  }
  // (The anti-aliased outline reaches up to a point past the edge.)
  EXPECT_NEAR(max_x, 450.0f, 2.0f);
  EXPECT_NEAR(max_y, 300.0f, 2.0f);

  // The same zoom on the next frame leaves the atlas alone; back at 1 it is rebuilt again.
  platform_new_frame(1200.0f, 900.0f);
  EXPECT_FALSE(zoom.apply(io));
  zoom.set_zoom_if_changed(1.0f);
  platform_new_frame(1200.0f, 900.0f);
  EXPECT_TRUE(zoom.apply(io));
  EXPECT_FLOAT_EQ(font_->FontSize, 16.0f);
  EXPECT_FLOAT_EQ(io.DisplaySize.x, 1200.0f);
}

}  // namespace
}  // namespace kavra::app
