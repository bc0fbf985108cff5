#pragma once
// The GUI toolkit's set-up at start: its context with the two built-in fonts, the window-input
// adapter, the renderer on the GPU device, the toolkit texture ids of the atlas pages and render
// targets, the seven families of built-in icons, and the look-ups that draw an item type's sprite
// straight from the atlas.
//
// Sections:
//   [SECTION] Context and fonts
//   [SECTION] Input adapter
//   [SECTION] Built-in icons
//   [SECTION] Item-sprite look-ups

#include <imgui.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/shell/builtin_png.hpp"
#include "app/shell/gpu_resources.hpp"
#include "assets/dat_file.hpp"
#include "gpu/gpu.hpp"
#include "render/atlas.hpp"
#include "render/builtin_images.hpp"
#include "ui/box_input.hpp"
#include "ui/hud_state.hpp"
#include "ui/icon_texture.hpp"
#include "ui/imgui_renderer.hpp"

struct SDL_Window;
union SDL_Event;

namespace kavra::app {

using ui::IconTexture;

// ---------------------------------------------------------------------------------------------
// [SECTION] Context and fonts
// ---------------------------------------------------------------------------------------------

inline constexpr float k_ui_font_size = 16.0f;

// The font families handed to the toolkit.
struct UiFonts {
  ImFont* proportional = nullptr;  // Lato, then the toolkit's default font; the default text font
  ImFont* display = nullptr;       // "display": Oldenburg, then Lato for the letters it lacks
  ImFont* body = nullptr;          // "body": Lato only
  ImFont* monospace = nullptr;     // the toolkit's default font, one advance for every character
};

// The toolkit context, shared by the frame and the windows. `lock` is held for one query or
// update at a time and never together with the renderer's texture store.
struct UiContext {
  ImGuiContext* imgui = nullptr;
  UiFonts fonts;
  std::mutex lock;

  UiContext() = default;
  UiContext(const UiContext&) = delete;
  UiContext& operator=(const UiContext&) = delete;
  ~UiContext();
};
using SharedUiContext = std::shared_ptr<UiContext>;

// A new context with the toolkit's defaults but for a single click turning a drag field into a
// text field, and the font families above; the context is current afterwards. No settings file is
// written.
SharedUiContext make_ui_context();

// Adds the font families to the current context's atlas and makes the proportional one the default.
UiFonts add_ui_fonts(ImGuiIO& io);

// Rasterises the atlas at `raster_scale`: each font configuration at its size at scale 1
// (`base_sizes`, one per configuration) times the scale. Where the texture would be wider or
// higher than `max_side` (the device's largest texture; 0: no bound), it is built at the largest
// scale below, to a hundredth or so, at which it fits, and a warning says so. Returns the scale it
// was built at.
float build_font_atlas(ImFontAtlas& atlas, std::span<const float> base_sizes, float raster_scale, int max_side);

// ---------------------------------------------------------------------------------------------
// [SECTION] Input adapter
// ---------------------------------------------------------------------------------------------

// The toolkit's window-input adapter for the main window (SDL underneath, with the system
// clipboard). Ends the adapter when dropped; moved, never copied.
class UiInput {
 public:
  UiInput() = default;
  // Starts the adapter on `context` for `window`; pixels per point = the window's scale factor.
  UiInput(const SharedUiContext& context, SDL_Window* window);
  UiInput(UiInput&& other) noexcept;
  UiInput& operator=(UiInput&& other) noexcept;
  UiInput(const UiInput&) = delete;
  UiInput& operator=(const UiInput&) = delete;
  ~UiInput();

  // Hands one window event to the toolkit; true when the toolkit wants a repaint.
  bool on_event(const SDL_Event& event);

  float pixels_per_point() const { return pixels_per_point_; }
  bool active() const { return context_ != nullptr; }

