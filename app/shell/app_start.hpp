#pragma once
// Building the application state: the start-up steps in their fixed order.
//
//   1. item augment (items.kvx and the augment tables)
//   2. GPU objects: atlas (unless the event loop built it while the map loaded), then the
//      map-preview switch and the world camera's centre, then the pipelines, targets, cameras,
//      blit, light and desktop background
//   3. GUI toolkit: context and fonts, input, renderer, texture ids, icons
//   4. item-sprite look-ups and the HUD state with its icons and key bindings
//   5. start look and position, initial screen (the map preview's log line, the outfit lines)
//   6. network handles
//   7. automatic login (not in the map preview)
//   8. preferences
//   9. login e-mail; 10. automatic frame dump; 11. what's-new check
//  12. start instants and the automatic character choice
//  13. ambient light, frame-dump time, light grid, lighting switch, VIP icon table
//
// The steps that reach outside (GPU, files, threads) go through StartupSteps, so that a test can
// record their order; app_new uses the real ones.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/frame/minimap.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/config.hpp"
#include "app/shell/initial_screen.hpp"
#include "platform/secret_text.hpp"

namespace kavra::app {

// Step 1's results.
struct AugmentStart {
  ItemAugment augment;
  std::shared_ptr<const assets::DatFile> augment_thing_types;
  std::shared_ptr<const assets::ItemsKvx> items_kvx;
};

// data_dir/items/items.kvx; on failure warns (kavra_app) "elevation augment: failed to reload
// <path>: <error>" and gives empty tables without either handle.
AugmentStart load_start_augment(const std::filesystem::path& items_kvx_path);

// What the first steps work out from the world map, the thing types and the item augment alone:
// the augment itself, the start view (map-preview switch, start floor, camera centre) and the
// minimap squares of the start floor with their picture form. Made ahead of time (start_preparation.hpp), app_new_with
// takes them instead of working them out after the atlas.
struct StartPreparation {
  AugmentStart augment;
  StartView view;
  MinimapCache minimap;
  // The picture form of the start floor's squares, for the first frame's minimap upload.
  PreparedMinimapPicture minimap_picture;
  // The game sessions' tables of the world map.
  SharedSessionTables session_tables;
};

// The preparation app_new makes for these inputs.
StartPreparation prepare_start(const assets::TileMap& tiles, const assets::DatFile& things, AugmentStart augment);

// Step 4's results.
struct ItemLookups {
  ui::ItemSpriteIndex item_sprites;
  ui::ItemPatternSprites pattern_maps;
  ui::ItemSpriteIndex column2_sprites;
  render::ItemAnimFrames anim_frames;
  ui::ItemSpriteIndex outfit_icons;
};

// The HUD as the start-up leaves it: built from the look-ups, then given the minimap texture, the
// slot placeholders, the condition icons, copies of the skull and shield lists, the combat-control
// icons and the key bindings.
ui::GameHud build_start_hud(const ItemLookups& lookups, const ToolkitSetup& toolkit, ui::KeyBindings key_bindings);

// What the start-up asks of the rest of the program.
class StartupSteps {
 public:
  virtual ~StartupSteps() = default;
  virtual AugmentStart load_augment() = 0;
  virtual render::SpriteAtlas build_atlas(const Graphics& graphics, const assets::SpriteSheet& sheet) = 0;
  virtual GpuResources make_gpu_resources(const Graphics& graphics, const render::SpriteAtlas& atlas,
                                          std::array<float, 2> camera_centre) = 0;
  virtual ToolkitSetup set_up_toolkit(const Graphics& graphics, const render::SpriteAtlas& atlas,
                                      const GpuResources& resources) = 0;
  virtual ItemLookups build_item_lookups(const assets::DatFile& things, const render::SpriteAtlas& atlas,
                                         const ToolkitSetup& toolkit) = 0;
  virtual ui::GameHud build_hud(const ItemLookups& lookups, const ToolkitSetup& toolkit) = 0;
  virtual std::unique_ptr<NetClient> new_event_channel() = 0;
  virtual LoginEndpoint login_endpoint() = 0;
  virtual void spawn_login_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                                  platform::SecretText password) = 0;
  virtual ui::ReleaseNotesLanguage load_preferences() = 0;
  virtual std::optional<ui::ChangelogState> show_whats_new(ui::ReleaseNotesLanguage language) = 0;
  virtual VipIconTable load_vip_icons() = 0;
};

// The real steps: files, GPU device, toolkit and worker threads.
StartupSteps& system_startup_steps();

// app_new with the given steps; `atlas`, when given, is the one built from `input.sprites` while
// the map loaded, and step 2 takes it instead of building one. `prepared`, when given, was made
// from `input` ahead of time: step 1 and the start view take it instead of loading the augment and
// reading the map, and the minimap starts with its squares.
App app_new_with(AppStartInput input, StartupSteps& steps, std::optional<render::SpriteAtlas> atlas = std::nullopt,
                 std::optional<StartPreparation> prepared = std::nullopt);

// Builds the App once, on the main thread, while no frame runs, with the real steps (app_new_with).
// Fails only by a fatal error.
App app_new(AppStartInput input, std::optional<render::SpriteAtlas> atlas = std::nullopt,
            std::optional<StartPreparation> prepared = std::nullopt);

// Sprites that did not decode are drawn as empty cells; a warning names each of the first 20 (and
// counts the rest), so that a damaged sheet shows in the log. Called by app_new_with.
void log_atlas_faults(std::span<const render::AtlasSpriteFault> faults);

}  // namespace kavra::app
