#include "app/shell/ui_setup.hpp"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "ui/builtin_fonts.hpp"
#include "ui/field_undo.hpp"
#include "ui/font_atlas_builder.hpp"
#include "ui/font_characters.hpp"
#include "ui/toolkit_input.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

// The characters the text families are built with: every character from U+0020 but the unseen marks
// that a built-in font maps to a glyph, read from the fonts' own character maps, as the toolkit's
// (first, last) pairs ending with 0. The atlas asks each font only for what it has, so a family takes from its own
// font what that font carries and, merged after it, the rest from Lato. Read once; the atlas keeps
// a pointer to the table, so it lives as long as the program.
const ImWchar* builtin_glyph_ranges() {
  static const std::vector<ImWchar> ranges = [] {
    std::vector<bool> drawn(0x10000, false);
    for (const ui::BuiltinFont& font : {ui::lato_font(), ui::oldenburg_font()}) {
      const auto characters = ui::font_characters(font.ttf);
      // The fonts are built into the program: a map that does not read is a broken build.
      if (!characters) core::fatal(fmt::format("built-in font {}: {}", font.name, characters.error()));
      // The marks that only steer a text get a glyph that draws nothing (ui/font_atlas_builder.hpp)
      // in place of the pictures of themselves that Lato has.
      for (const char32_t c : *characters) {
        if (c >= 0x20 && !ui::is_unseen_mark(c)) drawn[c] = true;
      }
    }
    std::vector<ImWchar> pairs;
    for (std::size_t c = 0x20; c < drawn.size(); ++c) {
      if (!drawn[c]) continue;
      if (!pairs.empty() && pairs.back() == c - 1) {
        pairs.back() = static_cast<ImWchar>(c);
      } else {
        pairs.push_back(static_cast<ImWchar>(c));
        pairs.push_back(static_cast<ImWchar>(c));
      }
    }
    pairs.push_back(0);
    return pairs;
  }();
  return ranges.data();
}

// How a built-in font joins the atlas: as a family of its own, or merged into the family added just
// before it, where it draws only the characters that family's fonts lack (the atlas never replaces
// a glyph a family already has).
enum class FontJoins { OwnFamily, FamilyBefore };

// Adds a built-in font; the atlas reads the program's constant bytes and never frees them.
ImFont* add_builtin_font(ImFontAtlas& atlas, const ui::BuiltinFont& font, float size,
                         FontJoins joins = FontJoins::OwnFamily) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  config.MergeMode = joins == FontJoins::FamilyBefore;
  const std::size_t name_size = std::min(font.name.size(), sizeof(config.Name) - 1);
  std::copy_n(font.name.data(), name_size, config.Name);
  config.Name[name_size] = '\0';
  return atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(font.ttf.data()), static_cast<int>(font.ttf.size()), size,
                                    &config, builtin_glyph_ranges());
}