 private:
  void shut_down();
  SharedUiContext context_;
  // Between the toolkit's boxes and the system clipboard, where the adapter put it.
  std::unique_ptr<ui::BoxClipboard> clipboard_;
  float pixels_per_point_ = 1.0f;
};

// The window's scale factor: drawable pixels per window point (1 when unknown).
float window_scale_factor(SDL_Window* window);

// ---------------------------------------------------------------------------------------------
// [SECTION] Built-in icons
// ---------------------------------------------------------------------------------------------

// One family of built-in icons: its texture label, toolkit filter and the fatal text used when
// one of its images does not decode.
struct IconFamilySpec {
  std::string_view label;
  gpu::FilterMode filter = gpu::FilterMode::Nearest;
  std::string_view broken_text;
  bool premultiply = false;
};

inline constexpr IconFamilySpec k_slot_placeholder_icons{
    "kavra-app inventory slot ghost icon", gpu::FilterMode::Nearest, "bundled slot placeholder PNG should decode"};
inline constexpr IconFamilySpec k_condition_icons{"kavra-app condition icon", gpu::FilterMode::Linear,
                                                  "bundled condition icon PNG should decode"};
inline constexpr IconFamilySpec k_minimap_flag_icons{"kavra-app minimap flag icon", gpu::FilterMode::Nearest,
                                                     "bundled minimap flag PNG should decode"};
inline constexpr IconFamilySpec k_combat_control_icons{"kavra-app combat control icon", gpu::FilterMode::Linear,
                                                       "bundled combat control icon PNG should decode"};
inline constexpr IconFamilySpec k_vip_icons{"kavra-app VIP icon", gpu::FilterMode::Linear,
                                            "bundled VIP icon PNG should decode"};
inline constexpr IconFamilySpec k_creature_marker_icons{"kavra-app creature marker icon", gpu::FilterMode::Nearest,
                                                        "bundled skull/shield icon PNG should decode", true};

// Each channel c of a pixel with alpha a becomes c × a / 255, rounded to the nearest integer.
void premultiply_rgba(std::span<std::uint8_t> rgba);

// Decodes each image of a family to RGBA (premultiplied for the families that ask for it). An
// image that does not decode ends the program with the family's text, ": " and the decoder's
// description.
std::vector<DecodedPng> decode_icon_family(std::span<const render::BuiltinImage> images, const IconFamilySpec& family);

// Decodes, uploads and registers each image of a family in order. An image that does not decode
// ends the program with the family's text, ": " and the decoder's description.
std::vector<IconTexture> load_icon_family(const gpu::Device& device, const gpu::Queue& queue,
                                          ui::ImguiRenderer& renderer, std::span<const render::BuiltinImage> images,
                                          const IconFamilySpec& family);

struct UiIcons {
  std::unordered_map<std::uint8_t, IconTexture> slot_placeholders;  // slot 0..9
  std::array<IconTexture, 8> conditions{};
  std::vector<IconTexture> minimap_flags;  // 10
  ui::CombatControlIcons combat_controls;
  std::vector<IconTexture> vip;      // 10
  std::vector<IconTexture> skulls;   // 4
  std::vector<IconTexture> shields;  // 11
};

// Every family, in the order: slot placeholders, conditions, minimap flags, combat controls, VIP,
// skulls and shields (decoded as one list of 15, premultiplied, split after the fourth).
UiIcons load_ui_icons(const gpu::Device& device, const gpu::Queue& queue, ui::ImguiRenderer& renderer);

// ---------------------------------------------------------------------------------------------
// [SECTION] Item-sprite look-ups
// ---------------------------------------------------------------------------------------------

// The toolkit texture id of each atlas page, in page order: nearest filtering, the atlas's own
// sampler for half-size high-definition pages.
std::vector<ImTextureID> register_atlas_pages(ui::ImguiRenderer& renderer, const render::SpriteAtlas& atlas);

// The picture of one sprite: its page's texture id and its atlas rectangle; none for sprite 0 or
// a sprite the atlas has no entry for.
std::optional<IconTexture> sprite_icon(const render::SpriteAtlas& atlas, std::span<const ImTextureID> page_ids,
                                       std::uint16_t sprite_id);

// Item id -> its first sprite, for every item type whose first sprite id is not 0.
ui::ItemSpriteIndex build_item_sprite_index(std::span<const assets::ThingType> items, const render::SpriteAtlas& atlas,
                                            std::span<const ImTextureID> page_ids);

// The pattern cells of fluid types and of stackable types with a 4 x 2 pattern (the stack size
// bands), with the grid sizes of the fluid types. Cells whose first sprite is 0 get no entry.
ui::ItemPatternSprites build_item_pattern_sprites(std::span<const assets::ThingType> items,
                                                  const render::SpriteAtlas& atlas,
                                                  std::span<const ImTextureID> page_ids);

// Item id -> the first sprite of pattern column 2 (pattern x 2, pattern y 0), at index
// width x height x layers x 2; a type whose list is shorter there, or whose sprite there has no atlas
// entry, is left out.
ui::ItemSpriteIndex build_item_column2_sprites(std::span<const assets::ThingType> items,
                                               const render::SpriteAtlas& atlas, std::span<const ImTextureID> page_ids);

// Item id -> the atlas entries of its animation frames (the first sprite of each frame), for every
// item type with more than one frame whose every frame has a sprite the atlas knows; an item with
// a missing frame gets no list (it keeps its first-sprite entry). A later type with the same id
// replaces an earlier list.
render::ItemAnimFrames build_item_anim_frames(std::span<const assets::ThingType> items,
                                              const render::SpriteAtlas& atlas, std::span<const ImTextureID> page_ids);

// ---------------------------------------------------------------------------------------------
// [SECTION] Toolkit set-up
// ---------------------------------------------------------------------------------------------

struct ToolkitSetup {
  SharedUiContext context;
  UiInput input;
  std::unique_ptr<ui::ImguiRenderer> renderer;
  // The atlas pages' texture ids, in page order; released at the end of the start-up.
  std::vector<ImTextureID> page_ids;
  ImTextureID minimap_texture = nullptr;
  ImTextureID preview_texture = nullptr;
  ImTextureID portrait_texture = nullptr;
  UiIcons icons;
};

// Context and fonts, input adapter for `window`, renderer for the surface format, registration of
// the atlas pages and the minimap, preview and portrait views, then the icons.
ToolkitSetup set_up_toolkit(SDL_Window* window, const gpu::Device& device, const gpu::Queue& queue,
                            gpu::TextureFormat surface_format, const render::SpriteAtlas& atlas,
                            const GpuResources& resources);

}  // namespace kavra::app
