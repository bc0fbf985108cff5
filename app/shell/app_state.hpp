#pragma once
// The application state: the whole running client. The event loop owns exactly one App from the
// moment the asset thread has finished until the process ends; every frame, window and render pass
// works on it, on the main thread only. app_new builds it once (app/shell/app_start.cpp).
//
// An App is moved, never copied; dropping it releases every GPU object it owns. Fields that the
// frame and the windows fill start empty, none, zero or false.
//
// Sections:
//   [SECTION] Start input
//   [SECTION] Records kept by the application
//   [SECTION] App
//   [SECTION] Start-up

#include <imgui.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/commerce/forge_marks.hpp"
#include "app/commerce/market_state.hpp"
#include "app/commerce/store_state.hpp"
#include "app/commerce/trade_state.hpp"
#include "app/cyclopedia/cyclopedia_state.hpp"
#include "app/cyclopedia/extra_windows_state.hpp"
#include "app/cyclopedia/guild_state.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/house_preview.hpp"
#include "app/frame/interaction_state.hpp"
#include "app/frame/item_augment.hpp"
#include "app/frame/item_texture_caches.hpp"
#include "app/frame/keyed_tables.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "app/frame/markers_file.hpp"
#include "app/frame/minimap_state.hpp"
#include "app/frame/outfit_preview.hpp"
#include "app/frame/render_passes_state.hpp"
#include "app/frame/screen_follow.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/frame/ui_handoff.hpp"
#include "app/frame/window_states.hpp"
#include "app/frame/world_events_state.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/character_files.hpp"
#include "app/shell/event_loop_clock.hpp"
#include "app/shell/gpu_resources.hpp"
#include "app/shell/graphics.hpp"
#include "app/shell/switches.hpp"
#include "app/shell/ui_setup.hpp"
#include "app/shell/workers.hpp"
#include "app/windows/battle_list_records.hpp"
#include "app/windows/game_lists_state.hpp"
#include "app/windows/game_view_layer_state.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/sprite_sheet.hpp"
#include "core/types.hpp"
#include "gpu/gpu.hpp"
#include "platform/secret_text.hpp"
#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/title_pipeline.hpp"
#include "ui/hud_state.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/records_release_notes.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {

// The application's clock (monotonic).
using AppClock = std::chrono::steady_clock;
using AppInstant = AppClock::time_point;

// ---------------------------------------------------------------------------------------------
// [SECTION] Start input
// ---------------------------------------------------------------------------------------------

// What app_new takes over, whole.
struct AppStartInput {
  assets::SpriteSheet sprites;
  Graphics graphics;
  std::shared_ptr<const assets::DatFile> thing_types;
  WorldMap world_map;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Records kept by the application
// ---------------------------------------------------------------------------------------------

// The light grid: 18 × 14 cells of 4 bytes.
inline constexpr std::size_t k_light_grid_bytes = std::size_t{k_light_grid_columns} * k_light_grid_rows * 4;

// The player's walking speed until the server says otherwise.
inline constexpr std::uint16_t k_start_player_speed = 220;

// ---------------------------------------------------------------------------------------------
// [SECTION] App
// ---------------------------------------------------------------------------------------------

struct App {
  // The window comes first so that it outlives every GPU and toolkit object made for it.
  WindowHandle window;
  render::TitlePipeline title_pipeline;
  // Camera of the character-portrait pass: centre (256, 256), size (1024, 1024), zoom 2.
  render::Camera portrait_camera;
  // "kavra-app character portraits".
  gpu::TextureView portrait_view;
  // The e-mail of the last login attempt (at start the automatic login's account), else empty.
  std::string login_email;
  gpu::Surface surface;
  gpu::Device device;
  gpu::Queue queue;
  gpu::SurfaceConfiguration surface_config;
  gpu::TextureFormat surface_format = gpu::TextureFormat::Rgba8Unorm;

  // --- GUI toolkit. Declared after the context, the input adapter and the renderer are dropped
  // before it.
  SharedUiContext ui_context;
  UiInput ui_input;
  std::unique_ptr<ui::ImguiRenderer> ui_renderer;

  // --- The pipelines, render targets and cameras of the world, minimap, outfit-preview,
  // house-preview and portrait passes, the blit, the light and the desktop background, as the
  // start-up made them. The window handler keeps the world camera's viewport at the window's size.
  GpuResources gpu;
  std::optional<ui::ChangelogState> whats_new;
  render::SpriteAtlas atlas;