IconTexture whole_texture(ImTextureID id) { return IconTexture{id, {0.0f, 0.0f, 1.0f, 1.0f}}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Context and fonts
// ---------------------------------------------------------------------------------------------

UiContext::~UiContext() {
  if (imgui) ImGui::DestroyContext(imgui);
}

SharedUiContext make_ui_context() {
  auto context = std::make_shared<UiContext>();
  context->imgui = ImGui::CreateContext();
  ImGui::SetCurrentContext(context->imgui);
  ImGuiIO& io = ImGui::GetIO();
  // The toolkit's memory of window areas stays in memory; the client keeps its own layout files.
  io.IniFilename = nullptr;
  // A click without movement on a drag field (the shop's amounts) starts typing into it, as a drag
  // still changes the value; the toolkit would ask for a double click.
  io.ConfigDragClickToInputText = true;
  // Every text box the toolkit edits, whichever widget draws it, keeps its undo record in step with
  // its text.
  ui::keep_box_undo_in_step(*context->imgui);

  context->fonts = add_ui_fonts(io);
  return context;
}

UiFonts add_ui_fonts(ImGuiIO& io) {
  ImFontAtlas& fonts = *io.Fonts;
  // The texture is as high as the glyphs need: rounding its height up to a power of two would leave
  // much of it empty.
  fonts.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  // Lato is rasterised once for the three families that draw it, and the unseen marks draw nothing
  // in every family.
  ui::use_program_font_builder(fonts);
  UiFonts families;
  // Proportional: Lato, then the toolkit's default font for what Lato lacks.
  families.proportional = add_builtin_font(fonts, ui::lato_font(), k_ui_font_size);
  ImFontConfig fallback;
  fallback.MergeMode = true;
  fallback.SizePixels = k_ui_font_size;
  fonts.AddFontDefault(&fallback);
  // Display: Oldenburg, which carries Latin-1 and a few signs, then Lato for every other letter.
  families.display = add_builtin_font(fonts, ui::oldenburg_font(), k_ui_font_size);
  add_builtin_font(fonts, ui::lato_font(), k_ui_font_size, FontJoins::FamilyBefore);
  families.body = add_builtin_font(fonts, ui::lato_font(), k_ui_font_size);
  // The toolkit's own font has one advance for every character; named so that the windows find it.
  ImFontConfig monospace;
  const std::size_t name_size = std::min(ui::kMonospaceFontName.size(), sizeof(monospace.Name) - 1);
  std::copy_n(ui::kMonospaceFontName.data(), name_size, monospace.Name);
  monospace.Name[name_size] = '\0';
  families.monospace = fonts.AddFontDefault(&monospace);
  io.FontDefault = families.proportional;
  return families;
}

float build_font_atlas(ImFontAtlas& atlas, std::span<const float> base_sizes, float raster_scale, int max_side) {
  const auto build_at = [&](float scale) {
    for (int i = 0; i < atlas.ConfigData.Size && static_cast<std::size_t>(i) < base_sizes.size(); ++i) {
      atlas.ConfigData[i].SizePixels = base_sizes[static_cast<std::size_t>(i)] * scale;
    }
    atlas.ClearTexData();
    atlas.Build();
  };
  const auto fits = [&] { return max_side <= 0 || (atlas.TexWidth <= max_side && atlas.TexHeight <= max_side); };
  build_at(raster_scale);
  if (fits()) return raster_scale;

  const int wanted_width = atlas.TexWidth;
  const int wanted_height = atlas.TexHeight;
  float scale = raster_scale;
  if (atlas.TexWidth > max_side) {
    // The toolkit picks the width from the glyphs' area; a device that takes less gets its own.
    atlas.TexDesiredWidth = max_side;
    build_at(scale);
  }
  // At one width the height grows with the glyphs' area, the square of the scale: one step down
  // usually fits, a hundredth below the estimate.
  constexpr float k_least_scale = 0.25f;
  while (!fits() && scale > k_least_scale) {
    const float estimate = scale * std::sqrt(static_cast<float>(max_side) / static_cast<float>(atlas.TexHeight));
    scale = std::max(std::min(std::floor(estimate * 100.0f - 1.0f) / 100.0f, scale - 0.01f), k_least_scale);
    build_at(scale);
  }
  log::warn("kavra_app",
            "the interface's letters at raster scale {:.2f} need a font atlas of {} x {} pixels, more than the "
            "device's largest texture of {} pixels a side; they are rasterised at scale {:.2f} ({} x {})",
            raster_scale, wanted_width, wanted_height, max_side, scale, atlas.TexWidth, atlas.TexHeight);
  return scale;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Input adapter
// ---------------------------------------------------------------------------------------------

float window_scale_factor(SDL_Window* window) {
  if (!window) return 1.0f;
  int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
  SDL_GetWindowSize(window, &points_w, &points_h);
  SDL_GL_GetDrawableSize(window, &pixels_w, &pixels_h);
  if (points_w <= 0 || pixels_w <= 0) return 1.0f;
  return static_cast<float>(pixels_w) / static_cast<float>(points_w);
}

UiInput::UiInput(const SharedUiContext& context, SDL_Window* window) {
  ImGui::SetCurrentContext(context->imgui);
  // Also connects the toolkit to the system clipboard.
  ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext());
  // A paste reaches a box in the form it holds.
  clipboard_ = std::make_unique<ui::BoxClipboard>();
  clipboard_->install(ImGui::GetIO());
  // The adapter maps Tab and Escape too; the client's own windows decide what those keys do.
  ui::map_toolkit_keys(ImGui::GetIO());
  context_ = context;
  pixels_per_point_ = window_scale_factor(window);
}

UiInput::UiInput(UiInput&& other) noexcept
    : context_(std::move(other.context_)),
      clipboard_(std::move(other.clipboard_)),
      pixels_per_point_(other.pixels_per_point_) {
  other.context_.reset();
}

UiInput& UiInput::operator=(UiInput&& other) noexcept {
  if (this != &other) {
    shut_down();
    context_ = std::move(other.context_);
    other.context_.reset();
    clipboard_ = std::move(other.clipboard_);
    pixels_per_point_ = other.pixels_per_point_;
  }
  return *this;
}

UiInput::~UiInput() { shut_down(); }

void UiInput::shut_down() {
  if (!context_) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_->imgui);
  if (clipboard_) clipboard_->uninstall(ImGui::GetIO());
  ImGui_ImplSDL2_Shutdown();
  ImGui::SetCurrentContext(previous == context_->imgui ? context_->imgui : previous);
  context_.reset();
}

bool UiInput::on_event(const SDL_Event& event) {
  if (!context_) return false;
  std::lock_guard lock(context_->lock);
  ImGui::SetCurrentContext(context_->imgui);
  return ImGui_ImplSDL2_ProcessEvent(&event);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Built-in icons
// ---------------------------------------------------------------------------------------------

void premultiply_rgba(std::span<std::uint8_t> rgba) {
  for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
    const unsigned alpha = rgba[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // c × a / 255 rounded to the nearest integer (halves up).
      rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * alpha * 2 + 255) / 510);
    }
  }
}

std::vector<DecodedPng> decode_icon_family(std::span<const render::BuiltinImage> images, const IconFamilySpec& family) {
  std::vector<DecodedPng> decoded;
  decoded.reserve(images.size());
  for (const render::BuiltinImage& image : images) {
    auto picture = decode_builtin_png(image.bytes, PngChannels::Rgba);
    if (!picture) core::fatal(fmt::format("{}: {}", family.broken_text, picture.error()));
    if (family.premultiply) premultiply_rgba(picture->pixels);
    decoded.push_back(std::move(*picture));
  }
  return decoded;
}

std::vector<IconTexture> load_icon_family(const gpu::Device& device, const gpu::Queue& queue,
                                          ui::ImguiRenderer& renderer, std::span<const render::BuiltinImage> images,
                                          const IconFamilySpec& family) {
  std::vector<IconTexture> icons;
  icons.reserve(images.size());
  for (DecodedPng& picture : decode_icon_family(images, family)) {
    // Released after registration: the renderer keeps the view, and the view the texture.
    const gpu::Texture texture = device.create_texture(gpu::TextureDescriptor{
        .label = std::string(family.label),
        .size = {picture.width, picture.height, 1},
        .mip_level_count = 1,
        .sample_count = 1,
        .dimension = gpu::TextureDimension::D2,
        .format = gpu::TextureFormat::Rgba8Unorm,
        .usage = gpu::TextureUsage::CopyDst | gpu::TextureUsage::TextureBinding,
    });
    queue.write_texture({texture, 0, {}, gpu::TextureAspect::All}, picture.pixels,
                        {0, 4 * picture.width, picture.height}, {picture.width, picture.height, 1});
    icons.push_back(whole_texture(renderer.register_native_texture(texture.create_view(), family.filter)));
  }
  return icons;
}