  // --- House preview: the last rendered house preview (its texture is made by the first preview)
  // and the pending house-on-map request.
  HousePreviewState house_preview;

  // --- Screens and network.
  Screen screen;
  // The event channel's both ends and the command slot (no session yet).
  std::unique_ptr<NetClient> net;
  // The stored credentials (account, password) from the last login until they are forgotten: the
  // automatic login's at start. The account becomes the numeric account id once the login server
  // names it. The password is wiped when forgotten, and wherever a copy of it goes.
  std::optional<std::pair<std::string, platform::SecretText>> pending_login;
  // The HUD built at start, for the moment the player enters the world; none in the map preview.
  std::optional<ui::GameHud> reserved_hud;

  // --- Data tables.
  std::shared_ptr<const assets::DatFile> thing_types;
  std::shared_ptr<const assets::DatFile> augment_thing_types;
  std::shared_ptr<const assets::ItemsKvx> items_kvx;
  WorldMap world_map;
  // The game sessions' tables of world_map, made once at start and shared by every session.
  SharedSessionTables session_tables;
  ItemAugment item_augment;
  std::string character_name;
  ui::ItemSpriteIndex item_sprites;
  // Item id -> the first sprite of pattern column 2 (app/shell/ui_setup.hpp).
  ui::ItemSpriteIndex item_column2_sprites;
  // The frames the item pictures animate through (app/shell/ui_setup.hpp).
  render::ItemAnimFrames item_anim_frames;
  // Looktype -> the outfit's icon (app/windows/battle_list_icons.hpp).
  ui::ItemSpriteIndex outfit_icons;
  // Kept for later decoding.
  assets::SpriteSheet sprites;
  std::vector<core::Position> pending_positions;

  // --- Built-in icons.
  std::vector<IconTexture> vip_icons;           // 10
  std::vector<IconTexture> skull_icons;         // 4
  std::vector<IconTexture> shield_icons;        // 11
  std::vector<IconTexture> minimap_flag_icons;  // 10

  // --- Light.
  std::vector<std::uint8_t> light_grid = std::vector<std::uint8_t>(k_light_grid_bytes, 0);

  // --- What the frame draws from beyond the map store: creature glides, effects, projectiles,
  // the player's position, glide, direction and outfit, the floor the view follows. The start-up
  // fills frame.player (position, camera_centre, outfit.look_type, direction South) and
  // frame.camera_floor with the start values.
  FrameState frame;
  std::vector<MinimapMarker> minimap_markers;
  // The markers file could not be read on entry: the saves of this session leave it alone.
  bool minimap_markers_unreadable = false;
  // The minimap's squares, view, window state, overlay facts and marker editor.
  MinimapState minimap;
  // VIP entry name -> icon.
  VipIconTable vip_icon_table;

  // --- Toolkit textures of the portrait and outfit-preview targets.
  ImTextureID portrait_texture = nullptr;
  ImTextureID preview_texture = nullptr;

  // --- Instants.
  AppInstant started_at{};
  // Frame pacing and automatic frame dumps.
  std::optional<Instant> auto_dump_at;
  std::optional<Instant> autodump_ms_at;
  std::optional<Instant> next_frame_at;

  // --- World target.
  std::array<std::uint32_t, 2> world_target_size = {k_world_target_width, k_world_target_height};

  // --- Ambient light and lighting.
  std::array<float, 3> ambient = {255.0f, 255.0f, 255.0f};
  std::array<float, 3> ambient_target = {255.0f, 255.0f, 255.0f};
  // False when KAVRA_LIGHT_AMBIENT fixes the ambient light.
  bool ambient_free = true;
  bool lighting = true;

  // --- The player at start (the map preview's, else the middle of the map; the server's values
  // take over in a game session). The position itself lives in frame.player.position.
  std::uint16_t player_speed = k_start_player_speed;
  // The automatic login is to choose the first character of the next non-empty list.
  bool auto_select_character = false;
  ui::ReleaseNotesLanguage release_notes_language = ui::ReleaseNotesLanguage::English;
  ui::UiOptions ui_options;
  BattleFilter battle_filter;
  BattleSort battle_sort;
  std::uint8_t floor = 7;
  std::uint8_t minimap_floor = 7;

  // --- Targeting (the walk and its goal are the frame's: game_frame.walk).
  std::optional<std::uint32_t> attack_target;
  std::optional<std::uint32_t> follow_target;

  // Set by a frame that asks to quit.
  bool quit = false;

  // The frame's services and the windows' records follow, grouped by owner; all are empty or none
  // at start.