UiIcons load_ui_icons(const gpu::Device& device, const gpu::Queue& queue, ui::ImguiRenderer& renderer) {
  using render::icon_family;
  using render::IconFamily;
  UiIcons icons;

  icons.slot_placeholders.reserve(10);
  std::uint8_t slot = 0;
  for (const IconTexture& icon :
       load_icon_family(device, queue, renderer, icon_family(IconFamily::SlotPlaceholder), k_slot_placeholder_icons)) {
    icons.slot_placeholders.emplace(slot++, icon);
  }

  const std::vector<IconTexture> conditions =
      load_icon_family(device, queue, renderer, icon_family(IconFamily::Condition), k_condition_icons);
  std::copy_n(conditions.begin(), std::min(conditions.size(), icons.conditions.size()), icons.conditions.begin());

  icons.minimap_flags =
      load_icon_family(device, queue, renderer, icon_family(IconFamily::MinimapFlag), k_minimap_flag_icons);

  const std::vector<IconTexture> combat =
      load_icon_family(device, queue, renderer, icon_family(IconFamily::CombatControl), k_combat_control_icons);
  ui::CombatControlIcons& cc = icons.combat_controls;
  IconTexture* combat_fields[] = {&cc.full_attack,       &cc.full_attack_selected,  &cc.balanced,
                                  &cc.balanced_selected, &cc.full_defence,          &cc.full_defence_selected,
                                  &cc.stand_ground,      &cc.stand_ground_selected, &cc.chase,
                                  &cc.chase_selected,    &cc.attack_unmarked,       &cc.attack_unmarked_selected};
  for (std::size_t i = 0; i < combat.size() && i < std::size(combat_fields); ++i) *combat_fields[i] = combat[i];

  icons.vip = load_icon_family(device, queue, renderer, icon_family(IconFamily::Vip), k_vip_icons);

  std::vector<IconTexture> markers =
      load_icon_family(device, queue, renderer, icon_family(IconFamily::CreatureMarker), k_creature_marker_icons);
  const std::size_t skulls = std::min<std::size_t>(4, markers.size());
  icons.skulls.assign(markers.begin(), markers.begin() + static_cast<std::ptrdiff_t>(skulls));
  icons.shields.assign(markers.begin() + static_cast<std::ptrdiff_t>(skulls), markers.end());
  return icons;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Item-sprite look-ups
// ---------------------------------------------------------------------------------------------

std::vector<ImTextureID> register_atlas_pages(ui::ImguiRenderer& renderer, const render::SpriteAtlas& atlas) {
  std::vector<ImTextureID> ids;
  ids.reserve(atlas.pages.size());
  for (std::size_t page = 0; page < atlas.pages.size(); ++page) {
    const bool hd = page < atlas.page_is_hd.size() && atlas.page_is_hd[page] != 0;
    ids.push_back(hd ? renderer.register_native_texture_with_sampler(atlas.pages[page].view,
                                                                     render::atlas_hd_sampler_descriptor())
                     : renderer.register_native_texture(atlas.pages[page].view, gpu::FilterMode::Nearest));
  }
  return ids;
}

std::optional<IconTexture> sprite_icon(const render::SpriteAtlas& atlas, std::span<const ImTextureID> page_ids,
                                       std::uint16_t sprite_id) {
  // Sprite ids 1 to the sheet's count have an entry; entry 0 is no sprite.
  if (sprite_id == 0 || sprite_id >= atlas.entries.size()) return std::nullopt;
  const render::AtlasEntry& entry = atlas.entries[sprite_id];
  if (entry.page >= page_ids.size()) return std::nullopt;
  return IconTexture{page_ids[entry.page],
                     {entry.uv_offset[0], entry.uv_offset[1], entry.uv_offset[0] + entry.uv_size[0],
                      entry.uv_offset[1] + entry.uv_size[1]}};
}

ui::ItemSpriteIndex build_item_sprite_index(std::span<const assets::ThingType> items, const render::SpriteAtlas& atlas,
                                            std::span<const ImTextureID> page_ids) {
  ui::ItemSpriteIndex index;
  for (const assets::ThingType& item : items) {
    if (item.sprite_ids().empty() || item.sprite_ids().front() == 0) continue;
    if (std::optional<IconTexture> icon = sprite_icon(atlas, page_ids, item.sprite_ids().front())) {
      index.insert_or_assign(item.id, *icon);
    }
  }
  return index;
}

ui::ItemSpriteIndex build_item_column2_sprites(std::span<const assets::ThingType> items,
                                               const render::SpriteAtlas& atlas,
                                               std::span<const ImTextureID> page_ids) {
  ui::ItemSpriteIndex index;
  for (const assets::ThingType& item : items) {
    const std::size_t at = std::size_t{item.width} * item.height * item.layers * 2;
    if (at >= item.sprite_ids().size()) continue;
    if (std::optional<IconTexture> icon = sprite_icon(atlas, page_ids, item.sprite_ids()[at])) {
      index.insert_or_assign(item.id, *icon);
    }
  }
  return index;
}

render::ItemAnimFrames build_item_anim_frames(std::span<const assets::ThingType> items,
                                              const render::SpriteAtlas& atlas, std::span<const ImTextureID> page_ids) {
  render::ItemAnimFrames frames;
  for (const assets::ThingType& item : items) {
    if (item.frames <= 1) continue;
    // A list with a hole would show nothing for that frame: an item animates fully or not at all.
    const std::size_t per_frame =
        std::size_t{item.width} * item.height * item.layers * item.pattern_x * item.pattern_y * item.pattern_z;
    std::vector<render::AtlasEntry> entries;
    entries.reserve(item.frames);
    for (std::size_t frame = 0; frame < item.frames; ++frame) {
      const std::size_t index = per_frame * frame;
      if (index >= item.sprite_ids().size()) break;
      const std::uint16_t sprite = item.sprite_ids()[index];
      if (!sprite_icon(atlas, page_ids, sprite)) break;
      entries.push_back(atlas.entries[sprite]);
    }
    if (entries.size() == item.frames) frames.insert_or_assign(item.id, std::move(entries));
  }
  return frames;
}

ui::ItemPatternSprites build_item_pattern_sprites(std::span<const assets::ThingType> items,
                                                  const render::SpriteAtlas& atlas,
                                                  std::span<const ImTextureID> page_ids) {
  ui::ItemPatternSprites index = ui::new_item_pattern_sprites();
  for (const assets::ThingType& item : items) {
    const bool stack_bands = item.stackable && item.pattern_x == 4 && item.pattern_y == 2;
    if (!item.fluid_container && !stack_bands) continue;
    const std::size_t cell = std::size_t{item.width} * item.height * item.layers;
    for (std::uint32_t x = 0; x < item.pattern_x; ++x) {
      for (std::uint32_t y = 0; y < item.pattern_y; ++y) {
        const std::size_t at = (std::size_t{y} * item.pattern_x + x) * cell;
        if (at >= item.sprite_ids().size() || item.sprite_ids()[at] == 0) continue;
        const std::optional<IconTexture> icon = sprite_icon(atlas, page_ids, item.sprite_ids()[at]);
        if (!icon) continue;
        const auto px = static_cast<std::uint8_t>(x);
        const auto py = static_cast<std::uint8_t>(y);
        if (item.fluid_container) {
          ui::insert_fluid_pattern(index, item.id, px, py, item.pattern_x, item.pattern_y, *icon);
        } else {
          ui::insert_pattern(index, item.id, px, py, *icon);
        }
      }
    }
  }
  return index;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Toolkit set-up
// ---------------------------------------------------------------------------------------------

ToolkitSetup set_up_toolkit(SDL_Window* window, const gpu::Device& device, const gpu::Queue& queue,
                            gpu::TextureFormat surface_format, const render::SpriteAtlas& atlas,
                            const GpuResources& resources) {
  ToolkitSetup setup;
  setup.context = make_ui_context();
  // The renderer blends premultiplied colours; the style's own colours are turned so once.
  ui::premultiply_style_colors(ImGui::GetStyle());
  setup.input = UiInput(setup.context, window);
  setup.renderer = std::make_unique<ui::ImguiRenderer>(device, queue, surface_format);
  setup.page_ids = register_atlas_pages(*setup.renderer, atlas);
  setup.minimap_texture = setup.renderer->register_native_texture(resources.minimap_view, gpu::FilterMode::Linear);
  setup.preview_texture = setup.renderer->register_native_texture(resources.preview_view, gpu::FilterMode::Nearest);
  setup.portrait_texture = setup.renderer->register_native_texture(resources.portrait_view, gpu::FilterMode::Nearest);
  setup.icons = load_ui_icons(device, queue, *setup.renderer);
  return setup;
}

}  // namespace kavra::app