  // --- Frame services and keyed tables (app/frame/ui_context_services.hpp, app/frame/keyed_tables.hpp).
  // The current frame's pointer presses and key presses, fed from every SDL event.
  FrameInputEvents frame_input;
  // The UI zoom applied to the toolkit at the start of every frame.
  UiZoom ui_zoom;
  // Registers the frame's and the windows' own textures; made once the renderer exists. Declared
  // after the renderer, so it is dropped first (handles that outlive it free nothing).
  std::unique_ptr<UiTextureStore> ui_textures;
  // Large and layered item pictures, the animated icons and the invisible creature's swirl.
  ItemTextureCaches item_textures;
  // Rebuilt in every frame before the UI pass.
  CreatureHighlights creature_highlights;
  // Creature id -> when its last creature square arrived; expires after 2 s.
  CreatureSquareTimes creature_square_times;
  PortraitCache portrait_textures;
  PlayerPortraitCache player_portrait_textures;

  // --- Walking, creature steps, render passes and frame dumps.
  GameFrameState game_frame;

  // --- Outfit preview: what the outfit window wants drawn into `preview_view`; none while it
  // wants nothing.
  std::optional<OutfitPreviewRequest> outfit_preview;

  // --- Minimap view requests: the minimap window shows them and clears them.
  // The pan in world pixels from the camera's centre to the point shown.
  std::optional<std::array<float, 2>> minimap_pan;
  // The player's position when the pan was asked for.
  std::optional<core::Position> pan_player_position;
  // The house outlined on the minimap.
  std::optional<HouseArea> highlight_area;

  // --- Frame handler.
  // The death dialog is shown: frames skip their clicks, intents and walking.
  bool death_dialog_open = false;
  // The window rectangles remembered from a press of the primary button to its release.
  WindowSnapMemory window_snap;
  // The places the player chose for the windows, and the room above the menu bar they are shown in.
  ui::WindowPlaces window_places;

  // --- Login, character selection and the session (app/frame/intents, app/frame/net_events).
  // "Remember me" of the last login.
  bool remember_login = false;
  // The last character list received.
  std::vector<net::CharacterEntry> character_list;
  // Results of log-in attempts up to this number are dropped: the player gave them up.
  std::uint64_t abandoned_login_attempt = 0;
  // A game session was started and has neither entered the world nor ended: no second one starts.
  bool session_starting = false;
  // The logout request was sent and not refused: the end of the session returns to the characters.
  bool logout_requested = false;
  bool logout_confirm_open = false;
  bool quit_confirm_open = false;

  // --- What the HUD and the windows keep per character and per session (the hotkey bar is the HUD's).
  PanelWindows panels;
  // The containers a layout asks to reopen: the saved window by index, and the queue in opening
  // order (shortest path first, then window index).
  std::unordered_map<std::uint8_t, ui::ContainerLayout> container_restore_slots;
  std::vector<ui::ContainerLayout> container_restore_queue;
  std::int32_t minimap_zoom = 0;
  std::vector<SpeechBubble> speech_texts;
  // The open flags of the VIP and ignore lists (app/windows/game_lists_state.hpp).
  SideWindowFlags side_windows;
  // The battle, VIP and ignore lists' own records (app/windows/game_lists_state.hpp).
  GameListsState game_lists;
  std::optional<StoreState> store;
  // The trade with another player while its window is open.
  std::optional<TradeState> trade;
  // The market while its window is open.
  std::optional<MarketState> market;
  std::optional<CoinBalances> coin_balances;
  // The forge's marks for the HUD in this frame (the forge state itself is in `interaction`).
  ForgeHudMarks forge_marks;
  CyclopediaState cyclopedia;
  GuildWindowState guild;
  ExtraWindows extra_windows;

  // --- The world and creature events: death hold, own records, animated texts, world light,
  // latency and the minimap squares (app/frame/world_events).
  WorldEventsState world_events;

  // --- Use-with, trade-with, container openings, the move-count prompt, the right-click menu and
  // the NPC talked to (app/frame/context_menu, app/frame/context_actions).
  InteractionState interaction;

  // --- Open containers with their paths and reopening, hints, VIP list and the other window
  // states the server's window events feed (app/frame/window_state_events).
  WindowStates window_states;

  // --- The game-view layer's memory between frames: the look chord and the frame-rate meter.
  windows::GameViewLayerState game_view_layer;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Start-up
// ---------------------------------------------------------------------------------------------

// app_new, which builds the App, is in app/shell/app_start.hpp with its start-up steps.

}  // namespace kavra::app
